/*
 * Runs the command-line import ImportCommand::run against a temporary data folder holding one
 * ledger with a password. Typed input goes in through a string stream, and the output and error
 * text are captured. The tests check the exit status, the printed summary or error, the per-day
 * totals in 記帳本 and the automatic backup file. Every failing run must leave the totals empty.
 */
#include "app/InstanceLock.h"
#include "import/ImportCommand.h"
#include "ledgers/LedgerAdmin.h"
#include "ledgers/LedgerDirectory.h"
#include "store/AutoBackup.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

const QString Ledger = QStringLiteral("小店");

struct ImportCommandTest : ::testing::Test
{
    // The database is opened only to create the ledger and is closed before any run, so the
    // command opens the folder's files itself. pw.txt holds the password followed by a newline.
    ImportCommandTest()
    {
        Database db(dir.file(QStringLiteral("CDB.dat")));
        LedgerDirectory directory(dir.file(QStringLiteral("UserInfo")));
        LedgerAdmin(db, directory).createLedger(Ledger, QStringLiteral("pw"));
        db.close();
        write(QStringLiteral("pw.txt"), "pw\n");
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    // With passwordFile false, o.passwordFile stays empty and the command must read the password
    // from typed. out and err are cleared on every call, so each assertion sees only that run's
    // text.
    int run(const QString &file, const QString &typed = {}, bool passwordFile = true)
    {
        ImportCommand::Options o;
        o.file = file;
        o.ledger = Ledger;
        o.dataDir = dir.path();
        if (passwordFile)
            o.passwordFile = dir.file(QStringLiteral("pw.txt"));
        QString input = typed;
        QTextStream in(&input);
        out.clear();
        err.clear();
        QTextStream o1(&out), e1(&err);
        const int status = ImportCommand::run(o, in, o1, e1);
        // QTextStream buffers its writes, so both streams are flushed before the strings are read.
        o1.flush();
        e1.flush();
        return status;
    }
    // Opens its own connection and returns one "date income expense" string per day for the
    // ledger, in date order, e.g. "2025-03-01 0 80".
    QStringList totals()
    {
        Database db(dir.file(QStringLiteral("CDB.dat")));
        return column(db,
            QStringLiteral(
                "SELECT 日期 || ' ' || 收入小計 || ' ' || 支出小計 FROM 記帳本 WHERE 使用者 = ? "
                "ORDER BY 日期"),
            { Ledger });
    }
    TempDataDir dir;
    QString out, err;
};

const QByteArray Statement = "查詢期間：2025/03/01~2025/03/31\n"
                             "交易日期,摘要,支出,存入\n"
                             "2025/03/01,咖啡,80,\n"
                             "2025/03/03,薪資,,30000\n";

TEST_F(ImportCommandTest, ImportsPrintsTheSummaryAndMakesTheAutomaticCopy)
{
    const QString file = write(QStringLiteral("march.csv"), Statement);
    // The first run writes one day total per row and makes exactly one .BAK file in the
    // automatic-backup folder. The summary prints 30000 as 30,000.
    ASSERT_EQ(run(file), 0) << err.toStdString();
    EXPECT_EQ(out,
        QStringLiteral(
            "已匯入 2 筆（收入 1 筆 30,000，支出 1 筆 80），略過已匯入 0 筆、作廢 0 筆\n"));
    EXPECT_EQ(totals(), QStringList({ "2025-03-01 0 80", "2025-03-03 30000 0" }));
    EXPECT_EQ(
        QDir(AutoBackup::folderIn(dir.path())).entryList({ QStringLiteral("*.BAK") }).size(), 1);

    // Again: nothing new; what was skipped is named.
    ASSERT_EQ(run(file), 0);
    EXPECT_TRUE(
        out.startsWith(QStringLiteral("已匯入 0 筆（收入 0 筆 0，支出 0 筆 0），略過已匯入 2 筆")));
    EXPECT_TRUE(out.contains(QStringLiteral("略過已匯入：第 3 行 2025/03/01 咖啡 80")));
}

TEST_F(ImportCommandTest, AsksThePasswordOnTheTerminalAndRefusesAWrongOne)
{
    const QString file = write(QStringLiteral("march.csv"), Statement);
    // With no password file, the command prompts on err. The wrong answer ends the run with status
    // 1 before anything is written; the right one then imports both rows.
    EXPECT_EQ(run(file, QStringLiteral("wrong\n"), false), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("請輸入帳本「小店」的密碼")));
    EXPECT_TRUE(err.contains(QStringLiteral("密碼錯誤")));
    EXPECT_TRUE(totals().isEmpty());
    EXPECT_EQ(run(file, QStringLiteral("pw\n"), false), 0);
    EXPECT_EQ(totals().size(), 2);
}

TEST_F(ImportCommandTest, BadInputEndsNonZeroWithNothingWritten)
{
    const QString bad = write(QStringLiteral("bad.csv"),
        "交易日期,摘要,支出,存入\n"
        "2025/03/01,咖啡,80,\n"
        "2025/03/40,午餐,120,\n");
    EXPECT_EQ(run(bad), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("第 3 行：日期「2025/03/40」看不懂")));
    EXPECT_TRUE(totals().isEmpty());

    EXPECT_EQ(run(write(QStringLiteral("empty.csv"), {})), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("檔案是空的")));

    // The program holds the folder: the command does not write beside it.
    InstanceLock lock(dir.path());
    ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    EXPECT_EQ(run(write(QStringLiteral("march.csv"), Statement)), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("正由執行中的青禾理財簿使用")));
    lock.release();
    EXPECT_TRUE(totals().isEmpty());
}

} // namespace
