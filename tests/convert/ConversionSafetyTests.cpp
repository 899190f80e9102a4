#include "../reliability/FileFaults.h"
#include "OldBookFiles.h"
#include "convert/JetConversion.h"
#include "convert/OldBooksProcess.h"
#include "ledgers/LedgerDirectory.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using Snapshot = std::map<QString, QByteArray>;

// Every file of a folder with its bytes: a failed conversion must leave exactly this.
Snapshot snapshot(const QString &dir)
{
    Snapshot files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(QDir(dir).filePath(name));
    return files;
}

QStringList names(const Snapshot &files)
{
    QStringList list;
    for (const auto &[name, bytes] : files)
        list << name;
    return list;
}

void expectFailedCleanly(const JetConversion::Result &result, const QString &dir,
    const Snapshot &before, const char *what)
{
    EXPECT_FALSE(result.verified) << what;
    EXPECT_TRUE(result.message.endsWith("所有檔案都保持原樣。"))
        << what << ": " << result.message.toStdString();
    const Snapshot after = snapshot(dir);
    EXPECT_EQ(names(after), names(before)) << what;
    EXPECT_TRUE(after == before) << what << ": a file changed";
}

QString makeOldBook(const TempDataDir &dir, const QJsonObject &keywords = plainBook())
{
    const QString path = dir.file("CDB.dat");
    const QString error = writeOldBook(path, keywords);
    EXPECT_EQ(error, "");
    return path;
}

} // namespace

TEST(ConversionInPlace, KeepsTheOldFileUnderTheFirstFreeName)
{
    const struct
    {
        const char *what;
        QStringList present; // besides CDB.dat
        QString keptAs;
    } cases[] = {
        { "first conversion", {}, "CDB.dat.jet" },
        { "an earlier one kept", { "CDB.dat.jet" }, "CDB.dat.jet.1" },
        { "two earlier ones kept", { "CDB.dat.jet", "CDB.dat.jet.1" }, "CDB.dat.jet.2" },
        // Left by conversions that stopped: ours, and replaced by this one.
        { "stale files of a stopped conversion", { "CDB.dat.converting", "CDB.dat.converted" },
            "CDB.dat.jet" },
    };
    for (const auto &c : cases) {
        TempDataDir dir;
        const QByteArray old = readAll(makeOldBook(dir));
        for (const QString &name : c.present)
            writeAll(dir.file(name), "earlier " + name.toUtf8());
        LedgerDirectory(dir.file("UserInfo")).AddLedger("小店", "");

        const JetConversion::Result result = JetConversion::convertInPlace(dir.path());
        ASSERT_TRUE(result.verified) << c.what << ": " << result.message.toStdString();
        EXPECT_EQ(result.keptAs, dir.file(c.keptAs)) << c.what;
        EXPECT_EQ(readAll(dir.file(c.keptAs)), old) << c.what;
        for (const QString &name : c.present) {
            if (name.startsWith("CDB.dat.jet"))
                EXPECT_EQ(readAll(dir.file(name)), "earlier " + name.toUtf8()) << c.what;
            else
                EXPECT_FALSE(QFile::exists(dir.file(name))) << c.what;
        }
        EXPECT_EQ(JetConversion::detect(dir.file("CDB.dat")), JetConversion::FileKind::NotJet);
        Database db(dir.file("CDB.dat"));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM 單日記帳本").toInt(), 20) << c.what;
        EXPECT_EQ(result.reportPath, dir.file("轉換報告.txt"));
        EXPECT_TRUE(result.report.contains("舊版資料檔保留為 " + c.keptAs)) << c.what;
        EXPECT_TRUE(result.report.contains("沒有需要留意的地方")) << result.report.toStdString();
    }
}

TEST(ConversionCopy, RefusesAFolderThatHoldsBooks)
{
    const struct
    {
        const char *file;
        const char *says;
    } cases[] = {
        { "CDB.dat", "已有資料檔 CDB.dat" },
        // Converted books waiting for their last rename, which the next start would make.
        { "CDB.dat.converted", "還沒改名為 CDB.dat 的帳本 CDB.dat.converted" },
        { "CDB.dat.jet", "保留的舊版資料檔 CDB.dat.jet" },
        { "CDB.dat.jet.2", "保留的舊版資料檔 CDB.dat.jet.2" },
    };
    for (const auto &c : cases) {
        TempDataDir source, data;
        const QString old = makeOldBook(source);
        writeAll(data.file(c.file), "somebody's books");
        const Snapshot before = snapshot(data.path()), sourceBefore = snapshot(source.path());
        const JetConversion::Result result = JetConversion::convertCopy(old, data.path());
        expectFailedCleanly(result, data.path(), before, c.file);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.says)))
            << result.message.toStdString();
        EXPECT_TRUE(snapshot(source.path()) == sourceBefore);
    }
}

// A writer that puts every row in but mixes up columns within one ledger keeps every count
// and sum the same; only a row by row check sees it.
TEST(ConversionCheck, AWriterThatMixesUpColumnsIsCaughtAndNothingIsRenamed)
{
    QJsonObject book = plainBook();
    QJsonArray entries = book["entries"].toArray();
    // Two expenses of one day: their amounts can change places without changing any total.
    entries.append(row({ "2009-05-05", "小店", false, "1", "餐飲", 100, "午餐", "", 2009050501 }));
    entries.append(
        row({ "2009-05-05", "小店", false, "1", "交通", 250, "計程車", "", 2009050502 }));
    book["entries"] = entries;

    const struct
    {
        const char *what;
        const char *fault; // run on the written file
        const char *says;
    } cases[] = {
        { "two amounts swapped",
            "UPDATE 單日記帳本 SET 金額 = CASE 金額 WHEN 100 THEN 250 ELSE 100 END "
            "WHERE 日期 = '2009-05-05'",
            "「2009-05-05」、「小店」、0、「1」、「交通」、250、「計程車」" },
        { "name and note swapped",
            "UPDATE 單日記帳本 SET 帳目名稱 = 說明, 說明 = 帳目名稱 WHERE 序列號 = 2009050501",
            "「2009-05-05」、「小店」、0、「1」、「餐飲」、100、「午餐」" },
        { "a category renamed", "UPDATE 帳目分類 SET 帳目名稱 = '別的' WHERE rowid = 3",
            "帳目分類" },
        { "a setting changed", "UPDATE 參數設定 SET 設定值 = '9' WHERE 使用者 = '小店'",
            "「預設單日記帳畫面」、「1」、「小店」" },
    };
    for (const auto &c : cases) {
        TempDataDir dir;
        makeOldBook(dir, book);
        const Snapshot before = snapshot(dir.path());
        JetConversion::setWrittenHook([&](const QString &written) {
            Database db(written);
            db.exec(QString::fromUtf8(c.fault));
        });
        const JetConversion::Result result = JetConversion::convertInPlace(dir.path());
        JetConversion::setWrittenHook({});
        expectFailedCleanly(result, dir.path(), before, c.what);
        EXPECT_TRUE(result.message.contains("逐筆核對不符")) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.says)))
            << c.what << ": " << result.message.toStdString();
    }
}

// A file that appears in the way of the last renames (another program, a user copying
// files) makes the conversion fail there; a report of an earlier conversion stays either way.
TEST(ConversionReport, AnEarlierReportSurvivesAFailedRenameAndASuccessfulRun)
{
    for (const bool inPlace : { true, false }) {
        const char *what = inPlace ? "in place" : "copy";
        TempDataDir source, dir;
        const QString old = makeOldBook(inPlace ? dir : source);
        writeAll(dir.file("轉換報告.txt"), "earlier report");
        const Snapshot before = snapshot(dir.path());

        // The progress reaches its end just before the renames.
        const QString inTheWay = dir.file(inPlace ? "CDB.dat.jet" : "CDB.dat");
        auto blockRenames = [&](qint64 done, qint64 total) {
            if (done == total)
                writeAll(inTheWay, "in the way");
            return true;
        };
        const JetConversion::Result failed = inPlace
            ? JetConversion::convertInPlace(dir.path(), blockRenames)
            : JetConversion::convertCopy(old, dir.path(), blockRenames);
        QFile::remove(inTheWay);
        expectFailedCleanly(failed, dir.path(), before, what);

        const JetConversion::Result done = inPlace ? JetConversion::convertInPlace(dir.path())
                                                   : JetConversion::convertCopy(old, dir.path());
        ASSERT_TRUE(done.verified) << what << ": " << done.message.toStdString();
        EXPECT_EQ(readAll(dir.file("轉換報告.txt")), "earlier report") << what;
        EXPECT_EQ(done.reportPath, dir.file("轉換報告_2.txt")) << what;
        EXPECT_EQ(QString::fromUtf8(readAll(done.reportPath)), done.report) << what;
    }
}

// An old file in a folder whose name the system's 8-bit code page cannot spell (Chinese on an
// English Windows) still converts, and the folder is left as it was.
TEST(ConversionCopy, OldFileInAFolderWithAChineseNameConverts)
{
    TempDataDir base, data;
    ASSERT_TRUE(QDir(base.path()).mkdir("舊帳本 備份"));
    TempDataDir source(base.file("舊帳本 備份"));
    const QString old = makeOldBook(source);
    const Snapshot sourceBefore = snapshot(source.path());
    const JetConversion::Result result = JetConversion::convertCopy(old, data.path());
    ASSERT_TRUE(result.verified) << result.message.toStdString();
    EXPECT_TRUE(QFile::exists(data.file("CDB.dat")));
    EXPECT_TRUE(snapshot(source.path()) == sourceBefore);
}

TEST(ConversionCopy, OldFileWithoutTemplateGetsTheProgramsOwn)
{
    QJsonObject book = plainBook(3);
    QJsonArray categories = templateCategories("小店");
    book["categories"] = categories; // no DEFAULT rows
    book["settings"] = QJsonArray { row({ "預設單日記帳畫面", "1", "DEFAULT" }) };
    TempDataDir source, data;
    const JetConversion::Result result
        = JetConversion::convertCopy(makeOldBook(source, book), data.path());
    ASSERT_TRUE(result.verified) << result.message.toStdString();
    EXPECT_TRUE(result.report.contains("已加入本程式的範本")) << result.report.toStdString();
    Database db(data.file("CDB.dat"));
    // The old file's own template setting stands over the program's.
    EXPECT_EQ(
        column(db, "SELECT 設定值 FROM 參數設定 WHERE 使用者 = 'DEFAULT'"), QStringList { "1" });
    EXPECT_EQ(column(db,
                  "SELECT 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者 = 'DEFAULT' AND 帳目類別 = '1' "
                  "AND 帳目順序 % 100 = 0 ORDER BY 帳目順序"),
        QStringList({ "商品銷售", "投資", "其他", "個人收入" }));
}

// Files that are not whole old books: each refused with a message, the data folder and the
// old file exactly as they were.
TEST(ConversionBadInput, RefusedWithEveryFileAsItWas)
{
    TempDataDir good;
    const QByteArray whole = readAll(makeOldBook(good, plainBook(400)));
    ASSERT_EQ(whole.size() % 4096, 0);
    QByteArray noise(whole.size() - 4096, '\0');
    QRandomGenerator random(21);
    for (char &c : noise)
        c = char(random.bounded(256));
    QByteArray sqlite = readAll(good.file("CDB.dat")).left(0);
    {
        TempDataDir ours;
        Database(ours.file("CDB.dat")).open();
        sqlite = readAll(ours.file("CDB.dat"));
    }
    QByteArray ace = whole;
    ace.replace(4, 15, "Standard ACE DB");
    ace[0x14] = 2;

    QJsonObject withoutSettings = plainBook();
    withoutSettings["omit"] = QJsonArray { "參數設定" };

    struct Case
    {
        QString what;
        QByteArray bytes; // the old file, or empty: written from keywords
        QJsonObject keywords;
        QString said; // part of the message
    };
    std::vector<Case> cases = {
        { "a table missing", {}, withoutSettings, "參數設定" },
        { "cut inside a page", whole.left(whole.size() - 1000), {}, "不完整" },
        { "cut after the first page", whole.left(4096 + 10), {}, "不完整" },
        { "garbage after the first page", whole.left(4096) + noise, {}, "" },
        { "our own file", sqlite, {}, "不是舊版程式的資料檔" },
        { "Access 2007", ace, {}, "新版 Access" },
        { "empty", QByteArray(), { { "empty", true } }, "不是舊版程式的資料檔" },
    };
    // A data page of entries wiped (as a bad sector reads): libmdb skips it with a warning.
    QByteArray wiped = whole;
    int dataPages = 0;
    for (int page = 3; page < whole.size() / 4096; ++page) {
        if (whole.at(page * 4096) == 1 && ++dataPages == 3) { // the third data page
            wiped.replace(page * 4096, 4096, QByteArray(4096, '\0'));
            break;
        }
    }
    ASSERT_NE(wiped, whole);
    cases.push_back({ "a data page wiped", wiped, {}, "已損壞" });
    // Cut at whole pages: libmdb sees a file that ends early, where its tables or rows are.
    for (int pages : { 3, 4, 6, int(whole.size() / 4096 / 2), int(whole.size() / 4096 - 1) })
        cases.push_back(
            { QStringLiteral("cut after %1 pages").arg(pages), whole.left(pages * 4096), {}, "" });

    for (const Case &c : cases) {
        TempDataDir source, data;
        const QString old = source.file("CDB.dat");
        if (!c.keywords.isEmpty() && !c.keywords.contains("empty"))
            makeOldBook(source, c.keywords);
        else
            writeAll(old, c.bytes);
        const Snapshot before = snapshot(data.path()), sourceBefore = snapshot(source.path());
        const JetConversion::Result result = JetConversion::convertCopy(old, data.path());
        const std::string what = c.what.toStdString();
        expectFailedCleanly(result, data.path(), before, what.c_str());
        EXPECT_TRUE(result.message.contains(c.said))
            << what << ": " << result.message.toStdString();
        EXPECT_TRUE(snapshot(source.path()) == sourceBefore) << what;
    }
}

TEST(ConversionBadInput, FullDiskLeavesNoHalfMadeFile)
{
    if (!FileSizeLimit::available())
        GTEST_SKIP() << "this system cannot make that fault";
    for (const bool inPlace : { false, true }) {
        TempDataDir source, data;
        const QString old = makeOldBook(inPlace ? data : source, plainBook(3000));
        const Snapshot before = snapshot(data.path());
        JetConversion::Result result;
        {
            // Room for a few pages of the new file, not for all of it.
            FileSizeLimit full(48 * 1024);
            result = inPlace ? JetConversion::convertInPlace(data.path())
                             : JetConversion::convertCopy(old, data.path());
        }
        expectFailedCleanly(result, data.path(), before, inPlace ? "in place" : "copy");
        EXPECT_TRUE(result.message.contains("磁碟空間不足") || result.message.contains("無法寫入"))
            << result.message.toStdString();
    }
}

TEST(ConversionProgress, CancellingAtAnyPointLeavesEverythingAsItWas)
{
    TempDataDir probe;
    const QString probeFile = makeOldBook(probe, plainBook(2500));
    int calls = 0;
    qint64 lastTotal = 0;
    TempDataDir probeData;
    ASSERT_TRUE(
        JetConversion::convertCopy(probeFile, probeData.path(), [&](qint64 done, qint64 total) {
            EXPECT_LE(done, total);
            lastTotal = total;
            ++calls;
            return true;
        }).verified);
    // Often enough for a progress dialog: at least a call per thousand rows read or written.
    EXPECT_GE(calls, 3 * 2500 / 1000);
    EXPECT_GT(lastTotal, 0);

    // Cancelled at the first step, half way, and at the last step before the renames. By the
    // position, not by the number of calls: while the check's reading catches up, the waiting
    // reports as often as it takes.
    const std::function<bool(qint64, qint64, int)> stops[] = {
        [](qint64, qint64, int call) { return call == 1; },
        [](qint64 done, qint64 total, int) { return 2 * done >= total; },
        [](qint64 done, qint64 total, int) { return done == total; },
    };
    for (const auto &stopHere : stops) {
        TempDataDir data;
        writeAll(data.file("CDB.dat"), readAll(probeFile));
        const Snapshot before = snapshot(data.path());
        int call = 0;
        const JetConversion::Result result = JetConversion::convertInPlace(
            data.path(), [&](qint64 done, qint64 total) { return !stopHere(done, total, ++call); });
        expectFailedCleanly(result, data.path(), before, "cancelled");
        EXPECT_TRUE(result.message.contains("取消")) << result.message.toStdString();
    }
}

namespace {

// Damage that makes libmdb crash (a usage map of length 0), go round a loop for ever (a memo
// chain that points to itself) or skip a row without a word (in a table whose stored row count
// was left at 0, so that only the rows on its pages tell).
QJsonObject damagedBook(const char *damage)
{
    QJsonObject book = plainBook(30);
    book["note"] = "memo";
    if (QByteArray(damage) == "memo loop") {
        QJsonArray entries = book["entries"].toArray();
        QJsonArray entry = entries[12].toArray();
        entry[6] = QJsonObject { { "loop", true } };
        entries[12] = entry;
        book["entries"] = entries;
    } else {
        QJsonArray kinds;
        for (const QString &kind : QString::fromLatin1(damage).split(' '))
            kinds.append(kind);
        book["damage"] = QJsonObject { { "單日記帳本", kinds } };
    }
    return book;
}

// Restores the reader's patience when a test is done with it.
struct StallTimeout
{
    explicit StallTimeout(std::chrono::milliseconds timeout)
    {
        OldBooksProcess::setStallTimeout(timeout);
    }
    ~StallTimeout() { OldBooksProcess::setStallTimeout(std::chrono::seconds(30)); }
};

} // namespace

TEST(ConversionBadInput, ReaderCrashOrHangEndsInAMessage)
{
    StallTimeout patience(std::chrono::milliseconds(1500));
    const struct
    {
        const char *damage;
        const char *said;
    } cases[] = {
        { "empty_usage_map", "意外結束" },
        { "memo loop", "沒有進展" },
        { "unclosed unreadable_row", "應有 31 筆資料，只讀得到 30 筆" },
    };
    for (const auto &c : cases) {
        for (const bool inPlace : { false, true }) {
            SCOPED_TRACE(std::string(c.damage) + (inPlace ? ", in place" : ", copy"));
            TempDataDir source, data;
            const QString old = makeOldBook(inPlace ? data : source, damagedBook(c.damage));
            const Snapshot before = snapshot(data.path()), sourceBefore = snapshot(source.path());
            const JetConversion::Result result = inPlace
                ? JetConversion::convertInPlace(data.path())
                : JetConversion::convertCopy(old, data.path());
            expectFailedCleanly(result, data.path(), before, c.damage);
            EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.said)))
                << result.message.toStdString();
            EXPECT_TRUE(snapshot(source.path()) == sourceBefore);
        }
    }
}

// 取消 works while the reader is stuck, long before it would count as hung.
TEST(ConversionProgress, CancellingAStuckReadingStopsAtOnce)
{
    StallTimeout patience(std::chrono::minutes(5));
    TempDataDir data;
    makeOldBook(data, damagedBook("memo loop"));
    const Snapshot before = snapshot(data.path());
    QElapsedTimer clock;
    clock.start();
    const JetConversion::Result result = JetConversion::convertInPlace(
        data.path(), [&](qint64, qint64) { return clock.elapsed() < 1000; });
    expectFailedCleanly(result, data.path(), before, "cancelled");
    EXPECT_TRUE(result.message.contains("取消")) << result.message.toStdString();
    EXPECT_LT(clock.elapsed(), 60000);
}
