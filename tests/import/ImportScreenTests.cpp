/*
 * Drives the import screen TImport_Form and the calendar's import command through a TestProgram
 * whose prompts() queues answers to dialogs and records what was shown. The fixture logs into the
 * ledger 小店 and writes each test file to statement.csv in its data directory. An unknown layout
 * first shows the mapping page (0), then the preview table (1); importing writes daily income and
 * spending totals to the 記帳本 table, which totals() reads back.
 */
#include "calendar/RM_Main_Unit.h"
#include "import/Import_Unit.h"
#include "store/Database.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Ledger = QStringLiteral("小店");

struct ImportScreenTest : ::testing::Test
{
    ImportScreenTest() { t.loginAs(Ledger, 2025, 3); }
    // Truncates, so each call replaces the previous file at the same path, and returns that path.
    QString write(const QByteArray &bytes)
    {
        QFile f(t.dir() + QStringLiteral("/statement.csv"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    QStringList totals()
    {
        return column(t.db(),
            QStringLiteral(
                "SELECT 日期 || ' ' || 收入小計 || ' ' || 支出小計 FROM 記帳本 WHERE 使用者 = ? "
                "ORDER BY 日期"),
            { Ledger });
    }
    TestProgram t;
};

const QByteArray Unknown = "Txn,Memo,Value\n"
                           "20250301,Coffee,-120\n"
                           "20250302,Refund,50\n"
                           "20250303,Card payment,-5000\n";

TEST_F(ImportScreenTest, AnUnknownStatementIsMappedOnceThenPreviewedAndImported)
{
    TImport_Form form(t.program());
    form.show();
    // chooseFile takes the path queued here instead of waiting on a dialog.
    t.prompts().openPaths.push_back(write(Unknown));
    ASSERT_TRUE(form.chooseFile());
    EXPECT_EQ(form.Pages->currentIndex(), 0);
    form.cbbDate->setCurrentIndex(1);
    form.cbbDescription->setCurrentIndex(2);
    form.cbbAmount->setCurrentIndex(3);
    // Bank means a negative amount is spending, so -120 and -5000 are spending and 50 is income.
    form.rbBank->setChecked(true);
    QTest::mouseClick(form.btnNext, Qt::LeftButton);
    ASSERT_EQ(form.Pages->currentIndex(), 1);
    ASSERT_EQ(form.tblRows->rowCount(), 3);
    EXPECT_EQ(form.tblRows->item(0, 5)->text(), QStringLiteral("個人花費－餐飲"));
    // Not spending: the card payment is unticked, and remembered for next time.
    form.tblRows->item(2, 0)->setCheckState(Qt::Unchecked);
    // Only ticked rows are imported, so the message counts 2 and the totals hold no line for
    // 03-03.
    QTest::mouseClick(form.btnImport, Qt::LeftButton);
    ASSERT_TRUE(t.prompts().errors.isEmpty()) << t.prompts().errors.join("\n").toStdString();
    EXPECT_EQ(t.prompts().warnings.last(),
        QStringLiteral("已匯入 2 筆（收入 1 筆 50，支出 1 筆 120），略過已匯入 0 筆、作廢 0 筆"));
    EXPECT_EQ(totals(), QStringList({ "2025-03-01 0 120", "2025-03-02 50 0" }));

    // The next statement of this bank asks nothing and knows what was imported.
    TImport_Form next(t.program());
    // The mapping was kept for this header, so loading goes straight to the preview; column 1
    // shows each row's state: imported before, unticked before, or the new 03-04 line.
    ASSERT_TRUE(next.loadFile(write(Unknown + "20250304,Coffee,-130\n")));
    EXPECT_EQ(next.Pages->currentIndex(), 1);
    QStringList states;
    for (int r = 0; r < next.tblRows->rowCount(); ++r)
        states << next.tblRows->item(r, 1)->text();
    EXPECT_EQ(states, QStringList({ "已匯入過", "已匯入過", "先前選擇不記帳", "新" }));
}

TEST(ImportCommandInCalendar, IsTheLastToolAndAsksForAFileOnceALedgerIsOpen)
{
    TestProgram t;
    auto *calendar = t->RM_Main_Form;
    QAction *action = calendar->ImportAction;
    EXPECT_EQ(calendar->toolsMenu()->actions().last(), action);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    // Disabled until a ledger is logged in and the calendar form is activated.
    EXPECT_FALSE(action->isEnabled());
    t.loginAs(QStringLiteral("小店"));
    calendar->FormActivate();
    EXPECT_TRUE(action->isEnabled());
    action->trigger(); // cancelled in the file dialog: nothing else happens
    ASSERT_EQ(t.prompts().openRequests.size(), 1);
    EXPECT_TRUE(t.prompts().openRequests[0].startsWith(QStringLiteral("選擇要匯入的檔案")));
}

TEST_F(ImportScreenTest, UnreadableLinesAreNamedAndTheUserMayStop)
{
    TImport_Form form(t.program());
    // The queued false answers the question listing the unreadable lines, so loading stops and
    // nothing is written.
    t.prompts().confirmAnswers.push_back(false);
    EXPECT_FALSE(form.loadFile(write("交易日期,摘要,支出,存入\n"
                                     "2025/03/01,咖啡,80,\n"
                                     "2025/03/40,午餐,120,\n")));
    ASSERT_EQ(t.prompts().yesNoQuestions.size(), 1);
    EXPECT_TRUE(t.prompts().yesNoQuestions[0].contains(
        QStringLiteral("第 3 行：日期「2025/03/40」看不懂")));
    EXPECT_TRUE(totals().isEmpty());

    // An empty file is refused with a warning rather than a question.
    EXPECT_FALSE(form.loadFile(write("")));
    EXPECT_TRUE(t.prompts().warnings.last().contains(QStringLiteral("檔案是空的")));
}

} // namespace
