/*
 * Checks the undo and redo history kept per ledger for day saves, fixed-item posts, changes and
 * removals, and category edits. Each parameterised case seeds two ledgers, runs one change and
 * compares full table dumps. Undo must give back the dump from before and redo the one from after,
 * also through a new connection on the same file, while the other ledger gains no steps. The plain
 * tests cover a refused undo after an outside edit, lost redo steps, saves that change nothing, a
 * cancelled category screen, the step and byte limits, and removal of history on restore and
 * ledger deletion.
 */
#include "categories/CategorySettings.h"
#include "dayentry/DayBook.h"
#include "history/History.h"
#include "ledgers/LedgerAdmin.h"
#include "recurring/RecurringPlan.h"
#include "reliability/TableDump.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "support/Invariants.h"
#include "support/TestProgram.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>

// Readable gtest output for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {
// Two ledgers share one file, so tests can check that steps stay with their own ledger.
const QString Ledger = QStringLiteral("小店");
const QString Other = QStringLiteral("我家");
const QDate Day(2012, 3, 15);

// Returns the date's stored rows plus one new entry, since DayBook::save takes the day's whole
// list: fewer rows delete entries, and an empty list clears the day.
QList<DayEntry> withNewEntry(Database &db, const QDate &date, int main, const QString &name,
    qint64 amount, bool income = false)
{
    DayBook book(db, Ledger);
    QList<DayEntry> rows = book.load(date);
    DayEntry entry;
    entry.income = income;
    entry.mainNumber = main;
    // main is 1-based: the main name is taken from the kind's category list at main - 1, and the
    // serial comes from nextSerial for that kind.
    entry.mainName = GetCategoryNameList(db, Ledger, income ? "1" : "0").at(main - 1);
    entry.name = name;
    entry.amount = amount;
    entry.serial = book.nextSerial(date, income);
    rows << entry;
    return rows;
}

// Finds the fixed item by its amount. With none found, a failure is recorded and an empty item is
// returned.
RecurringItem itemOf(Database &db, qint64 amount)
{
    for (const RecurringItem &item : RecurringPlan(db, Ledger).items())
        if (item.amount == amount)
            return item;
    ADD_FAILURE() << "no fixed item of " << amount;
    return {};
}

// Rent from Jan 5 to Mar 31, 2012, which posts the three rows that the step text and undo question
// count; the conflict test edits the Feb 5 one.
RecurringPosting rent()
{
    RecurringPosting p;
    p.income = false;
    p.mainNumber = 3;
    p.entryName = QStringLiteral("租金");
    p.amountText = QStringLiteral("12000");
    p.note = QStringLiteral("店面");
    p.period = 1;
    p.start = QDate(2012, 1, 5);
    p.end = QDate(2012, 3, 31);
    return p;
}

// Books with a few entries and a fixed item of both ledgers, written before any step.
void seed(TestProgram &t)
{
    // Both ledgers are logged in before any rows are added to them.
    t.loginAs(Other);
    t.loginAs(Ledger);
    t.addEntry(Ledger, Day, false, 1, QStringLiteral("餐飲"), 80, QStringLiteral("早餐"));
    t.addEntry(Ledger, Day, true, 1, QStringLiteral("門市銷售"), 3000);
    t.addEntry(Other, Day, false, 1, QStringLiteral("餐飲"), 50);
    // Three salary rows marked "1" on the 10th of Jan-Mar make up the 20,000 fixed item that
    // itemOf finds, and that the fixed 修正 and 刪除 steps count as 3 rows.
    for (const int month : { 1, 2, 3 })
        t.addEntry(Ledger, QDate(2012, month, 10), false, 3, QStringLiteral("薪資"), 20000, {},
            QStringLiteral("1"));
    // Clears Ledger's history so the seed's own writes are not undoable steps; each case then sees
    // only its own step.
    History::clear(t.db(), Ledger);
}

// One parameter: a name for the test output, the change to run, the step text it must record and
// its undo question, which is empty where none is asked.
struct StepCase
{
    const char *name;
    std::function<void(Database &)> action;
    const char *text;
    const char *undoQuestion;
};

const StepCase stepCases[] = {
    { "day 記帳",
        [](Database &db) {
            DayBook(db, Ledger).save(Day, withNewEntry(db, Day, 1, QStringLiteral("餐飲"), 120));
        },
        "2012/3/15 記帳 個人花費－餐飲 120", "" },
    { "day 修正",
        [](Database &db) {
            QList<DayEntry> rows = DayBook(db, Ledger).load(Day);
            for (DayEntry &row : rows)
                if (!row.income)
                    row.amount = 95, row.note = QStringLiteral("早午餐");
            DayBook(db, Ledger).save(Day, rows);
        },
        "2012/3/15 修正 個人花費－餐飲 95", "" },
    { "day 刪除",
        [](Database &db) {
            QList<DayEntry> rows = DayBook(db, Ledger).load(Day);
            // Dropping the income row and saving the rest is recorded as a 刪除 of that entry.
            rows.removeIf([](const DayEntry &row) { return row.income; });
            DayBook(db, Ledger).save(Day, rows);
        },
        "2012/3/15 刪除 商品銷售－門市銷售 3,000", "" },
    { "day 刪除 of the last entries", [](Database &db) { DayBook(db, Ledger).save(Day, {}); },
        "2012/3/15 刪除 個人花費－餐飲 80 等 2 筆", "" },
    { "fixed 輸入", [](Database &db) { RecurringPlan(db, Ledger).post(rent()); },
        "固定支出 輸入 管銷　　－租金 12,000（3 筆）", "復原將刪除 3 筆固定支出，確定要復原嗎？" },
    { "fixed 修正",
        [](Database &db) {
            RecurringPlan(db, Ledger).change(itemOf(db, 20000), "21000", QStringLiteral("調薪"));
        },
        "固定支出 修正 管銷　　－薪資 20,000（3 筆）", "復原將改回 3 筆固定支出，確定要復原嗎？" },
    { "fixed 刪除", [](Database &db) { RecurringPlan(db, Ledger).remove(itemOf(db, 20000)); },
        "固定支出 刪除 管銷　　－薪資 20,000（3 筆）", "復原將加回 3 筆固定支出，確定要復原嗎？" },
    { "category screen closed with 確定",
        [](Database &db) {
            CategorySettings settings(db, Ledger);
            // Confirmed with finish(false, mark), the screen's add, remove and move become one
            // step; finish(true) in a later test puts everything back instead.
            const qint64 mark = settings.takeBackup();
            settings.add("0", 1, QStringLiteral("寵物"));
            settings.remove("0", 1, QStringLiteral("交通"));
            settings.move("0", 1, 0, false);
            settings.finish(false, mark);
        },
        "分類設定（新增 1、移除 1、移動 2）", "" },
    { "new category from the day screen",
        [](Database &db) {
            CategorySettings(db, Ledger).addAsStep("0", 2, QStringLiteral("冷凍品"), "進貨");
        },
        "新增分類 進貨　　－冷凍品", "" },
};

// Makes gtest print a case by its name in failure messages.
[[maybe_unused]] void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

class EveryStep : public ::testing::TestWithParam<StepCase>
{
};

// Runs the database-wide consistency checks and prints every violation on failure.
void expectSound(Database &db)
{
    const QStringList violations = checkInvariants(db);
    EXPECT_TRUE(violations.isEmpty()) << describeViolations(violations);
}
} // namespace

TEST_P(EveryStep, UndoesAndRedoesRowForRowAlsoAfterReopening)
{
    const StepCase &c = GetParam();
    TestProgram t;
    seed(t);
    Database &db = t.db();
    const QStringList before = dumpTables(db);

    c.action(db);
    const QStringList after = dumpTables(db);
    // The step must change some table, or the undo and redo comparisons below would prove nothing.
    ASSERT_NE(after, before);
    History history(db, Ledger);
    ASSERT_TRUE(history.nextUndo());
    EXPECT_EQ(history.nextUndo()->text, QString::fromUtf8(c.text));
    EXPECT_EQ(history.nextUndo()->undoQuestion, QString::fromUtf8(c.undoQuestion));
    EXPECT_FALSE(history.nextRedo());

    history.undo();
    // Undo must restore every table exactly, row for row, and redo must bring back the dump taken
    // after the change.
    EXPECT_EQ(dumpTables(db), before);
    expectSound(db);
    EXPECT_FALSE(history.nextUndo());
    ASSERT_TRUE(history.nextRedo());
    history.redo();
    EXPECT_EQ(dumpTables(db), after);
    expectSound(db);

    // Kept in the file: a new connection undoes and redoes the same way.
    history.undo();
    // Closed after the undo, so the new connection starts with one step to redo.
    db.close();
    Database reopened(db.filePath());
    History again(reopened, Ledger);
    ASSERT_TRUE(again.nextRedo());
    EXPECT_EQ(again.nextRedo()->text, QString::fromUtf8(c.text));
    again.redo();
    EXPECT_EQ(dumpTables(reopened), after);
    again.undo();
    EXPECT_EQ(dumpTables(reopened), before);
    // The other ledger has no history of its own from this.
    EXPECT_TRUE(History(reopened, Other).steps().isEmpty());
}

// Instances are named by index, since the case names hold spaces and non-ASCII text that gtest
// does not accept in test names.
INSTANTIATE_TEST_SUITE_P(History, EveryStep, ::testing::ValuesIn(stepCases),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::to_string(info.index); });

TEST(History, AConflictIsRefusedWithNothingApplied)
{
    TestProgram t;
    seed(t);
    Database &db = t.db();
    RecurringPlan(db, Ledger).post(rent());
    // A row changed behind the history's back (another program, an older version).
    db.exec("UPDATE 單日記帳本 SET 金額 = 1 WHERE 使用者 = ? AND 日期 = '2012-02-05'", { Ledger });
    const QStringList before = dumpTables(db);
    History history(db, Ledger);
    try {
        // The Feb 5 rent row no longer matches what the step recorded, so undo throws
        // HistoryConflict before touching any table.
        history.undo();
        FAIL() << "undo went ahead";
    } catch (const HistoryConflict &e) {
        EXPECT_EQ(e.message(),
            "無法復原「固定支出 輸入 管銷　　－租金 12,000（3 "
            "筆）」：這一步之後，相關的資料已經變更過。"
            "沒有做任何變更。");
    }
    // Tables are unchanged and the step stays undoable, with nothing to redo.
    EXPECT_EQ(dumpTables(db), before);
    ASSERT_TRUE(history.nextUndo());
    EXPECT_FALSE(history.nextRedo());
}

TEST(History, ANewChangeAfterAnUndoDropsWhatCouldHaveBeenRedone)
{
    TestProgram t;
    seed(t);
    Database &db = t.db();
    DayBook(db, Ledger).save(Day, withNewEntry(db, Day, 1, QStringLiteral("餐飲"), 120));
    RecurringPlan(db, Ledger).post(rent());
    History history(db, Ledger);
    // Undoing the rent post makes it redoable. The new save right after drops it, so only the two
    // day steps remain, newest first.
    history.undo();
    DayBook(db, Ledger).save(Day, withNewEntry(db, Day, 1, QStringLiteral("交通"), 30));
    QStringList texts;
    for (const HistoryStep &step : history.steps())
        texts << step.text;
    EXPECT_EQ(texts,
        QStringList({ "2012/3/15 記帳 個人花費－交通 30", "2012/3/15 記帳 個人花費－餐飲 120" }));
    EXPECT_FALSE(history.nextRedo());

    // Undoing back to a chosen step undoes it and every later one.
    history.undoThrough(history.steps().last().id);
    EXPECT_FALSE(history.nextUndo());
    EXPECT_EQ(DayBook(db, Ledger).load(Day).size(), 2);
}

TEST(History, ADaySaveThatChangesNothingWritesNothing)
{
    TestProgram t;
    seed(t);
    Database &db = t.db();
    DayBook(db, Ledger).save(Day, withNewEntry(db, Day, 1, QStringLiteral("餐飲"), 120));
    const QStringList before = dumpTables(db);
    // Loading the day and saving it unchanged must issue no writes at all and add no step.
    const qint64 changes = db.changeCount();
    DayBook(db, Ledger).save(Day, DayBook(db, Ledger).load(Day));
    EXPECT_EQ(dumpTables(db), before);
    EXPECT_EQ(db.changeCount(), changes);
    EXPECT_EQ(History(db, Ledger).steps().size(), 1);
}

TEST(History, ClosingTheCategoryScreenWithoutConfirmingPutsBackEveryRowWithItsNumber)
{
    TestProgram t;
    seed(t);
    Database &db = t.db();
    const QStringList before = dumpTables(db);
    CategorySettings settings(db, Ledger);
    const qint64 mark = settings.takeBackup();
    settings.add("0", 1, QStringLiteral("寵物"));
    settings.remove("0", 1, QStringLiteral("交通"));
    settings.move("0", 1, 0, false);
    // finish(true, mark) puts every row back from the backup taken at mark and records no step.
    settings.finish(true, mark);
    EXPECT_EQ(dumpTables(db), before);
    EXPECT_TRUE(History(db, Ledger).steps().isEmpty());
}

TEST(History, KeepsAtMost500StepsAnd20MegabytesTheOldestGoingFirst)
{
    TestProgram t;
    t.loginAs(Ledger);
    Database &db = t.db();
    Transaction tx(db); // one write to the disk, not 503
    // Stores three more than the limit. The first three stored go, so the oldest kept is "4", and
    // the newest, listed first, is MaxSteps + 3.
    for (int i = 1; i <= History::MaxSteps + 3; ++i)
        History::store(db, Ledger, QByteArray(10, 'x'), { QString::number(i), {} });
    tx.commit();
    QList<HistoryStep> steps = History(db, Ledger).steps();
    ASSERT_EQ(steps.size(), History::MaxSteps);
    EXPECT_EQ(steps.first().text, QString::number(History::MaxSteps + 3));
    EXPECT_EQ(steps.last().text, "4");

    // Three 8 MiB steps for Other total 24 MiB, so "a" goes and two remain. Ledger's MaxSteps
    // steps are untouched, showing that the limits apply per ledger.
    const QByteArray big(8 * 1024 * 1024, 'x');
    for (const char *text : { "a", "b", "c" })
        History::store(db, Other, big, { text, {} });
    steps = History(db, Other).steps();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.first().text, "c");
    // The newest step stays even when it alone is larger than the limit.
    History::store(db, Other, QByteArray(History::MaxBytes + 1, 'x'), { "d", {} });
    ASSERT_EQ(History(db, Other).steps().size(), 1);
    EXPECT_EQ(History(db, Ledger).steps().size(), History::MaxSteps);
}

TEST(History, ARestoreAndADeletedLedgerLeaveNoHistoryOfThatLedger)
{
    TestProgram t;
    seed(t);
    Database &db = t.db();
    DayBook(db, Ledger).save(Day, withNewEntry(db, Day, 1, QStringLiteral("餐飲"), 120));
    const QString backup = t.dir() + QStringLiteral("/before.BAK");
    Backup(db, t.dir()).backupTo(backup);
    RecurringPlan(db, Ledger).post(rent());
    CategorySettings(db, Other).addAsStep("0", 2, QStringLiteral("冷凍品"), "進貨");

    // Restoring Ledger from the backup drops its history, including the step the backup holds,
    // while Other's category step stays.
    Backup(db, t.dir()).restoreLedger(backup, Ledger);
    EXPECT_TRUE(History(db, Ledger).steps().isEmpty());
    EXPECT_EQ(History(db, Other).steps().size(), 1);
    // The backup itself carries the history as it was.
    Database copy(backup);
    EXPECT_EQ(History(copy, Ledger).steps().size(), 1);

    // Deleting a ledger's rows deletes its history as well.
    LedgerAdmin(db, t->directory()).deleteLedgerRows(Other);
    EXPECT_TRUE(History(db, Other).steps().isEmpty());
}
