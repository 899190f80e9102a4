/*
 * Sends hostile texts through the storage and lookup paths and checks that each comes back
 * unchanged. The first test gives every text its own ledger, copied from the template. It adds
 * entries, posts and edits a recurring plan and adds a category, then checks that a bystander
 * ledger is untouched and that the data is sound. The second test adds each text as a ledger name
 * to a fresh UserInfo. Names Big5 cannot encode must be refused, and the others must be found and
 * pass the password check.
 */
#include "HostileText.h"
#include "ledgers/Big5.h"
#include "ledgers/LedgerDirectory.h"
#include "recurring/RecurringPlan.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "support/Invariants.h"
#include "support/TestProgram.h"

#include <gtest/gtest.h>

namespace {
const QDate Day(2012, 3, 5);
} // namespace

// Entry names, notes, category names and ledger names go in and come back unchanged.
TEST(HostileText, StoredAndReadBackUnchangedInTheData)
{
    TestProgram t;
    Database &db = t.db();
    t.copyTemplate("旁人");
    // This bystander ledger has one entry. At the end its note and its category count must be
    // unchanged, which shows that no hostile text leaked into another ledger's rows.
    t.addEntry("旁人", Day, false, 1, "餐飲", 70, "不相干");
    QStringList texts = hostileTexts();
    texts << longNote();
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QString ledger = "帳" + text;
        t.copyTemplate(ledger);
        t.addEntry(ledger, Day, false, 1, text, 12, text);
        t.addEntry(ledger, Day, true, 2, "投資", 34, text);
        // In the expected order, the entry added with false comes before the one added with true.
        EXPECT_EQ(column(db,
                      "SELECT 帳目名稱 || '|' || 說明 FROM 單日記帳本 WHERE 使用者 = ? "
                      "ORDER BY 帳目類型",
                      { ledger }),
            QStringList({ text + "|" + text, "投資|" + text }));
        // The 34 comes from the entry added with true and the 12 from the one added with false, in
        // income/expense order.
        EXPECT_EQ(column(db, "SELECT 收入小計 || '/' || 支出小計 FROM 記帳本 WHERE 使用者 = ?",
                      { ledger }),
            QStringList { "34/12" });

        RecurringPosting posting;
        posting.income = false;
        posting.mainNumber = 3;
        posting.entryName = text;
        posting.amountText = "9";
        posting.note = text;
        // For this window, the change and the remove below are each expected to report 3 rows.
        posting.start = QDate(2013, 1, 10);
        posting.end = QDate(2013, 3, 10);
        RecurringPlan plan(db, ledger);
        plan.post(posting);
        const QList<RecurringItem> items = plan.items();
        ASSERT_EQ(items.size(), 1);
        // The entry name box drops surrounding blanks, as every name field does.
        EXPECT_EQ(items.first().entryName, text.trimmed());
        EXPECT_EQ(items.first().note, text);
        // Appending a quote to the note checks that an edit keeps the text whole, not just an
        // insert.
        EXPECT_EQ(plan.change(items.first(), "10", text + "'"), 3);
        EXPECT_EQ(plan.remove(plan.items().first()), 3);

        db.exec("INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者) VALUES "
                "('0', '1', ?, 110, ?)",
            { text, ledger });
        // The expected results put the new name last in main category 1 and give this ledger six
        // names under type '0'.
        EXPECT_EQ(GetCategoryNameList(db, ledger, "0", 1).last(), text);
        EXPECT_EQ(GetCategoryNameList(db, ledger, "0").size(), 6);
    }
    EXPECT_EQ(
        column(db, "SELECT 說明 FROM 單日記帳本 WHERE 使用者 = '旁人'"), QStringList { "不相干" });
    // The bystander still lists 9 names in main category 1, so categories inserted for the other
    // ledgers did not reach its list.
    EXPECT_EQ(GetCategoryNameList(db, "旁人", "0", 1).size(), 9);
    expectDataSound(db);
}

// The ledger list file stores what Big5 can hold and refuses the rest with a message.
TEST(HostileText, LedgerNamesInTheLedgerList)
{
    TempDataDir dir;
    LedgerDirectory directory(dir.file("UserInfo"));
    QStringList stored;
    for (const QString &text : hostileTexts()) {
        SCOPED_TRACE(text.toStdString());
        const QString name = "帳" + text;
        // toBig5 gives nothing for a name Big5 cannot encode, such as the emoji text. Adding that
        // name must throw a LedgerError whose message contains 無法, and the final list shows that
        // nothing was stored.
        if (!toBig5(name)) {
            try {
                directory.AddLedger(name, text);
                ADD_FAILURE() << "a name Big5 cannot hold was stored";
            } catch (const LedgerError &e) {
                EXPECT_TRUE(e.message().contains("無法")) << e.message().toStdString();
            }
            continue;
        }
        // The text also serves as the password, so quotes and backslashes are tested in that field
        // too. The same text with an added 'x' must not match.
        ASSERT_EQ(directory.AddLedger(name, text), AddLedgerResult::Added);
        stored << name;
        EXPECT_TRUE(directory.FindLedger(name).found);
        EXPECT_TRUE(directory.CheckLedgerPassword(name, text).matches);
        EXPECT_FALSE(directory.CheckLedgerPassword(name, text + "x").matches);
    }
    // The names are expected in the order they were added, with the refused ones absent.
    EXPECT_EQ(directory.ListLedgerNames(), stored);
    // The first hostile name was stored above, so adding it again with a different password is
    // still a duplicate.
    EXPECT_EQ(directory.AddLedger("帳" + hostileTexts().first(), ""), AddLedgerResult::Duplicate);
}
