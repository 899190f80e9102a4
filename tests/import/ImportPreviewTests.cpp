/*
 * Tests ImportPreview, which reads an e-invoice or bank-statement file into rows that each carry a
 * state and a tick. The caller can change categories and ticks, and write() then stores the ticked
 * rows in 單日記帳本, updates the day totals and records source keys in 匯入來源. Later previews read those
 * keys to mark rows as already imported or voided after import, and to leave remembered
 * descriptions unticked. Undo, redo, restore and ledger removal must keep the keys in step with
 * the entries. Further tests cover splitting an invoice total over its items, learned categories,
 * kept column mappings and a write that fails partway.
 */
#include "history/History.h"
#include "import/ImportPreview.h"
#include "ledgers/LedgerAdmin.h"
#include "ledgers/LedgerDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "support/TestProgram.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString Ledger = QStringLiteral("小店");
// Meals, Home and Traffic share the first flag false and main number 1. Other differs in both, and
// preview() sets both Meals and Other as fallbacks.
const CategoryChoice Meals { false, 1, QStringLiteral("餐飲") };
const CategoryChoice Home { false, 1, QStringLiteral("居家") };
const CategoryChoice Traffic { false, 1, QStringLiteral("交通") };
const CategoryChoice Other { true, 3, QStringLiteral("其他") };

// Builds an e-invoice file: two header lines describing the M (invoice) and D (item) records, then
// each given line, all ending in CRLF.
QByteArray invoices(const QList<const char *> &lines)
{
    QByteArray file(
        "表頭=M|載具名稱|載具號碼|發票日期|商店統編|商店店名|發票號碼|總金額|發票狀態|\r\n"
        "明細=D|發票號碼|小計|品項名稱|\r\n");
    for (const char *l : lines)
        file += QByteArray(l) + "\r\n";
    return file;
}

struct ImportPreviewTest : ::testing::Test
{
    ImportPreviewTest()
    {
        admin.createLedger(Ledger, {});
        admin.createLedger(QStringLiteral("別本"), {});
    }

    // Writes the bytes to import.csv and reads them through readWithKeptMapping, so a mapping kept
    // earlier applies. It expects the layout to be recognised, then sets both fallback categories
    // so rows with no learned category can still be written.
    ImportPreview preview(const QByteArray &bytes, const StatementAnswers &answers = {})
    {
        QFile f(dir.file(QStringLiteral("import.csv")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        const ImportFileContent content = readWithKeptMapping(db, f.fileName(), answers);
        EXPECT_FALSE(content.needsMapping);
        ImportPreview p(db, Ledger, content);
        p.setFallbackCategory(Meals);
        p.setFallbackCategory(Other);
        return p;
    }
    // Inserts one row directly, taking its serial from GetNewSingleDayRecordNo, then recomputes
    // that day's totals so dayTotals includes it.
    void addEntry(const QDate &date, bool income, int main, const QString &name, qint64 amount,
        const QString &note = {})
    {
        db.exec(
            QStringLiteral("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, "
                           "金額, 說明, 定期, 序列號) VALUES (?, ?, ?, ?, ?, ?, ?, '', ?)"),
            { dbDate(date), Ledger, income ? 1 : 0, QString::number(main), name, amount, note,
                GetNewSingleDayRecordNo(db, Ledger, date, income) });
        SyncDayTotals(db, Ledger, date);
    }
    // r.state indexes the array, so the names must follow the order of the state values. "+" means
    // ticked and "-" unticked, e.g. "new+".
    QStringList states(const ImportPreview &p)
    {
        static const char *names[]
            = { "new", "imported", "duplicate", "voided", "voided-after-import", "remembered" };
        QStringList out;
        for (const PreviewRow &r : p.rows())
            out << QString::fromUtf8(names[int(r.state)]) + (r.ticked ? "+" : "-");
        return out;
    }
    QStringList dayTotals()
    {
        return column(db,
            QStringLiteral("SELECT 日期 || ' ' || 收入小計 || ' ' || 支出小計 FROM 記帳本 "
                           "WHERE 使用者 = ? ORDER BY 日期"),
            { Ledger });
    }
    qint64 count(const QString &sql) { return db.scalar(sql, { Ledger }).toLongLong(); }

    TempDataDir dir;
    Database db { dir.file(QStringLiteral("CDB.dat")) };
    LedgerDirectory directory { dir.file(QStringLiteral("UserInfo")) };
    LedgerAdmin admin { db, directory };
};

TEST_F(ImportPreviewTest, InvoicesBecomeEntriesWithTheirDayTotalsAndAreNotImportedTwice)
{
    const QByteArray file = invoices({
        "M|手機條碼|/A|20250418|12345678|小白便利商店|AB10000001|85|開立|",
        "D|AB10000001|42.00|鮮奶|",
        "D|AB10000001|48|麵包|",
        "D|AB10000001|-5|折抵|",
        "M|手機條碼|/A|20250418|22223333|晨光早餐店|AB10000002|60|開立|",
        "D|AB10000002|60|蛋餅|",
        "M|手機條碼|/A|20250419|87654321|大樹咖啡|AB10000003|120|作廢|",
    });
    addEntry(QDate(2025, 4, 18), true, 4, QStringLiteral("個人收入"), 1000);
    ImportPreview p = preview(file);
    // The first invoice totals 85 = 42 + 48 − 5, and the voided third invoice comes unticked.
    EXPECT_EQ(states(p), QStringList({ "new+", "new+", "voided-" }));
    const ImportSummary done = p.write();
    EXPECT_EQ(done.text(),
        QStringLiteral("已匯入 2 筆（收入 0 筆 0，支出 2 筆 145），略過已匯入 0 筆、作廢 1 筆"));
    // The two invoices make 85 + 60 = 145 in expenses. The income of 1000 typed earlier on the
    // 18th stays in that day's total.
    EXPECT_EQ(dayTotals(), QStringList({ "2025-04-18 1000 145" }));
    // Serials are the date followed by two digits. Each note is the store name followed by its
    // item names joined with 、.
    EXPECT_EQ(column(db,
                  QStringLiteral("SELECT 序列號 || ' ' || 帳目名稱 || ' ' || 說明 FROM 單日記帳本 "
                                 "WHERE 使用者 = ? AND 帳目類型 = 0 ORDER BY 序列號"),
                  { Ledger }),
        QStringList({ "2025041801 餐飲 小白便利商店 鮮奶、麵包、折抵",
            "2025041802 餐飲 晨光早餐店 蛋餅" }));

    // The same file again: nothing new, nothing written.
    ImportPreview again = preview(file);
    // On the second read both invoices are found by their keys, so nothing new is written and the
    // table keeps 1 typed row plus 2 imported.
    EXPECT_EQ(states(again), QStringList({ "imported-", "imported-", "voided-" }));
    EXPECT_EQ(again.write().text(),
        QStringLiteral("已匯入 0 筆（收入 0 筆 0，支出 0 筆 0），略過已匯入 2 筆、作廢 1 筆"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ?")), 3);
}

TEST_F(ImportPreviewTest, UndoingAnImportForgetsItsKeysSoTheFileImportsAgain)
{
    const QByteArray file = invoices({
        "M|手機條碼|/A|20250418|12345678|小白便利商店|AB10000001|85|開立|",
        "D|AB10000001|85|鮮奶|",
    });
    preview(file).write();
    History history(db, Ledger);
    // Undoing the import deletes both the entry and its key in 匯入來源, so the same file previews as
    // new again; redo restores both.
    history.undo();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ?")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入來源 WHERE 使用者 = ?")), 0);
    EXPECT_EQ(states(preview(file)), QStringList({ "new+" }));

    // 重做 brings the entry back together with its key.
    history.redo();
    EXPECT_EQ(dayTotals(), QStringList({ "2025-04-18 0 85" }));
    EXPECT_EQ(states(preview(file)), QStringList({ "imported-" }));
}

TEST_F(ImportPreviewTest, AnInvoiceVoidedAfterItsImportMayBeDeletedOnlyWhileUnchanged)
{
    ImportPreview first = preview(invoices({
        "M|手機條碼|/A|20250418|1|甲店|AB1|100|開立|",
        "M|手機條碼|/A|20250418|2|乙店|AB2|200|開立|",
    }));
    first.write();
    // The user changed the amount of 乙店's entry since.
    db.exec(QStringLiteral("UPDATE 單日記帳本 SET 金額 = 210 WHERE 說明 = '乙店'"));
    SyncDayTotals(db, Ledger, QDate(2025, 4, 18));

    ImportPreview later = preview(invoices({
        "M|手機條碼|/A|20250418|1|甲店|AB1|100|作廢|",
        "M|手機條碼|/A|20250418|2|乙店|AB2|200|作廢|",
    }));
    EXPECT_EQ(states(later), QStringList({ "voided-after-import-", "voided-after-import-" }));
    // When both invoices come back voided, only 甲店's unchanged entry is offered for deletion. 乙店's
    // changed entry has no ids, so asking to delete both deletes one, and the day total becomes
    // 210.
    EXPECT_EQ(later.rows()[0].voidedEntryIds.size(), 1);
    EXPECT_TRUE(later.rows()[1].voidedEntryIds.isEmpty());
    later.setDeleteVoided(0, true);
    later.setDeleteVoided(1, true);
    EXPECT_EQ(later.write().text(),
        QStringLiteral("已匯入 0 筆（收入 0 筆 0，支出 0 筆 0），略過已匯入 0 筆、作廢 2 "
                       "筆，刪除已作廢的帳目 1 筆"));
    EXPECT_EQ(
        column(db, QStringLiteral("SELECT 說明 FROM 單日記帳本 WHERE 使用者 = ?"), { Ledger }),
        QStringList { "乙店" });
    EXPECT_EQ(dayTotals(), QStringList({ "2025-04-18 0 210" }));
}

TEST(ImportSplit, ItemsAddUpToTheInvoiceByLargestRemainder)
{
    struct Case
    {
        qint64 total;
        QList<qint64> cents;
        QList<qint64> expected;
    };
    // Items are in cents and results in whole units that add up to the total. Case 1: 42.00 +
    // 48.00 = 90, 5 over 85, so the −5 comes off the larger item (48 → 43) and the discount gets
    // 0. Case 3: 3.5, 3.5 and 3.0 floor to 3 each, 9 in all; the one unit left goes to the first
    // of the two equal .5 remainders, giving 4, 3, 3. No items give no amounts.
    const Case cases[] = {
        { 85, { 4200, 4800, -500 }, { 42, 43, 0 } }, // the discount comes off the largest
        { 100, { 3333, 3333, 3334 }, { 33, 33, 34 } },
        { 10, { 350, 350, 300 }, { 4, 3, 3 } }, // equal remainders: the first gets the unit
        { 31, { 1040, 2020 }, { 11, 20 } }, // total rounded half up from the items
        { 50, { 1000, -3000, 6000 }, { 13, 0, 37 } }, // all of it off the largest item
        { 50, { 1000, -6500, 6000 }, { 50, 0, 0 } }, // larger than it: the next one pays
        { 20, {}, {} },
    };
    for (const Case &c : cases) {
        QList<SourceItem> items;
        for (qint64 cents : c.cents)
            items.append({ QStringLiteral("品"), cents });
        EXPECT_EQ(splitInvoiceAmounts(c.total, items), c.expected) << c.total;
    }
}

TEST_F(ImportPreviewTest, SplitInvoicesGiveOneEntryPerItem)
{
    ImportPreview p = preview(invoices({
        "M|手機條碼|/A|20250418|12345678|小白便利商店|AB10000001|85|開立|",
        "D|AB10000001|42.00|鮮奶|",
        "D|AB10000001|48|麵包|",
        "D|AB10000001|-5|折抵|",
    }));
    // With splitting on, each positive item becomes its own entry and the discount is taken into
    // the amounts, so the summary counts 2 expenses before anything is written.
    p.setSplitInvoices(true);
    EXPECT_EQ(p.summary().expenseCount, 2);
    p.write();
    EXPECT_EQ(column(db,
                  QStringLiteral("SELECT 金額 || ' ' || 說明 FROM 單日記帳本 WHERE 使用者 = ? "
                                 "ORDER BY 序列號"),
                  { Ledger }),
        QStringList({ "42 小白便利商店 鮮奶", "43 小白便利商店 麵包" }));
    EXPECT_EQ(dayTotals(), QStringList({ "2025-04-18 0 85" }));
    // Both entries point back at the one invoice: it is not imported again.
    EXPECT_EQ(states(preview(invoices(
                  { "M|手機條碼|/A|20250418|12345678|小白便利商店|AB10000001|85|開立|" }))),
        QStringList { "imported-" });
}

// Identical rows are matched by how many times they occur, not only by their content. The first
// file has two 停車 on the 2nd, so two of the three in the second file match and one is new,
// whatever the row order. The day's total goes from 80 to 120.
TEST_F(ImportPreviewTest, OverlappingStatementsImportOnlyTheNewRowsAndKeepIdenticalTwins)
{
    const QByteArray march = "交易日期,摘要,支出,存入\n"
                             "2025/03/01,咖啡,80,\n"
                             "2025/03/02,停車,40,\n"
                             "2025/03/02,停車,40,\n"
                             "2025/03/03,薪資,,30000\n";
    ImportPreview first = preview(march);
    EXPECT_EQ(first.write().text(),
        QStringLiteral(
            "已匯入 4 筆（收入 1 筆 30,000，支出 3 筆 160），略過已匯入 0 筆、作廢 0 筆"));
    EXPECT_EQ(
        dayTotals(), QStringList({ "2025-03-01 0 80", "2025-03-02 0 80", "2025-03-03 30000 0" }));

    // Newest first this time, overlapping from the 2nd, with a third 停車 on the 2nd.
    ImportPreview second = preview("交易日期,摘要,支出,存入\n"
                                   "2025/03/04,書店,300,\n"
                                   "2025/03/03,薪資,,30000\n"
                                   "2025/03/02,停車,40,\n"
                                   "2025/03/02,停車,40,\n"
                                   "2025/03/02,停車,40,\n");
    EXPECT_EQ(
        states(second), QStringList({ "new+", "imported-", "imported-", "imported-", "new+" }));
    second.write();
    EXPECT_EQ(dayTotals(),
        QStringList(
            { "2025-03-01 0 80", "2025-03-02 0 120", "2025-03-03 30000 0", "2025-03-04 0 300" }));
}

TEST_F(ImportPreviewTest, PossibleDuplicatesAreLeftForTheUserToDecide)
{
    // Typed by hand on the day, and an e-invoice of the same purchase two days before the
    // card booked it.
    addEntry(QDate(2025, 3, 1), false, 1, QStringLiteral("餐飲"), 80, QStringLiteral("早餐"));
    preview(invoices({ "M|手機條碼|/A|20250305|1|書店|AB1|450|開立|" })).write();

    ImportPreview p = preview("交易日期,摘要,支出,存入\n"
                              "2025/03/01,晨間咖啡,80,\n"
                              "2025/03/02,晨間咖啡,80,\n"
                              "2025/03/07,某某書局,450,\n"
                              "2025/03/12,某某書局,450,\n");
    // A row with the same amount on the day of a typed entry, or near an imported e-invoice of
    // that amount, comes unticked as a duplicate. The 3/2 and 3/12 rows do not match and stay new.
    EXPECT_EQ(states(p), QStringList({ "duplicate-", "new+", "duplicate-", "new+" }));
    EXPECT_EQ(p.rows()[0].duplicateNote, QStringLiteral("當天已有同金額的帳目"));
    EXPECT_EQ(p.rows()[2].duplicateNote, QStringLiteral("3/5 已匯入同金額的電子發票"));
    p.setTicked(0, true); // the user decides it is a second coffee
    // Ticking the first duplicate adds it, so 2 + 1 = 3 expenses.
    EXPECT_EQ(p.summary().expenseCount, 3);
}

TEST_F(ImportPreviewTest, CategoriesAreLearnedFromEarlierImportsAndFromNotes)
{
    ImportPreview first
        = preview(invoices({ "M|手機條碼|/A|20250301|12345678|全聯福利中心|AB1|500|開立|" }));
    first.setCategory(0, Home);
    first.write();
    // The user moved that entry to 交通 afterwards: the correction is what is learned.
    db.exec(QStringLiteral("UPDATE 單日記帳本 SET 帳目名稱 = '交通' WHERE 使用者 = ?"), { Ledger });
    // Hand-typed notes naming a store.
    addEntry(
        QDate(2025, 2, 1), false, 1, QStringLiteral("服飾"), 990, QStringLiteral("在優衣庫買外套"));
    // 優衣庫 appears in two 服飾 notes and one 居家 note; the next invoice from that store gets 服飾 and is
    // flagged as learned.
    addEntry(
        QDate(2025, 2, 2), false, 1, QStringLiteral("服飾"), 590, QStringLiteral("優衣庫 褲子"));
    addEntry(
        QDate(2025, 2, 3), false, 1, QStringLiteral("居家"), 100, QStringLiteral("優衣庫 衣架"));

    const QByteArray file = invoices({
        "M|手機條碼|/A|20250401|12345678|全聯福利中心|AB2|300|開立|",
        "M|手機條碼|/A|20250402|55556666|優衣庫|AB3|1290|開立|",
        "M|手機條碼|/A|20250403|77778888|新開的店|AB4|70|開立|",
        "M|手機條碼|/A|20250404|77778888|新開的店|AB5|30|開立|",
    });
    const ImportFileContent content = readImportBytes(file);
    ImportPreview p(db, Ledger, content);
    EXPECT_EQ(p.rows()[0].category, Traffic);
    EXPECT_EQ(p.rows()[1].category, (CategoryChoice { false, 1, QStringLiteral("服飾") }));
    EXPECT_TRUE(p.rows()[1].learned);
    // The new store has no category until a fallback is set, and setting the fallback leaves the
    // learned Traffic as it was.
    EXPECT_FALSE(p.rows()[2].category.isSet());
    p.setFallbackCategory(Meals);
    EXPECT_EQ(p.rows()[2].category, Meals);
    EXPECT_EQ(p.rows()[0].category, Traffic);
    // A new subcategory for every row of one store, created as the day screen does.
    const CategoryChoice snacks { false, 1, QStringLiteral("零食") };
    // setCategoryForSameSource applies the choice to both rows of store 77778888, and a later
    // fallback does not overwrite it.
    p.setCategoryForSameSource(2, snacks);
    EXPECT_EQ(p.rows()[3].category, snacks);
    p.setFallbackCategory(Meals); // what the user chose stays
    EXPECT_EQ(p.rows()[3].category, snacks);
    // 零食 does not exist yet, so it is listed as missing. write() creates it for this ledger only,
    // as the check on the other ledger shows.
    EXPECT_EQ(p.missingCategories(), QList<CategoryChoice> { snacks });
    p.write();
    EXPECT_TRUE(
        GetCategoryNameList(db, Ledger, QStringLiteral("0"), 1).contains(QStringLiteral("零食")));
    EXPECT_FALSE(GetCategoryNameList(db, QStringLiteral("別本"), QStringLiteral("0"), 1)
                     .contains(QStringLiteral("零食")));
}

TEST_F(ImportPreviewTest, UntickedDescriptionsComeUntickedNextTime)
{
    const QByteArray file = "交易日期,摘要,支出,存入\n"
                            "2025/03/01,信用卡繳款,5000,\n"
                            "2025/03/02,午餐,120,\n";
    ImportPreview first = preview(file);
    // Unticking a row remembers its description, so the next statement's row with that description
    // comes unticked as remembered, whatever its date or amount.
    first.setTicked(0, false);
    first.write();
    ImportPreview next = preview("交易日期,摘要,支出,存入\n"
                                 "2025/04/01,信用卡繳款,7000,\n"
                                 "2025/04/02,午餐,130,\n");
    EXPECT_EQ(states(next), QStringList({ "remembered-", "new+" }));
}

TEST_F(ImportPreviewTest, AStatementMappingIsKeptForItsHeader)
{
    const QByteArray file = "Txn,Memo,Value\n"
                            "20250105,Coffee,-120\n";
    const QString path = dir.file(QStringLiteral("bank.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(file);
    f.close();
    const ImportFileContent asked = readWithKeptMapping(db, path);
    // An unknown header cannot be read without a mapping. keepMapping stores one under the
    // layout's header key, and the next read of the same header applies it.
    ASSERT_TRUE(asked.needsMapping);
    ColumnMapping m;
    m.date = 0;
    m.description = 1;
    m.amount = 2;
    m.positiveIsSpending = false;
    keepMapping(db, asked.layout.headerKey, m);
    const ImportFileContent known = readWithKeptMapping(db, path);
    EXPECT_FALSE(known.needsMapping);
    ASSERT_EQ(known.rows.size(), 1);
    // With positiveIsSpending false, the −120 counts as spending, so the row is not income.
    EXPECT_FALSE(known.rows[0].income);
}

TEST_F(ImportPreviewTest, AFailedWriteLeavesTheBooksAsTheyWere)
{
    addEntry(QDate(2025, 3, 1), false, 1, QStringLiteral("餐飲"), 80);
    ImportPreview p = preview("交易日期,摘要,支出,存入\n"
                              "2025/03/01,晚餐,200,\n"
                              "2025/03/02,早餐,60,\n");
    // The hook throws on the first INSERT into any table whose name contains 記帳本, a test that both
    // 單日記帳本 and 記帳本 match, so write() fails partway through.
    db.setStatementHook([](const QString &sql) {
        if (sql.contains(QStringLiteral("記帳本")) && sql.startsWith(QStringLiteral("INSERT")))
            throw DbError(QStringLiteral("磁碟已滿"));
    });
    EXPECT_THROW(p.write(), DbError);
    db.setStatementHook({});
    // After the failure, the entries, keys and day totals must all be as they were before write().
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ?")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入來源 WHERE 使用者 = ?")), 0);
    EXPECT_EQ(dayTotals(), QStringList { "2025-03-01 0 80" });

    // A row without a category stops the write before anything is written.
    const ImportFileContent content = readImportBytes("交易日期,摘要,支出,存入\n2025/03/05,X,1,\n");
    // Built without preview(), so no fallback category is set and the row has none; write() must
    // throw before writing anything.
    ImportPreview uncategorised(db, Ledger, content);
    EXPECT_THROW(uncategorised.write(), DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ?")), 1);
}

TEST_F(ImportPreviewTest, ARestoreBringsTheBackupsKeysPointingAtTheRestoredEntries)
{
    const QByteArray file
        = invoices({ "M|手機條碼|/A|20250301|12345678|全聯福利中心|AB1|500|開立|" });
    ImportPreview first = preview(file);
    first.setCategory(0, Home);
    first.write();
    const QString backupFile = dir.file(QStringLiteral("before.BAK"));
    // The backup is taken after the import, so it holds both the entry and its key.
    Backup(db, dir.path()).backupTo(backupFile);

    // Afterwards: the entry is deleted by hand, another ledger's entries take new ids.
    db.exec(QStringLiteral("DELETE FROM 單日記帳本 WHERE 使用者 = ?"), { Ledger });
    db.exec(QStringLiteral(
        "INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, "
        "說明, 定期, 序列號) VALUES ('2025-01-01', '別本', 0, '1', '餐飲', 1, '', '', "
        "2025010101)"));
    Backup(db, dir.path()).restoreLedger(backupFile, Ledger);

    // After restoreLedger the key points at the restored entry, so the file previews as imported
    // and learning gives Home.
    EXPECT_EQ(states(preview(file)), QStringList { "imported-" });
    // Learning goes through the restored key to the restored entry.
    const ImportFileContent next = readImportBytes(
        invoices({ "M|手機條碼|/A|20250401|12345678|全聯福利中心|AB2|300|開立|" }));
    EXPECT_EQ(ImportPreview(db, Ledger, next).rows()[0].category, Home);

    // A backup made before imports existed restores too, without any keys.
    {
        QSqlDatabase old
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        old.setDatabaseName(backupFile);
        ASSERT_TRUE(old.open());
        // Dropping both import tables from the backup file gives a backup made before imports
        // existed.
        QSqlQuery(QStringLiteral("DROP TABLE 匯入來源"), old);
        QSqlQuery(QStringLiteral("DROP TABLE 匯入略過說明"), old);
        old.close();
    }
    // removeDatabase is called only after the block has ended and old has gone out of scope, since
    // Qt warns when a QSqlDatabase still refers to a connection being removed.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    Backup(db, dir.path()).restoreLedger(backupFile, Ledger);
    // That restore brings back the entry without any key.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入來源 WHERE 使用者 = ?")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ?")), 1);
}

TEST_F(ImportPreviewTest, DeletingTheLedgerDeletesWhatItsImportsRemembered)
{
    ImportPreview p = preview("交易日期,摘要,支出,存入\n"
                              "2025/03/01,信用卡繳款,5000,\n"
                              "2025/03/02,午餐,120,\n");
    p.setTicked(0, false);
    p.write();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入來源 WHERE 使用者 = ?")), 1);
    // The callback returning true confirms the removal; both tables must then hold nothing for
    // this ledger.
    EXPECT_EQ(admin.removeLedger(Ledger, {}, [] { return true; }), RemoveLedgerResult::Removed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入來源 WHERE 使用者 = ?")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM 匯入略過說明 WHERE 使用者 = ?")), 0);
}

} // namespace
