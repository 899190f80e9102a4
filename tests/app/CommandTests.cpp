/*
 * Runs the built program as a separate process, with every display variable removed, to check that
 * help, option errors and conversion work from the command line with no windowing system. Each
 * test checks the exit status (0 for success, 1 for a refused or failed conversion, 2 for wrong
 * options) and which of standard output and error carries the text. Each conversion test also
 * checks that the source file stays byte for byte as it was. The target folder must afterwards
 * hold the books, the copied ledger list and a report on success, and nothing new on failure, not
 * even the folder itself.
 */
#include "app/InstanceLock.h"
#include "convert/OldBookFiles.h"
#include "ledgers/LedgerDirectory.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The real program with no display at all: no DISPLAY, no Wayland, no platform chosen.
struct Finished
{
    int status = -1;
    QString out, err;
};

// Removing DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM means any path that needs a window fails
// instead of opening one. A run that passes 60 seconds is killed, recorded as a failure, and
// returns status -1 with empty output.
Finished runProgram(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QINGHE_BIN), arguments);
    Finished result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "qinghe did not end: " << arguments.join(' ').toStdString();
        return result;
    }
    // A crash gives -1 too, so it can never match an expected exit code.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, which is what a case with no file is compared
    // against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first page of an Access file over pages that hold nothing readable.
QByteArray accessFile(const char *engine, char version)
{
    // Both engine names used here are 15 characters long, so the replacement keeps the file at
    // four 4096-byte pages.
    QByteArray bytes(4096 * 4, '\x5a');
    bytes[0] = 0;
    bytes.replace(4, 15, engine);
    bytes[0x14] = version;
    return bytes;
}

TEST(CommandLineProgram, HelpAndWrongOptionsNeedNoDisplay)
{
    const Finished help = runProgram({ QStringLiteral("--help") });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("--convert")));
    EXPECT_TRUE(help.out.contains(QStringLiteral("--data-dir")));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    // Messages are matched as prefixes, so the --convert case gives only the start of its longer
    // text.
    const struct
    {
        QStringList arguments;
        const char *problem;
    } wrong[] = {
        { { QStringLiteral("--frobnicate") }, "不明的選項「--frobnicate」。" },
        { { QStringLiteral("--data-dir") }, "選項 --data-dir 缺少它的值。" },
        { { QStringLiteral("--convert"), QStringLiteral("old.dat") }, "--convert 需要同時" },
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.problem);
        const Finished run = runProgram(c.arguments);
        // A wrong option prints nothing to standard output; its message opens standard error and
        // the option list follows it.
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.problem))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("-h, --help"))); // the options follow
    }
}

TEST(CommandLineProgram, ConvertCarriesTheBooksAndTheirLedgerListIntoANewFolder)
{
    // A 20-entry old book and a ledger list naming 小店. The target lies two levels below the old
    // folder and does not exist yet, so the run must make it.
    TempDataDir old;
    const QString source = old.file(QStringLiteral("CDB.dat"));
    ASSERT_EQ(writeOldBook(source, plainBook(20)), QString());
    LedgerDirectory(old.file(QStringLiteral("UserInfo"))).AddLedger(QStringLiteral("小店"), "");
    const QByteArray oldBytes = readFile(source);
    const QByteArray ledgerList = readFile(old.file(QStringLiteral("UserInfo")));
    const QString target = old.file(QStringLiteral("new/books"));

    const Finished run
        = runProgram({ QStringLiteral("--convert"), source, QStringLiteral("--data-dir"), target });
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("「小店」：記帳 20 筆，20 天，2008-01-01 至 2008-01-20")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("帳本清單 UserInfo 也已複製過去。")));
    // Progress goes to standard error and must reach 100%.
    EXPECT_TRUE(run.err.contains(QStringLiteral("轉換中… 100%"))) << run.err.toStdString();

    // The source folder gains nothing: the source's bytes and the folder's listing are unchanged.
    EXPECT_EQ(readFile(source), oldBytes);
    EXPECT_EQ(QDir(old.path()).entryList(QDir::Files),
        QStringList({ QStringLiteral("CDB.dat"), QStringLiteral("UserInfo") }));
    EXPECT_EQ(QDir(target).entryList(QDir::Files),
        QStringList({ QStringLiteral("CDB.dat"), QStringLiteral("UserInfo"),
            QStringLiteral("轉換報告.txt") }));
    EXPECT_EQ(readFile(QDir(target).filePath(QStringLiteral("UserInfo"))), ledgerList);
    Database db(QDir(target).filePath(QStringLiteral("CDB.dat")));
    // Sums per entry type in ascending order, so 1100 belongs to type 0 and 1090 to type 1.
    EXPECT_EQ(column(db,
                  QStringLiteral("SELECT SUM(金額) FROM 單日記帳本 WHERE 使用者 = ? "
                                 "GROUP BY 帳目類型 ORDER BY 帳目類型"),
                  { QStringLiteral("小店") }),
        QStringList({ QStringLiteral("1100"), QStringLiteral("1090") }));
}

TEST(CommandLineProgram, ConvertRefusesFilesThatAreNotOldBooksAndWritesNothing)
{
    TempDataDir work;
    const struct
    {
        const char *name;
        QByteArray bytes; // empty: no such file
        const char *says;
    } cases[] = {
        { "notes.txt", QByteArray("2008/3/5 零售 1200\n"), "不是舊版程式的資料檔" },
        { "new.accdb", accessFile("Standard ACE DB", 2), "是新版 Access 的格式，本程式無法轉換" },
        { "missing.dat", QByteArray(), "找不到檔案" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = work.file(QString::fromUtf8(c.name));
        if (!c.bytes.isEmpty())
            writeFile(source, c.bytes);
        const QString target = work.file(QStringLiteral("books-") + QString::fromUtf8(c.name));
        // Each case gets a target of its own, so one case's leftovers cannot affect the next.
        const Finished run = runProgram(
            { QStringLiteral("--convert"), source, QStringLiteral("--data-dir"), target });
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // A refused source must not even create the target folder.
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(readFile(source), c.bytes);
    }
}

TEST(CommandLineProgram, ConvertLeavesABusyOrFilledFolderAlone)
{
    TempDataDir work;
    const QString source = work.file(QStringLiteral("CDB.dat"));
    const QByteArray old = accessFile("Standard Jet DB", 1);
    writeFile(source, old);
    const QStringList convertInto { QStringLiteral("--convert"), source,
        QStringLiteral("--data-dir") };

    // A folder that already holds books: ours, converted ones waiting for their last rename,
    // or an old file an earlier conversion kept.
    for (const char *name : { "CDB.dat", "CDB.dat.converted", "CDB.dat.jet" }) {
        TempDataDir filled;
        const QString books = QString::fromUtf8(name);
        // Each folder holds one of the three names, containing the 16 bytes that open every SQLite
        // file; the run must name that file and leave it and the folder's listing unchanged.
        writeFile(filled.file(books), QByteArray("SQLite format 3\0", 16));
        const Finished run = runProgram(convertInto + QStringList { filled.path() });
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(run.err.contains(books)
            && run.err.contains(QStringLiteral("請指定一個沒有帳本的資料夾")))
            << run.err.toStdString();
        EXPECT_EQ(QDir(filled.path()).entryList(QDir::Files), QStringList { books });
        EXPECT_EQ(readFile(filled.file(books)), QByteArray("SQLite format 3\0", 16)) << name;
    }

    // A folder a running copy holds.
    TempDataDir busy;
    // This process holds the lock as a running copy would, so the conversion must refuse the
    // folder and write no CDB.dat into it.
    InstanceLock lock(busy.path());
    ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    Finished run = runProgram(convertInto + QStringList { busy.path() });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("正由執行中的青禾理財簿使用")))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(busy.file(QStringLiteral("CDB.dat"))));

    EXPECT_EQ(readFile(source), old);
}

TEST(CommandLineProgram, AFolderWhoseLockCannotBeMadeIsRemovedAgain)
{
    TempDataDir work;
    const QString source = work.file(QStringLiteral("CDB.dat"));
    writeFile(source, accessFile("Standard Jet DB", 1));
    // A target path the system can just make, but with no room left for the lock file's name.
    QString target = work.path();
    const QString level = QStringLiteral("/") + QString(200, QLatin1Char('d'));
    while (target.size() + level.size() <= 4090)
        target += level;
    target += QLatin1Char('/') + QString(4090 - target.size() - 1, QLatin1Char('e'));
    ASSERT_EQ(target.size(), 4090);

    const Finished run
        = runProgram({ QStringLiteral("--convert"), source, QStringLiteral("--data-dir"), target });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("鎖定檔"))) << run.err.toStdString();
    // The work folder must end as it began, holding only the source; the deep folders made for the
    // target are removed again.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("CDB.dat") });
}

TEST(CommandLineProgram, AFailedConversionLeavesNoFolderBehind)
{
    TempDataDir work;
    const QString source = work.file(QStringLiteral("CDB.dat"));
    const QByteArray old = accessFile("Standard Jet DB", 1);
    writeFile(source, old);
    // A ledger list beside the source, to show that a failed run does not copy it either.
    writeFile(work.file(QStringLiteral("UserInfo")), QByteArray("ledgers\r\n"));
    const QString target = work.file(QStringLiteral("new/books"));

    const Finished run
        = runProgram({ QStringLiteral("--convert"), source, QStringLiteral("--data-dir"), target });
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("帳本沒有轉換"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    // Not even the parent "new", which the run needed for its target, is left behind.
    EXPECT_FALSE(QFileInfo::exists(work.file(QStringLiteral("new"))));
    EXPECT_EQ(readFile(source), old);
}

} // namespace
