/*
 * Builds old Jet book files through the Python writer, converts them with
 * JetConversion::convertCopy into a fresh data folder whose ledger list is written beforehand, and
 * reads the result back through Database, MonthCalendar and CategorySummary. Every expected value
 * is derived from the same Entry list that produced the old file, so the old file and the
 * expectations cannot drift apart. The table-driven test runs one shared book through five column
 * layouts. It also checks the conversion report's wording, that the source file is left byte for
 * byte, and that no stray files are left behind. The second test covers Big5 user-defined
 * characters in ledger names and notes.
 */
#include "OldBookFiles.h"
#include "calendar/MonthCalendar.h"
#include "convert/JetConversion.h"
#include "ledgers/LedgerDirectory.h"
#include "statistics/CategorySummary.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

QByteArray readFile(const QString &path)
{
    // An unreadable or missing file yields an empty array, so a vanished source file makes the
    // before/after comparison fail rather than crash.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString &dir)
{
    // Hidden files are listed too, so a leftover temporary or hidden file in the data folder
    // breaks the exact list comparison. Sorting makes that comparison independent of directory
    // order.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// One old entry as the test states it; the amount may have a fraction.
struct Entry
{
    QString day;
    QString ledger;
    bool income;
    QString main;
    QString name;
    // A double, so that Currency and Double layouts can carry a fraction such as 12.5; keywords()
    // truncates it for whole-number layouts.
    double amount;
    QJsonValue note; // null or text
    QJsonValue period; // null or text
    qint64 serial;
};

qint64 roundedHalfUp(double amount)
{
    // Adds one half, then floors: 12.5 gives floor(13.0) = 13 and 12.4999 gives 12. These are the
    // figures the converted file must hold.
    return qint64(std::floor(amount + 0.5));
}

// What a test's old file holds, and how its columns are laid out.
struct OldBook
{
    std::vector<Entry> entries;
    QJsonArray categories;
    QJsonArray settings;
    QJsonObject layout; // period, amount, note, codes, kind, version
    std::optional<QJsonArray> days; // none: computed from the entries by the writer

    // Turns the book into the writer's keyword object: the layout keys first, then one row per
    // entry in Entry's field order, then categories, settings and, if set, days.
    QJsonObject keywords() const
    {
        QJsonObject k = layout;
        QJsonArray rows;
        // An absent "amount" reads as "currency", so only "long" and "int" layouts write whole
        // numbers.
        const bool whole = layout.value("amount").toString("currency") == "long"
            || layout.value("amount").toString() == "int";
        for (const Entry &e : entries) {
            // For whole layouts the cast truncates: 12.5 would be written as 12. The test swaps
            // that entry's amount to 13 for "long", so truncation and half-up rounding agree.
            const QJsonValue amount = whole ? QJsonValue(qint64(e.amount)) : QJsonValue(e.amount);
            rows.append(row(
                { e.day, e.ledger, e.income, e.main, e.name, amount, e.note, e.period, e.serial }));
        }
        k["entries"] = rows;
        k["categories"] = categories;
        k["settings"] = settings;
        if (days)
            k["days"] = *days;
        return k;
    }
};

// Holds an apostrophe and double quotes, so the name must survive SQL and report quoting as plain
// data.
const QString Shop = QStringLiteral("小店's \"貨\"");
const QString Home = QStringLiteral("家　計"); // with an ideographic space
const QString Unlisted = QStringLiteral("舊帳本"); // has rows, not in UserInfo

// The shared old book of the table of cases. wide: names and notes may use characters that
// Big5 has not (Jet 4 holds UCS-2); Jet 3 files only hold Big5.
OldBook sampleBook(bool wide)
{
    // In the wide set, the first character lies outside the Basic Multilingual Plane and takes a
    // surrogate pair in QString.
    const QString rare = wide ? QStringLiteral("𠀋㐂") : QStringLiteral("丁丙");
    OldBook b;
    // Shop gets six entries over four days (03-05, 03-06, 03-31, 04-01), which the report check
    // expects. Two entries share serial 2008030501, one amount is 0 and one is 12.5. The fifth
    // entry has a 5000-character note, and the sixth uses the rare characters in its name, note
    // and a non-empty period.
    b.entries = {
        { "2008-03-05", Shop, true, "1", "零售", 1200, "備註 ", "", 2008030501 },
        { "2008-03-05", Shop, false, "1", "餐飲", 12.5, QJsonValue(), "", 2008030501 },
        { "2008-03-05", Shop, false, "3", "租金", 8000, "", "1", 2008030502 },
        { "2008-03-06", Shop, false, "6", "無花費", 0, QJsonValue(), "", 2008030601 },
        { "2008-03-31", Shop, true, "2", "投資", 300, QString(5000, QChar(u'長')), "", 2008033101 },
        { "2008-04-01", Shop, false, "1", "交通" + rare, 45, "車資 '" + rare + "'", "3",
            2008040101 },
        { "2009-02-28", Home, true, "4", "個人收入", 52000, "", "", 2009022801 },
        { "2009-02-28", Home, false, "1", "餐飲", 150, QJsonValue(), "", 2009022801 },
        { "2009-03-01", Unlisted, false, "2", "商品進貨", 990, "", "", 2009030101 },
    };
    b.categories = templateCategories("DEFAULT");
    for (const QString &owner : { Shop, Home, Unlisted })
        for (const QJsonValue &c : templateCategories(owner))
            b.categories.append(c);
    // Gives the entry named with the rare characters a matching category under Shop.
    b.categories.append(row({ "0", "1", "交通" + rare, 103, Shop }));
    // A roll-back copy beside its ledger (dropped) and one whose ledger is gone (kept).
    b.categories.append(row({ "0", "1", "餐飲", 101, Shop + "_BAK" }));
    b.categories.append(row({ "0", "1", "餐飲", 101, "孤兒_BAK" }));
    b.categories.append(row({ "0", "1", "點心", 102, "孤兒_BAK" }));
    b.settings = QJsonArray { row({ "預設單日記帳畫面", "0", "DEFAULT" }),
        row({ "預設單日記帳畫面", "0", Shop }), row({ "預設單日記帳畫面", "1", Home }),
        row({ "預設單日記帳畫面", "1", Shop }) }; // Shop twice: the last stands
    // Day totals as an old file may hold them: one wrong, one missing, one without entries.
    QJsonArray days;
    // The calendar check sums the entries instead, so that day must show expense 8000 + 13 = 8013,
    // whatever the stored figure says.
    days.append(row({ "2008-03-05", Shop, 1200, 8000 })); // wrong: 12.5 not counted
    days.append(row({ "2008-03-06", Shop, 0, 0 }));
    days.append(row({ "2008-03-31", Shop, 300, 0 }));
    days.append(row({ "2008-04-01", Shop, 0, 45 }));
    days.append(row({ "2009-02-28", Home, 52000, 150 }));
    days.append(row({ "2009-03-02", Unlisted, 0, 10 })); // no entries that day
    // 2009-03-01 of Unlisted is missing
    b.days = days;
    return b;
}

void writeUserInfo(const QString &dir)
{
    LedgerDirectory directory(QDir(dir).filePath("UserInfo"));
    // Unlisted is left out of the list on purpose, so the report has to name 「舊帳本」.
    directory.AddLedger(Shop, "");
    directory.AddLedger(Home, "pw");
}

// The entries as the program reads them back, in file order.
QStringList convertedEntries(Database &db)
{
    QStringList rows;
    // quote() shows a NULL 定期 as the bare word NULL and text as 'text', so a missing column is
    // told apart from an empty value.
    QSqlQuery q = db.exec("SELECT 日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, "
                          "quote(定期), 序列號 FROM 單日記帳本 ORDER BY rowid");
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < 9; ++i)
            fields << q.value(i).toString();
        rows << fields.join('|');
    }
    return rows;
}

QStringList expectedEntries(const OldBook &book, bool hasPeriod)
{
    QStringList rows;
    for (const Entry &e : book.entries) {
        // Mirrors quote(): NULL when the layout has no 定期 column, otherwise the stored text in
        // single quotes, e.g. '1' for the rent entry.
        const QString period = !hasPeriod ? "NULL" : "'" + e.period.toString() + "'";
        // A null note becomes an empty string here, just as a NULL 說明 does through
        // QVariant::toString, so this comparison does not tell the two apart.
        rows << QStringList { e.day, e.ledger, e.income ? "1" : "0", e.main, e.name,
            QString::number(roundedHalfUp(e.amount)), e.note.toString(), period,
            QString::number(e.serial) }
                    .join('|');
    }
    return rows;
}

// The calendar's month figures and the yearly statistics of every ledger and period, from
// the converted file through the program's own logic, against the old rows.
void expectScreensShowTheOldRows(Database &db, const OldBook &book)
{
    std::map<std::tuple<QString, int, int>, MonthTotals> months;
    std::map<std::pair<QString, int>, MonthTotals> years;
    std::map<std::tuple<QString, QString>, std::pair<qint64, qint64>> days;
    // Each entry is rounded before it is added, so 12.5 adds 13 to the day, month and year of
    // 2008-03-05.
    for (const Entry &e : book.entries) {
        const QDate d = QDate::fromString(e.day, "yyyy-MM-dd");
        const qint64 amount = roundedHalfUp(e.amount);
        MonthTotals &m = months[{ e.ledger, d.year(), d.month() }];
        MonthTotals &y = years[{ e.ledger, d.year() }];
        auto &day = days[{ e.ledger, e.day }];
        (e.income ? m.income : m.expense) += amount;
        (e.income ? y.income : y.expense) += amount;
        (e.income ? day.first : day.second) += amount;
    }
    MonthCalendar calendar(db);
    for (const auto &[key, expected] : months) {
        const auto &[ledger, year, month] = key;
        const MonthTotals shown = calendar.loadTotals(ledger, year, month);
        EXPECT_EQ(shown.income, expected.income) << ledger.toStdString() << year << "/" << month;
        EXPECT_EQ(shown.expense, expected.expense) << ledger.toStdString() << year << "/" << month;
        const MonthCalendar::Cells cells = calendar.loadDays(ledger, year, month);
        for (const CalendarCell &cell : cells) {
            // Cells with day 0 are skipped, since they name no date to look up.
            if (cell.day == 0)
                continue;
            const QString day = QDate(year, month, cell.day).toString("yyyy-MM-dd");
            const auto found = days.find({ ledger, day });
            // A day without entries must show neither figure. 2009-03-02 of Unlisted falls in a
            // checked month, so its stored subtotal of 10 must not show.
            if (found == days.end()) {
                EXPECT_FALSE(cell.income || cell.expense) << day.toStdString();
                continue;
            }
            // value_or(-1) makes a blank cell fail instead of passing as 0. For example,
            // 2008-03-06 has one entry of 0, so its cell must show 0 rather than nothing.
            EXPECT_EQ(cell.income.value_or(-1), found->second.first) << day.toStdString();
            EXPECT_EQ(cell.expense.value_or(-1), found->second.second) << day.toStdString();
        }
    }
    CategorySummary summary(db);
    for (const auto &[key, expected] : years) {
        SummaryInput input;
        input.year = key.second;
        input.ledger = key.first;
        // Income totals are read with viewMode 0 and expense totals with viewMode 2, each against
        // the summed, rounded entries of that ledger and year.
        input.viewMode = 0;
        EXPECT_EQ(summary.run(input).incomeTotal, expected.income) << key.first.toStdString();
        input.viewMode = 2;
        EXPECT_EQ(summary.run(input).expenseTotal, expected.expense) << key.first.toStdString();
    }
}

} // namespace

// The old layouts a user's file may come in, converted end to end and read back through the
// program's own calendar and statistics.
TEST(Conversion, OldLayoutsConvertAndShowTheSameBooks)
{
    const struct
    {
        const char *what;
        QJsonObject layout;
        bool hasPeriod;
    } cases[] = {
        { "Jet 4, Currency, Memo", { { "amount", "currency" }, { "note", "memo" } }, true },
        { "Jet 4 without 定期, Long, Text",
            { { "amount", "long" }, { "note", "text" }, { "period", "none" } }, false },
        { "Jet 4, 定期 after 序列號, numbers for codes and kind",
            { { "amount", "currency" }, { "note", "memo" }, { "period", "after_serial" },
                { "codes", "number" }, { "kind", "int" } },
            true },
        { "Jet 4, Double", { { "amount", "double" }, { "note", "memo" } }, true },
        { "Jet 3, Big5 text", { { "version", 3 }, { "note", "memo" } }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Layouts without a version key count as Jet 4.
        const bool jet3 = c.layout.value("version").toInt(4) == 3;
        // Jet 3 gets the Big5-only names, since it only holds Big5 text.
        OldBook book = sampleBook(!jet3);
        book.layout = c.layout;
        if (c.layout.value("note") == "text") // a Text column holds 255 characters
            book.entries[4].note = "長";
        // Keeps truncation in keywords() from losing the fraction, and makes the report's "12.5 →
        // 13" line absent for this layout.
        if (c.layout.value("amount") == "long")
            book.entries[1].amount = 13;
        // Source and data live in separate folders, so the conversion writes a copy and the old
        // file can be compared afterwards.
        TempDataDir source, data;
        const QString old = source.file("CDB.dat");
        ASSERT_EQ(writeOldBook(old, book.keywords()), "");
        writeUserInfo(data.path());
        const QByteArray before = readFile(old);

        int calls = 0;
        const JetConversion::Result result
            = JetConversion::convertCopy(old, data.path(), [&](qint64 done, qint64 total) {
                  EXPECT_LE(done, total);
                  ++calls;
                  return true;
              });
        ASSERT_TRUE(result.verified) << result.message.toStdString();
        EXPECT_GT(calls, 0);
        EXPECT_EQ(readFile(old), before);
        // Exactly the converted file, the ledger list and the report: a leftover working or kept
        // file would show up here.
        EXPECT_EQ(filesIn(data.path()), QStringList({ "CDB.dat", "UserInfo", "轉換報告.txt" }));
        EXPECT_EQ(QString::fromUtf8(readFile(data.file("轉換報告.txt"))), result.report);

        Database db(data.file("CDB.dat"));
        EXPECT_EQ(convertedEntries(db), expectedEntries(book, c.hasPeriod));
        expectScreensShowTheOldRows(db, book);
        // Shop had two settings rows; only the last one's value, "1", survives.
        EXPECT_EQ(column(db, "SELECT 設定值 FROM 參數設定 WHERE 使用者 = ?", { Shop }),
            QStringList { "1" });
        // Shop_BAK is dropped because Shop exists, while 孤兒_BAK is kept because no ledger of that
        // name exists.
        EXPECT_EQ(
            column(db, "SELECT DISTINCT 帳目擁有者 FROM 帳目分類 WHERE 帳目擁有者 LIKE '%_BAK'"),
            QStringList { "孤兒_BAK" });
        // The template holds 16 rows (6 income, 10 expense); a count above that would mean DEFAULT
        // rows were copied twice.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目擁有者 = 'DEFAULT'").toInt(),
            templateCategories("DEFAULT").size());

        const QString report = result.report;
        const bool rounded = c.layout.value("amount") != "long";
        EXPECT_EQ(report.contains("12.5 → 13"), rounded) << report.toStdString();
        for (const char *point : { "2008-03-05：舊檔小計", "2009-03-01：舊檔沒有這天的小計",
                 "2009-03-02：舊檔有小計，但這天沒有記帳", "「預設單日記帳畫面」有 2 筆",
                 "「舊帳本」", "「孤兒_BAK」（2 筆）", "已捨棄" })
            EXPECT_TRUE(report.contains(QString::fromUtf8(point))) << point << "\n"
                                                                   << report.toStdString();
        EXPECT_EQ(report.contains("沒有「定期」欄位"), !c.hasPeriod);
        // Six entries over four days for Shop, dated from its first entry to its last, with the
        // quotes in its name shown verbatim.
        EXPECT_TRUE(report.contains("「小店's \"貨\"」：記帳 6 筆，4 天，2008-03-05 至 2008-04-01"))
            << report.toStdString();
    }
}

// Rare name characters the old program kept in Big5's user-defined ranges (0xFA40 in the
// ledger's name, 0x8E40 in a note) come over as the same characters the ledger list holds.
TEST(Conversion, UserDefinedCharactersOfAnAccess97BookSurvive)
{
    // The expected strings put private-use QChars where the user-defined bytes are, so the name
    // only matches the list entry if conversion maps them the same way.
    const QJsonObject nameBytes { { "hex", "A4FDFA40A9FA" } }; // 王, 0xFA40, 明
    const QString name = QStringLiteral("王") + QChar(0xE000) + QStringLiteral("明");
    const QJsonObject noteBytes { { "hex", "B3C6B5F98E404142" } }; // 備註, 0x8E40, AB
    const QString note = QStringLiteral("備註") + QChar(0xE311) + "AB";
    // Text and Memo note columns are read through different paths, so both must map the
    // user-defined bytes.
    for (const char *noteType : { "text", "memo" }) {
        SCOPED_TRACE(noteType);
        QJsonArray categories;
        categories.append(row({ "1", "1", "零售", 101, nameBytes }));
        categories.append(row({ "0", "1", "餐飲", 101, nameBytes }));
        const QJsonObject keywords { { "version", 3 }, { "note", noteType },
            { "entries",
                QJsonArray { row({ "2008-01-02", nameBytes, true, "1", "零售", 100, noteBytes, "",
                                 2008010201 }),
                    row({ "2008-01-03", nameBytes, false, "1", "餐飲", 40, "", "",
                        2008010301 }) } },
            { "categories", categories },
            { "settings", QJsonArray { row({ "預設單日記帳畫面", "1", nameBytes }) } } };
        TempDataDir source, data;
        const QString old = source.file("CDB.dat");
        ASSERT_EQ(writeOldBook(old, keywords), "");
        LedgerDirectory directory(QDir(data.path()).filePath("UserInfo"));
        // The ledger list holds the Unicode name, so the report's "不在帳本清單" line at 318 would mean
        // the converted name failed to match it.
        ASSERT_EQ(directory.AddLedger(name, ""), AddLedgerResult::Added);

        const JetConversion::Result result = JetConversion::convertCopy(old, data.path());
        ASSERT_TRUE(result.verified) << result.message.toStdString();
        EXPECT_FALSE(result.report.contains("不在帳本清單")) << result.report.toStdString();

        Database db(data.file("CDB.dat"));
        EXPECT_EQ(column(db, "SELECT DISTINCT 使用者 FROM 單日記帳本"), QStringList { name });
        EXPECT_EQ(
            column(db, "SELECT 說明 FROM 單日記帳本 ORDER BY 日期"), QStringList({ note, "" }));
        EXPECT_EQ(
            column(db, "SELECT DISTINCT 帳目擁有者 FROM 帳目分類 WHERE 帳目擁有者 <> 'DEFAULT'"),
            QStringList { name });
        EXPECT_EQ(column(db, "SELECT 使用者 FROM 參數設定 WHERE 使用者 <> 'DEFAULT'"),
            QStringList { name });
        // The ledger chosen from the list finds its entries.
        ASSERT_TRUE(directory.ListLedgerNames().contains(name));
        // Opening the ledger by the name taken from the list must find the income of 100 and the
        // expense of 40 of January 2008.
        const MonthTotals shown = MonthCalendar(db).loadTotals(name, 2008, 1);
        EXPECT_EQ(shown.income, 100);
        EXPECT_EQ(shown.expense, 40);
    }
}
