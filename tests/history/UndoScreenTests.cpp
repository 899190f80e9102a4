/*
 * Tests the undo and redo controls of the day screen, the calendar and the undo list window by
 * pressing keys, triggering actions and clicking buttons, and checks both the stored rows and what
 * each screen shows. Each test first writes entries through DayBook, RecurringPlan or History
 * straight to the test database, then opens a screen from the TestProgram fixture. Confirmation
 * answers are queued beforehand in t.prompts(), which also records each question and warning so
 * the test can compare them afterwards.
 */
#include "calendar/CalendarWidgets.h"
#include "calendar/RM_Main_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "dayentry/DayBook.h"
#include "history/History.h"
#include "history/UndoCommands.h"
#include "history/UndoListWindow.h"
#include "recurring/RecurringPlan.h"
#include "store/LedgerOps.h"
#include "support/TestProgram.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
const QString Ledger = QStringLiteral("王小明");
const QDate Day(2012, 3, 12);

struct UndoScreen : ::testing::Test
{
    // Logs into March 2012, the month that holds Day, so the calendar and day screens opened later
    // show the rows that recordLunch writes.
    UndoScreen() { t.loginAs(Ledger, 2012, 3); }

    TCashRecord_Form *day() { return t->CashRecord_Form; }

    // Loads every row already stored for Day, appends one expense and saves the whole list back,
    // so earlier lunches are kept. nextSerial gives each call its own serial. Each save is one
    // undoable step, and its label ends with the amount, e.g. 120 gives a label ending in "120".
    void recordLunch(qint64 amount)
    {
        DayBook book(t.db(), Ledger);
        QList<DayEntry> rows = book.load(Day);
        DayEntry entry;
        entry.income = false;
        entry.mainNumber = 1;
        entry.mainName = QStringLiteral("個人花費");
        entry.name = QStringLiteral("餐飲");
        entry.amount = amount;
        entry.serial = book.nextSerial(Day, false);
        rows << entry;
        book.save(Day, rows);
    }

    // The day screen of Day, shown and active so that its shortcuts reach it.
    void openDay()
    {
        // The calendar is hidden before the day screen opens so the day screen can become the
        // active window; the wait below fails if it does not.
        t->RM_Main_Form->hide();
        day()->openFromCalendar(Day);
        QApplication::setActiveWindow(day());
        // An ASSERT in a void helper returns only from openDay, so the calling test goes on after
        // a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(day()));
    }

    // Reads the count straight from the table, so undo is checked in the stored data and not only
    // in the list view.
    qint64 storedEntries()
    {
        return t.db()
            .scalar("SELECT COUNT(*) FROM 單日記帳本 WHERE 使用者 = ? AND 日期 = ?",
                { Ledger, dbDate(Day) })
            .toLongLong();
    }

    TestProgram t;
};
} // namespace

TEST_F(UndoScreen, CtrlZAndCtrlYOnTheDayScreenUndoAndRedoTheNamedStep)
{
    recordLunch(120);
    openDay();
    // The undo action's text is "復原：" followed by the step's label, and its tooltip must repeat
    // it; redo starts disabled because nothing has been undone yet.
    QAction *undo = day()->Undo->undoAction();
    EXPECT_EQ(undo->text(), QStringLiteral("復原：2012/3/12 記帳 個人花費－餐飲 120"));
    EXPECT_EQ(undo->toolTip(), undo->text());
    EXPECT_FALSE(day()->Undo->redoAction()->isEnabled());

    // Ctrl+Z must remove the row from both the table and ListView2, report in the status bar,
    // disable undo and move the same label to the redo action.
    QTest::keyClick(day(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(storedEntries(), 0);
    EXPECT_EQ(day()->ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(day()->StatusBar1->currentMessage(),
        QStringLiteral("已復原：2012/3/12 記帳 個人花費－餐飲 120"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(day()->Undo->redoAction()->text(),
        QStringLiteral("重做：2012/3/12 記帳 個人花費－餐飲 120"));

    QTest::keyClick(day(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(storedEntries(), 1);
    EXPECT_EQ(day()->ListView2->topLevelItemCount(), 1);
    // After the redo, Ctrl+Z undoes again, and Ctrl+Shift+Z must act as a second redo shortcut: a
    // count of 1 shows the step came back.
    QTest::keyClick(day(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(day(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(storedEntries(), 1);
}

TEST_F(UndoScreen, CtrlZInANoteFieldUndoesTheTypingFirst)
{
    recordLunch(120);
    openDay();
    // Page 1 holds the note field Edit4, which must be visible before it can take focus and keys.
    day()->PageControl1->setCurrentIndex(1);
    QLineEdit *note = day()->Edit4;
    note->setFocus();
    QTest::keyClicks(note, "abc");
    // The line edit handles this first Ctrl+Z itself: the three typed characters go in one step
    // and the stored row stays.
    QTest::keyClick(note, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(note->text(), QString());
    EXPECT_EQ(storedEntries(), 1);
    // Nothing typed is left to undo: the key goes to the books.
    QTest::keyClick(note, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(storedEntries(), 0);
}

TEST_F(UndoScreen, TheCalendarAsksBeforeUndoingAStepOfManyDaysAndShowsTheResult)
{
    // A monthly expense from 5 January to 31 December 2012 posts 12 rows as one step, so undoing
    // it deletes rows across many days.
    RecurringPosting rent;
    rent.income = false;
    rent.mainNumber = 3;
    rent.entryName = QStringLiteral("租金");
    rent.amountText = QStringLiteral("500");
    rent.start = QDate(2012, 1, 5);
    rent.end = QDate(2012, 12, 31);
    RecurringPlan(t.db(), Ledger).post(rent);
    TRM_Main_Form *calendar = t->RM_Main_Form;
    calendar->FormActivate();
    // Cell 8 is read as the March 5 cell. The lambda reads it again after each trigger, so each
    // check sees the refreshed text.
    const auto march5 = [&] { return calendar->RichEdits[8]->text(); };
    ASSERT_TRUE(march5().contains(QStringLiteral("-500")));

    // The queued false declines the confirmation, so the undo must change nothing and the question
    // must name the 12 rows.
    t.prompts().confirmAnswers = { false };
    calendar->Undo->undoAction()->trigger();
    EXPECT_EQ(t.prompts().questions, QStringList({ "復原將刪除 12 筆固定支出，確定要復原嗎？" }));
    EXPECT_TRUE(march5().contains(QStringLiteral("-500")));

    t.prompts().confirmAnswers = { true };
    calendar->Undo->undoAction()->trigger();
    EXPECT_FALSE(march5().contains(QStringLiteral("-500")));
    // This count has no ledger filter, so no row is left for any ledger.
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM 單日記帳本").toInt(), 0);
    // After the confirmed undo, redo becomes available.
    EXPECT_TRUE(calendar->Undo->redoAction()->isEnabled());
}

TEST_F(UndoScreen, AConflictIsToldInTheProgramsWordsAndChangesNothing)
{
    recordLunch(120);
    // Changing the stored amount to 7 outside History makes the stored row differ from what the
    // step recorded.
    t.db().exec("UPDATE 單日記帳本 SET 金額 = 7 WHERE 使用者 = ?", { Ledger });
    openDay();
    // Ctrl+Z must then raise exactly one warning naming the step by its label, keep the row and
    // leave undo enabled.
    QTest::keyClick(day(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(t.prompts().warnings.size(), 1);
    EXPECT_TRUE(t.prompts().warnings.first().startsWith(
        QStringLiteral("無法復原「2012/3/12 記帳 個人花費－餐飲 120」")));
    EXPECT_EQ(storedEntries(), 1);
    EXPECT_TRUE(day()->Undo->undoAction()->isEnabled());
}

TEST_F(UndoScreen, TheListUndoesBackToTheChosenStep)
{
    recordLunch(120);
    recordLunch(80);
    recordLunch(60);
    // Undoing the newest step (60) outside the screen leaves it in the history as redoable, so the
    // list shows it first and marks it as undone.
    History(t.db(), Ledger).undo(); // the 60 can be redone: listed, not choosable
    TRM_Main_Form *calendar = t->RM_Main_Form;
    calendar->FormActivate();
    calendar->Undo->listAction()->trigger();
    UndoListWindow *list = calendar->Undo->listWindow();
    ASSERT_NE(list, nullptr);
    // Three steps, listed newest first: index 0 is 60 and index 2 is 120.
    ASSERT_EQ(list->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(list->ListView1->topLevelItem(0)->text(1),
        QStringLiteral("2012/3/12 記帳 個人花費－餐飲 60（已復原）"));
    list->ListView1->setCurrentItem(list->ListView1->topLevelItem(0));
    // Choosing a step that is already undone disables the undo button.
    EXPECT_FALSE(list->Button1->isEnabled());

    // Choosing the oldest step (120) undoes 80 and then 120; 60 is already undone, so the question
    // counts 2 steps.
    list->ListView1->setCurrentItem(list->ListView1->topLevelItem(2));
    t.prompts().confirmAnswers = { true };
    list->Button1Click();
    EXPECT_EQ(t.prompts().questions.last(),
        QStringLiteral(
            "將復原 2 個步驟（到「2012/3/12 記帳 個人花費－餐飲 120」為止），確定要復原嗎？"));
    EXPECT_EQ(storedEntries(), 0);
    // The list keeps all three steps after the undo. Redo now names 120, the oldest undone step,
    // as the next one to redo.
    EXPECT_EQ(list->ListView1->topLevelItemCount(), 3);
    EXPECT_EQ(calendar->Undo->redoAction()->text(),
        QStringLiteral("重做：2012/3/12 記帳 個人花費－餐飲 120"));
}
