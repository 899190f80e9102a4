/*
 * Drives the day-entry form through its widgets as a user would, and checks both the screen and
 * what reaches the database. The DayScreen fixture logs in to Ledger, open() sets up the calendar
 * and opens a date, and helpers find children by object name, fill the income or expense page and
 * read list rows as pipe-joined captions. Stored rows and day totals are read back as strings
 * through storedEntries and storedTotal. SQL failures are injected with a statement hook. Dialogs
 * are scripted through t.prompts(), so a test queues its confirmation answers before the action
 * that asks.
 */
#include "DayEntryTestSupport.h"
#include "calendar/RM_Main_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "store/LedgerOps.h"
#include "ui/AmountEditFilter.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace dayentrytest;

namespace {

// The day screen opened from the calendar for a day of the logged-in ledger.
struct DayScreen : ::testing::Test
{
    // Every test starts logged in to Ledger, so open() never needs a login step of its own.
    DayScreen() { t.loginAs(Ledger, 2012, 3); }

    void open(int year, int month, int day)
    {
        // The calendar's year spinner and month label are set as browsing would leave them, and
        // the calendar is hidden before the form opens. Later tests check that navigation rewrites
        // these two widgets and that closing the form shows the calendar again.
        t->RM_Main_Form->Year_Label->setValue(year);
        t->RM_Main_Form->M_Label->setText(QStringLiteral("%1月").arg(month));
        t->RM_Main_Form->hide();
        form()->openFromCalendar(QDate(year, month, day));
    }
    TCashRecord_Form *form() { return t->CashRecord_Form; }
    template<typename T> T *get(const char *name)
    {
        // Looks up a child of the form by object name. A missing widget is reported as a failure
        // naming it, but the null is still returned to the caller.
        T *w = form()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox *combo(const char *name) { return get<QComboBox>(name); }
    QLineEdit *edit(const char *name) { return get<QLineEdit>(name); }
    QPushButton *button(const char *name) { return get<QPushButton>(name); }
    QTreeWidget *list(const char *name) { return get<QTreeWidget>(name); }
    QString text(const char *name) { return get<QLabel>(name)->text(); }

    // Picks a main category and a subcategory (by text) and records an amount and note.
    void recordIncome(int main, const QString &sub, const QString &amount, const QString &note = {})
    {
        // Page 0 holds the income fields. The main category is chosen by index, and the
        // subcategory is typed only when one is given, because some main categories fill it in
        // themselves.
        get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        combo("in_main_item")->setCurrentIndex(main);
        if (!sub.isEmpty())
            combo("ComboBox1")->setEditText(sub);
        // Typed key by key rather than set, so the amount goes through the field's key filter as a
        // user's typing would.
        QTest::keyClicks(edit("Edit1"), amount);
        edit("Edit2")->setText(note);
        // An ASSERT here only leaves the helper, so a refused combination shows up as this failure
        // instead of a silent click on a disabled button.
        ASSERT_TRUE(button("Button4")->isEnabled());
        button("Button4")->click();
    }
    void recordExpense(
        int main, const QString &sub, const QString &amount, const QString &note = {})
    {
        // Same steps as recordIncome, on page 1 (the expense page) with its own picker, fields and
        // record button.
        get<QTabWidget>("PageControl1")->setCurrentIndex(1);
        combo("out_main_item")->setCurrentIndex(main);
        if (!sub.isEmpty())
            combo("ComboBox2")->setEditText(sub);
        QTest::keyClicks(edit("Edit3"), amount);
        edit("Edit4")->setText(note);
        ASSERT_TRUE(button("Button5")->isEnabled());
        button("Button5")->click();
    }
    // Each top-level row becomes its three columns joined by '|', for example "投資|1,234,567|股利"
    // for category caption, formatted amount and note.
    QStringList captions(const char *listName)
    {
        QStringList rows;
        QTreeWidget *l = list(listName);
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            rows << l->topLevelItem(i)->text(0) + QLatin1Char('|') + l->topLevelItem(i)->text(1)
                    + QLatin1Char('|') + l->topLevelItem(i)->text(2);
        return rows;
    }
    void selectRow(const char *listName, int row)
    {
        QTreeWidget *l = list(listName);
        // Makes the row current, which is the row N1Click, N2Click and ListView1DblClick act on in
        // the tests below.
        l->setCurrentItem(l->topLevelItem(row));
    }

    // The program under test: t-> reaches its forms and settings, while t. reaches test helpers
    // such as db(), prompts() and addEntry().
    TestProgram t;
    // The date that open(2012, 3, 12) shows; the storedEntries and storedTotal checks read this
    // day.
    const QDate Day { 2012, 3, 12 };
};

// Pins the state right after opening: the day in two caption formats, the month in the title, the
// sizes of both main-category lists, empty totals, N1 and N2 hidden, a disabled record button, the
// income page in front and the default-page box hidden there.
TEST_F(DayScreen, OpensOnTheClickedDayWithEmptyListsAndNoBalance)
{
    open(2012, 3, 12);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(get<QLabel>("D_Label")->text(), QStringLiteral("12日(一)"));
    EXPECT_EQ(text("D_Text_Label"), QStringLiteral("3/12(一)"));
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("3月單日帳"));
    EXPECT_EQ(combo("in_main_item")->currentText(), QStringLiteral("商品銷售"));
    EXPECT_EQ(combo("in_main_item")->count(), 4);
    EXPECT_EQ(combo("out_main_item")->count(), 6);
    EXPECT_EQ(combo("ComboBox1")->currentText(), QStringLiteral("請選擇"));
    EXPECT_EQ(text("CashIn"), QStringLiteral("合計："));
    EXPECT_EQ(text("CashOut"), QStringLiteral("合計："));
    EXPECT_EQ(text("CashSun"), QString());
    EXPECT_FALSE(form()->N1->isVisible());
    EXPECT_FALSE(form()->N2->isVisible());
    EXPECT_FALSE(button("Button4")->isEnabled());
    EXPECT_EQ(get<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_FALSE(get<QCheckBox>("chk1")->isVisible());
}

TEST_F(DayScreen, SalesNeedASubcategoryOtherIncomeRecordsUnderItsOwnName)
{
    open(2012, 3, 12);
    // Main index 0, selected at opening, leaves Button4 disabled until a subcategory is picked,
    // even with an amount typed.
    QTest::keyClicks(edit("Edit1"), "500");
    EXPECT_FALSE(button("Button4")->isEnabled()) << "商品銷售 without a subcategory";
    combo("ComboBox1")->setCurrentIndex(1);
    EXPECT_TRUE(button("Button4")->isEnabled());
    button("Button4")->click();

    // Index 1 copies its own name into ComboBox1 and hides it, so Edit1 and the list move up to
    // pinned positions and the entry needs no subcategory.
    combo("in_main_item")->setCurrentIndex(1);
    EXPECT_EQ(combo("ComboBox1")->currentText(), QStringLiteral("投資"));
    EXPECT_FALSE(combo("ComboBox1")->isVisible()) << "fields move up over the picker";
    EXPECT_EQ(edit("Edit1")->geometry().top(), 8);
    EXPECT_EQ(list("ListView1")->geometry().top(), 34);
    EXPECT_EQ(list("ListView1")->geometry().height(), 255);
    QTest::keyClicks(edit("Edit1"), "1234567");
    edit("Edit2")->setText(QStringLiteral("股利"));
    button("Button4")->click();

    // Stored rows read kind (1 income, 0 expense)|main number|name|amount|note|marker|serial. The
    // serial is the date followed by a two-digit count.
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList({ QStringLiteral("1|1|網路銷售|500|||2012031201"),
            QStringLiteral("1|2|投資|1234567|股利||2012031202") }));
    // The day total is income/expense: 500 + 1,234,567 gives 1235067, and with no expense the
    // second figure is 0.
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("1235067/0"));
    EXPECT_EQ(captions("ListView1"),
        QStringList(
            { QStringLiteral("商品銷售－網路銷售|500|"), QStringLiteral("投資|1,234,567|股利") }));
    EXPECT_EQ(text("CashIn"), QStringLiteral("合計: 1,235,067"));
    EXPECT_EQ(text("CashOut"), QStringLiteral("合計: -0"));
    // CashSun shows income minus expense, here 1,235,067 - 0, drawn blue. The zero and negative
    // results later in this file are drawn red.
    EXPECT_EQ(text("CashSun"), QStringLiteral("1,235,067"));
    EXPECT_EQ(get<QLabel>("CashSun")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // A successful record clears the amount for the next entry.
    EXPECT_TRUE(edit("Edit1")->text().isEmpty());
}

TEST_F(DayScreen, ExpensePickersLayoutAndLabels)
{
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // The default-page box, hidden while the income page was in front, shows on the expense page.
    EXPECT_TRUE(get<QCheckBox>("chk1")->isVisible());
    combo("out_main_item")->setCurrentIndex(1);
    // Main index 1 labels the picker 品名 and keeps it, which pushes Edit3 and ListView2 down to the
    // pinned positions.
    EXPECT_EQ(text("Label4"), QStringLiteral("品名"));
    EXPECT_EQ(combo("ComboBox2")->currentText(), QStringLiteral("請選擇"));
    EXPECT_EQ(edit("Edit3")->geometry().top(), 36);
    EXPECT_EQ(list("ListView2")->geometry().top(), 64);
    EXPECT_EQ(list("ListView2")->geometry().height(), 225);
    // While the subcategory reads 請選擇 no amount can be entered.
    QTest::keyClicks(edit("Edit3"), "80");
    EXPECT_TRUE(edit("Edit3")->text().isEmpty());
    // Index 2 only relabels. Index 3 hides the picker, moves Edit3 up and copies the main name
    // into ComboBox2, as income index 1 does.
    combo("out_main_item")->setCurrentIndex(2);
    EXPECT_EQ(text("Label4"), QStringLiteral("帳目"));
    combo("out_main_item")->setCurrentIndex(3);
    EXPECT_EQ(edit("Edit3")->geometry().top(), 8);
    EXPECT_EQ(combo("ComboBox2")->currentText(), combo("out_main_item")->currentText());
}

TEST_F(DayScreen, NoSpendingRecordsAZeroExpenseAndAZeroDayTotal)
{
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // Index 5, stored as main number 6, fills a fixed 0 and locks both fields, so Button5 can
    // record a day with no spending.
    combo("out_main_item")->setCurrentIndex(5);
    EXPECT_EQ(edit("Edit3")->text(), QStringLiteral("0"));
    EXPECT_FALSE(edit("Edit3")->isEnabled());
    EXPECT_FALSE(edit("Edit4")->isEnabled());
    ASSERT_TRUE(button("Button5")->isEnabled());
    button("Button5")->click();
    EXPECT_EQ(
        storedEntries(t.db(), Day), QStringList({ QStringLiteral("0|6|無花費|0|||2012031201") }));
    // Even a zero-only day gets a stored total of 0/0, and its CashSun of 0 is drawn red.
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("0/0"));
    EXPECT_EQ(captions("ListView2"), QStringList({ QStringLiteral("無花費|0|") }));
    EXPECT_EQ(text("CashSun"), QStringLiteral("0"));
    EXPECT_EQ(get<QLabel>("CashSun")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(DayScreen, SerialsCountPerKindAndTheHighestIsGivenOutAgain)
{
    open(2012, 3, 12);
    // Income and expense keep separate counts: the income entry and the first expense both get
    // serial ...01, and the next expenses get ...02 and ...03.
    recordIncome(3, {}, "10");
    for (const char *amount : { "1", "2", "3" })
        recordExpense(0, QStringLiteral("餐飲"), QString::fromLatin1(amount));
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList({ QStringLiteral("1|4|個人收入|10|||2012031201"),
            QStringLiteral("0|1|餐飲|1|||2012031201"), QStringLiteral("0|1|餐飲|2|||2012031202"),
            QStringLiteral("0|1|餐飲|3|||2012031203") }));
    // CashSun is 10 - (1 + 2 + 3) = 4.
    EXPECT_EQ(text("CashSun"), QStringLiteral("4"));

    // Row 2 holds the amount-3 expense with serial ...03. Once it is deleted, the next expense
    // gets ...03 again, one past the highest left.
    selectRow("ListView2", 2);
    form()->N1Click();
    // The delete asks first; the 10/10 total below shows it went through.
    EXPECT_EQ(t.prompts().questions.last(), QStringLiteral("確定要刪除此項帳目資料？"));
    recordExpense(0, QStringLiteral("交通"), "7");
    EXPECT_TRUE(storedEntries(t.db(), Day).contains(QStringLiteral("0|1|交通|7|||2012031203")));
    // Expenses are now 1 + 2 + 7 = 10 against income of 10, so CashSun shows 0.
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("10/10"));
    EXPECT_EQ(text("CashSun"), QStringLiteral("0"));
}

TEST_F(DayScreen, ModifyingKeepsTheSerialAndTheCaption)
{
    open(2012, 3, 12);
    // Combo index 1 is stored as main number 2, as the rows below show.
    recordExpense(1, QStringLiteral("原料"), "300", QStringLiteral("麵粉"));
    recordExpense(0, QStringLiteral("餐飲"), "90");
    const QStringList before = captions("ListView2");
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(before[1], QStringLiteral("進貨　　－原料|300|麵粉"));

    QTreeWidget *l = list("ListView2");
    l->setCurrentItem(l->topLevelItem(1));
    // A double-click on a row switches the page into modification: Button5 reads 修正, the row's
    // values are loaded and both pickers are locked.
    emit l->itemDoubleClicked(l->topLevelItem(1), 0);
    EXPECT_EQ(button("Button5")->text(), QStringLiteral("修正"));
    EXPECT_EQ(combo("out_main_item")->currentIndex(), 1);
    EXPECT_FALSE(combo("out_main_item")->isEnabled());
    const QPalette &locked = combo("out_main_item")->palette();
    EXPECT_NE(locked.color(QPalette::Disabled, QPalette::ButtonText),
        locked.color(QPalette::Active, QPalette::ButtonText))
        << "a locked picker looks greyed";
    EXPECT_FALSE(combo("ComboBox2")->isEnabled());
    EXPECT_EQ(combo("ComboBox2")->currentText(), QStringLiteral("原料"));
    EXPECT_EQ(edit("Edit3")->text(), QStringLiteral("300"));
    // Runs the popup menu's handler directly, so N1's state can be checked without showing the
    // menu.
    form()->PopupMenu1Popup();
    EXPECT_FALSE(form()->N1->isEnabled()) << "no delete while a change is pending";

    edit("Edit3")->setText(QStringLiteral("1250"));
    edit("Edit4")->setText(QStringLiteral("麵粉兩袋"));
    button("Button5")->click();
    // Saving ends the modification and unlocks the main picker. The row keeps serial ...01 and its
    // place, with only the amount and note replaced.
    EXPECT_EQ(button("Button5")->text(), QStringLiteral("記帳"));
    EXPECT_TRUE(combo("out_main_item")->isEnabled());
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList({ QStringLiteral("0|2|原料|1250|麵粉兩袋||2012031201"),
            QStringLiteral("0|1|餐飲|90|||2012031202") }));
    EXPECT_EQ(captions("ListView2")[1], QStringLiteral("進貨　　－原料|1,250|麵粉兩袋"));
    // Expenses of 1,250 + 90 = 1,340 against no income give -1,340 in red.
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("0/1340"));
    EXPECT_EQ(text("CashSun"), QStringLiteral("-1,340"));
    EXPECT_EQ(get<QLabel>("CashSun")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(DayScreen, DeletingTheLastEntryRemovesTheDayTotal)
{
    open(2012, 3, 12);
    recordIncome(2, {}, "40");
    ASSERT_EQ(storedTotal(t.db(), Day), QStringLiteral("40/0"));
    selectRow("ListView1", 0);
    // The first confirmation is answered no, which leaves the entry; the second N1Click deletes
    // it.
    t.prompts().confirmAnswers = { false };
    form()->N1Click();
    EXPECT_EQ(storedEntries(t.db(), Day).size(), 1) << "answered no";
    form()->N1Click();
    EXPECT_TRUE(storedEntries(t.db(), Day).isEmpty());
    // Removing the last entry removes the day's total row too, read back as "none" rather than
    // 0/0, and N1 hides again.
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("none"));
    EXPECT_EQ(text("CashIn"), QStringLiteral("合計："));
    EXPECT_FALSE(form()->N1->isVisible());
}

TEST_F(DayScreen, DeleteTakesOnlyTheRowOfThePageInFront)
{
    open(2012, 3, 12);
    recordIncome(2, {}, "40");
    recordExpense(0, QStringLiteral("餐飲"), "5");
    get<QTabWidget>("PageControl1")->setCurrentIndex(0);
    selectRow("ListView1", 0);
    selectRow("ListView2", 0); // left selected on the page behind
    // Only ListView1's row goes, because the income page is in front, even though ListView2 also
    // has a current row.
    form()->N1Click();
    EXPECT_EQ(
        storedEntries(t.db(), Day), QStringList({ QStringLiteral("0|1|餐飲|5|||2012031201") }));
}

TEST_F(DayScreen, QuotesAndLongNotesAreStoredUnchanged)
{
    open(2012, 3, 12);
    // Quotes, a semicolon and SQL words in the name and note, plus 200 copies of one character,
    // must come back unchanged from the table and in the list caption.
    const QString note
        = QStringLiteral("it's \"ok\"; DROP TABLE 記帳本; ") + QString(200, QChar(0x7B46));
    recordExpense(0, QStringLiteral("O'Neil's 餐"), "12", note);
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList(
            { QStringLiteral("0|1|O'Neil's 餐|12|") + note + QStringLiteral("||2012031201") }));
    EXPECT_EQ(
        captions("ListView2"), QStringList({ QStringLiteral("個人花費－O'Neil's 餐|12|") + note }));
}

TEST_F(DayScreen, AnInvalidAmountIsRefusedWithAMessage)
{
    open(2012, 3, 12);
    combo("in_main_item")->setCurrentIndex(1);
    // Each text is set directly, skipping the key filter, so it is the check made on Button4's
    // click that refuses it.
    for (const char *bad : { "12a", "-5", "1,000", " 7" }) {
        edit("Edit1")->setText(QString::fromLatin1(bad)); // e.g. typed with Shift held
        button("Button4")->click();
    }
    // Each of the four attempts shows the alert and stores nothing.
    EXPECT_EQ(t.prompts().alerts.size(), 4);
    EXPECT_EQ(t.prompts().alerts.value(0), QStringLiteral("注意: 金額欄內請輸入純數字！！"));
    EXPECT_TRUE(storedEntries(t.db(), Day).isEmpty());
}

TEST_F(DayScreen, AmountFieldTakesDigitsOnlyAndChecksPastes)
{
    open(2012, 3, 12);
    QLineEdit *amount = edit("Edit1");
    // Only digits survive: letters, '.', '-' and '!' are dropped, while a keypad 4 is accepted.
    QTest::keyClicks(amount, "1a2.3-");
    QTest::keyClick(amount, '!'); // Shift+1
    QTest::keyClick(amount, Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(amount->text(), QStringLiteral("1234"));
    QTest::keyClick(amount, Qt::Key_Backspace);
    EXPECT_EQ(amount->text(), QStringLiteral("123"));
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier); // other Ctrl keys are swallowed
    QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(amount->text(), QStringLiteral("123"));

    QClipboard *clipboard = QGuiApplication::clipboard();
    struct Case
    {
        const char *clip;
        const char *result;
    };
    // Pastes go through the same rule. Anything with a non-digit is refused, and so is "1234567"
    // after 123, while "456" gives 123456. A refused paste leaves the text at 123.
    for (const Case &c : { Case { "abc", "123" }, Case { "-5", "123" }, Case { "4,500", "123" },
             Case { "1234567", "123" }, Case { "456", "123456" } }) {
        amount->setText(QStringLiteral("123"));
        amount->setCursorPosition(3);
        clipboard->setText(QString::fromLatin1(c.clip));
        QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.result)) << c.clip;
    }
    clipboard->setText(QStringLiteral("x1"));
    QTest::keyClick(amount, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("x1")) << "what the user copied is kept";

    // The field's own context menu pastes through the same check.
    amount->clear();
    clipboard->setText(QStringLiteral("-99"));
    // The key filter is a child object of the line edit, and its own context menu provides the
    // paste action, looked up by object name.
    auto *filter = amount->findChild<AmountEditFilter *>();
    ASSERT_NE(filter, nullptr);
    std::unique_ptr<QMenu> menu(filter->createContextMenu());
    QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    ASSERT_NE(paste, nullptr);
    // Enabled by hand so that trigger() runs whatever state the menu gave the action.
    paste->setEnabled(true);
    paste->trigger();
    // The -99 clip is refused as a whole, which leaves the field empty; "77" then pastes normally.
    EXPECT_TRUE(amount->text().isEmpty());
    clipboard->setText(QStringLiteral("77"));
    paste->trigger();
    EXPECT_EQ(amount->text(), QStringLiteral("77"));
}

TEST_F(DayScreen, EnterMovesThroughThePage)
{
    open(2012, 3, 12);
    // Main index 1 needs no subcategory, so Enter steps straight from the amount to the note and
    // then to the record button.
    combo("in_main_item")->setCurrentIndex(1);
    edit("Edit1")->setFocus();
    QTest::keyClicks(edit("Edit1"), "5");
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);
    EXPECT_EQ(form()->focusWidget(), edit("Edit2"));
    QTest::keyClick(edit("Edit2"), Qt::Key_Return);
    EXPECT_EQ(form()->focusWidget(), button("Button4"));
}

TEST_F(DayScreen, AnEntryCanBeKeptWithTheKeyboardAlone)
{
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    combo("out_main_item")->setCurrentIndex(2);
    QLineEdit *picker = combo("ComboBox2")->lineEdit();
    picker->selectAll();
    picker->insert(QStringLiteral("租金")); // typed through an input method
    // Enter in the picker moves on to the amount, then to the note, then to Button5.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(form()->focusWidget(), edit("Edit3"));
    QTest::keyClicks(edit("Edit3"), "12000");
    QTest::keyClick(edit("Edit3"), Qt::Key_Return);
    EXPECT_EQ(form()->focusWidget(), edit("Edit4"));
    edit("Edit4")->insert(QStringLiteral("三月"));
    QTest::keyClick(edit("Edit4"), Qt::Key_Return);
    ASSERT_EQ(form()->focusWidget(), button("Button5"));
    // Return on the focused button records the entry (main index 2 becomes main number 3) and puts
    // focus back on Edit3 for the next one.
    QTest::keyClick(button("Button5"), Qt::Key_Return);
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList({ QStringLiteral("0|3|租金|12000|三月||2012031201") }));
    EXPECT_EQ(form()->focusWidget(), edit("Edit3"));
}

// Holds the start day, the tooltip expected on the arrow button used, the day expected after the
// click, and that day's caption.
struct NavigationCase
{
    QDate from;
    const char *hint;
    QDate to;
    const char *label;
};

TEST_F(DayScreen, DayNavigationCrossesMonthAndYearEnds)
{
    // Covers the year end in both directions, March 1 back to the 2012 leap day and to Feb 28 of
    // 2013, and a month end going forward.
    const NavigationCase cases[] = {
        { QDate(2012, 12, 31), "下一日", QDate(2013, 1, 1), "1/1(二)" },
        { QDate(2013, 1, 1), "上一日", QDate(2012, 12, 31), "12/31(一)" },
        { QDate(2012, 3, 1), "上一日", QDate(2012, 2, 29), "2/29(三)" },
        { QDate(2013, 3, 1), "上一日", QDate(2013, 2, 28), "2/28(四)" },
        { QDate(2012, 3, 31), "下一日", QDate(2012, 4, 1), "4/1(日)" },
    };
    for (const NavigationCase &c : cases) {
        open(c.from.year(), c.from.month(), c.from.day());
        // The hint picks DSpeedButton1 for 上一日 and DSpeedButton2 otherwise; the tooltip check
        // confirms the pairing.
        QToolButton *b = QString::fromUtf8(c.hint) == QStringLiteral("上一日")
            ? get<QToolButton>("DSpeedButton1")
            : get<QToolButton>("DSpeedButton2");
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint));
        b->click();
        EXPECT_EQ(form()->shownDate(), c.to);
        // Moving past a month or year end also updates the calendar's year and month widgets.
        EXPECT_EQ(t->RM_Main_Form->Year_Label->value(), c.to.year());
        EXPECT_EQ(t->RM_Main_Form->M_Label->text(), QStringLiteral("%1月").arg(c.to.month()));
        EXPECT_EQ(text("D_Text_Label"), QString::fromUtf8(c.label));
    }
}

TEST_F(DayScreen, NavigationShowsTheOtherDaysEntries)
{
    // The entry sits on the 13th only, so the list can show it only after the next-day button
    // loads that day from the database.
    t.addEntry(Ledger, QDate(2012, 3, 13), true, 4, QStringLiteral("個人收入"), 900);
    open(2012, 3, 12);
    get<QToolButton>("DSpeedButton2")->click();
    EXPECT_EQ(captions("ListView1"), QStringList({ QStringLiteral("個人收入|900|") }));
    EXPECT_EQ(text("CashIn"), QStringLiteral("合計: 900"));
}

TEST_F(DayScreen, PendingModificationIsAskedAboutBeforeLeavingThePageOrTheDay)
{
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 100);
    t.addEntry(Ledger, Day, false, 1, QStringLiteral("餐飲"), 50);
    open(2012, 3, 12);
    // Puts the income page's first row into modification, the state each step below starts from.
    auto pending = [&] {
        get<QTabWidget>("PageControl1")->setCurrentIndex(0);
        selectRow("ListView1", 0);
        form()->ListView1DblClick();
        ASSERT_EQ(button("Button4")->text(), QStringLiteral("修正"));
    };
    QTabWidget *pages = get<QTabWidget>("PageControl1");

    pending();
    t.prompts().confirmAnswers = { false };
    // Answered no, the tab change is undone and the modification stays. Answered yes, the page
    // changes and Button4 returns to 記帳.
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("修正"));
    EXPECT_EQ(
        t.prompts().questions.last(), QStringLiteral("目前尚有資料在修正中，是否要放棄修正呢？"));
    t.prompts().confirmAnswers = { true };
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("記帳"));

    const QString leaveQuestion = QStringLiteral("目前尚有資料在修正中，是否要放棄修正後離開呢？");
    pending();
    t.prompts().confirmAnswers = { false };
    // Day navigation asks its own leaving question; answered no, the shown date stays.
    get<QToolButton>("DSpeedButton2")->click();
    EXPECT_EQ(form()->shownDate(), Day);
    EXPECT_EQ(t.prompts().questions.last(), leaveQuestion);

    t.prompts().confirmAnswers = { false };
    // BitBtn3 asks too, and answered no keeps the form open with the change pending.
    button("BitBtn3")->click();
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("修正"));

    t.prompts().confirmAnswers = { true };
    // Escape in a field closes the form like BitBtn3. Answered yes, the change is dropped, the
    // calendar is shown and both stored rows stay as added.
    QTest::keyClick(edit("Edit2"), Qt::Key_Escape);
    EXPECT_FALSE(form()->isVisible());
    EXPECT_TRUE(t->RM_Main_Form->isVisible());
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("記帳"));
    EXPECT_EQ(storedEntries(t.db(), Day).size(), 2) << "nothing changed by abandoning";
}

TEST_F(DayScreen, TheDefaultPageIsStoredAndUsedAtOpening)
{
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // Ticking the box on the expense page sets DefaultDayPage to 1 and writes it as this user's
    // setting row.
    get<QCheckBox>("chk1")->click();
    EXPECT_EQ(t->DefaultDayPage, 1);
    // Reads the setting row for Ledger, so the check sees what was written and not just the
    // in-memory value.
    auto stored = [&] {
        return t.db()
            .scalar(QStringLiteral("SELECT 設定值 FROM 參數設定 WHERE 代碼 = '預設單日記帳畫面' "
                                   "AND 使用者 = ?"),
                { Ledger })
            .toString();
    };
    EXPECT_EQ(stored(), QStringLiteral("1"));
    form()->BitBtn3Click();
    // A later opening, of another day, starts on the stored page with the box ticked; unticking
    // writes 0 back.
    open(2012, 3, 14);
    EXPECT_EQ(get<QTabWidget>("PageControl1")->currentIndex(), 1);
    EXPECT_TRUE(get<QCheckBox>("chk1")->isChecked());
    get<QCheckBox>("chk1")->click();
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_EQ(t->DefaultDayPage, 0);
}

TEST_F(DayScreen, RecurringEntriesKeepTheirMarkerUnlessChangedHere)
{
    // The last argument becomes the sixth stored field, the marker: "1" on the rent expense and
    // "3" on the income.
    t.addEntry(Ledger, Day, false, 3, QStringLiteral("租金"), 8000, {}, QStringLiteral("1"));
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 300, {}, QStringLiteral("3"));
    open(2012, 3, 12);
    // Saving another entry rewrites the day but keeps both markers, and gives the new expense
    // serial ...02.
    recordExpense(0, QStringLiteral("餐飲"), "70");
    EXPECT_EQ(storedEntries(t.db(), Day),
        QStringList({ QStringLiteral("1|2|投資|300||3|2012031201"),
            QStringLiteral("0|3|租金|8000||1|2012031201"),
            QStringLiteral("0|1|餐飲|70|||2012031202") }));

    // Changed on this screen: no longer the recurring item's posting.
    get<QTabWidget>("PageControl1")->setCurrentIndex(0);
    selectRow("ListView1", 0);
    // N2Click starts the same modification as a double-click. Saving 350 clears that row's marker,
    // while the untouched rent keeps its own.
    form()->N2Click();
    edit("Edit1")->setText(QStringLiteral("350"));
    button("Button4")->click();
    EXPECT_TRUE(storedEntries(t.db(), Day).contains(QStringLiteral("1|2|投資|350|||2012031201")));
    EXPECT_TRUE(storedEntries(t.db(), Day).contains(QStringLiteral("0|3|租金|8000||1|2012031201")));
}

TEST_F(DayScreen, PageChangesStillAskAfterTheCategoriesCouldNotBeRead)
{
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 100);
    // The hook sees the SQL of each statement, and a throw makes that statement fail; here only
    // the category read during opening fails.
    t.db().setStatementHook([](const QString &sql) {
        if (sql.startsWith(QStringLiteral("SELECT 帳目名稱 FROM 帳目分類")))
            throw DbError(QStringLiteral("database is locked"));
    });
    open(2012, 3, 12);
    t.db().setStatementHook({});
    // The failure is shown once as an error, and the form still opens with the day's row.
    ASSERT_EQ(t.prompts().errors, QStringList({ QStringLiteral("database is locked") }));
    selectRow("ListView1", 0);
    form()->ListView1DblClick();
    ASSERT_EQ(button("Button4")->text(), QStringLiteral("修正"));

    t.prompts().confirmAnswers = { false };
    QTabWidget *pages = get<QTabWidget>("PageControl1");
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 0);
    // Exactly one question is asked: the failed category read leaves the pending-change guard on
    // tab changes in place.
    EXPECT_EQ(t.prompts().questions,
        QStringList({ QStringLiteral("目前尚有資料在修正中，是否要放棄修正呢？") }));
}

TEST_F(DayScreen, AFailedSaveLeavesTheStoredDayAndSaysWhy)
{
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 100);
    open(2012, 3, 12);
    const QStringList before = storedEntries(t.db(), Day);
    // From here on, every write to the entry table fails, inserts and updates alike.
    t.db().setStatementHook([](const QString &sql) {
        if (sql.startsWith(QStringLiteral("INSERT INTO 記帳本"))
            || sql.startsWith(QStringLiteral("UPDATE 記帳本")))
            throw DbError(QStringLiteral("database is locked"));
    });
    combo("in_main_item")->setCurrentIndex(3);
    QTest::keyClicks(edit("Edit1"), "60");
    edit("Edit2")->setText(QStringLiteral("紅包"));
    button("Button4")->click();
    EXPECT_EQ(t.prompts().errors, QStringList({ QStringLiteral("database is locked") }));
    // Nothing of the failed save reaches the rows, the total or the list.
    EXPECT_EQ(storedEntries(t.db(), Day), before);
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("100/0"));
    EXPECT_EQ(captions("ListView1"), QStringList({ QStringLiteral("投資|100|") }));
    // What was typed stays for another try.
    EXPECT_EQ(edit("Edit1")->text(), QStringLiteral("60"));
    EXPECT_EQ(edit("Edit2")->text(), QStringLiteral("紅包"));
    EXPECT_TRUE(button("Button4")->isEnabled());

    // A change that cannot be stored stays pending with what was typed.
    edit("Edit1")->clear();
    edit("Edit2")->clear();
    selectRow("ListView1", 0);
    form()->ListView1DblClick();
    edit("Edit1")->setText(QStringLiteral("150"));
    button("Button4")->click();
    EXPECT_EQ(t.prompts().errors.size(), 2);
    EXPECT_EQ(storedEntries(t.db(), Day), before);
    // The failed modification keeps Button4 at 修正 with the typed 150, while the list still shows
    // the stored 100.
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("修正"));
    EXPECT_EQ(edit("Edit1")->text(), QStringLiteral("150"));
    EXPECT_EQ(captions("ListView1"), QStringList({ QStringLiteral("投資|100|") }));

    t.db().setStatementHook({});
    // With the hook gone, the same pending change saves: the total becomes 150/0 and the page
    // leaves modification with an empty amount.
    button("Button4")->click();
    EXPECT_EQ(storedTotal(t.db(), Day), QStringLiteral("150/0"));
    EXPECT_EQ(button("Button4")->text(), QStringLiteral("記帳"));
    EXPECT_TRUE(edit("Edit1")->text().isEmpty());
}

TEST_F(DayScreen, TheSelectedRowIsDrawnHighlighted)
{
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 100, QStringLiteral("股息"));
    open(2012, 3, 12);
    QTreeWidget *l = list("ListView1");
    selectRow("ListView1", 0);
    const QRect row = l->visualItemRect(l->topLevelItem(0));
    // The viewport is painted into an image so the row's real colours can be checked.
    const QImage picture = l->viewport()->grab().toImage();
    // A spot of the note cell right of its text.
    const QColor spot = picture.pixelColor(row.right() - 8, row.center().y());
    // The highlight must fill the note cell beyond its text, not only behind the characters.
    EXPECT_EQ(spot, l->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(DayScreen, ADayThatCouldNotBeReadIsNeverWrittenOver)
{
    t.addEntry(Ledger, Day, true, 2, QStringLiteral("投資"), 100);
    const QDate next = Day.addDays(1);
    t.addEntry(Ledger, next, false, 1, QStringLiteral("餐飲"), 50);
    const QStringList before = storedEntries(t.db(), Day);
    const QStringList nextBefore = storedEntries(t.db(), next);
    open(2012, 3, 12);
    t.db().setStatementHook([](const QString &sql) {
        // Fails the read of entries when a day loads, so the next-day click cannot load the 13th.
        if (sql.contains(QStringLiteral("FROM 單日記帳本 e")))
            throw DbError(QStringLiteral("database is locked"));
    });
    get<QToolButton>("DSpeedButton2")->click();
    t.db().setStatementHook({});
    EXPECT_EQ(t.prompts().errors, QStringList({ QStringLiteral("database is locked") }));
    EXPECT_TRUE(captions("ListView1").isEmpty()) << "the previous day's rows are not shown";
    combo("in_main_item")->setCurrentIndex(3);
    QTest::keyClicks(edit("Edit1"), "60");
    // A record and a close follow on the unread day. Neither day's stored rows may change, and the
    // 13th keeps its 0/50 total.
    button("Button4")->click();
    form()->close();
    EXPECT_EQ(storedEntries(t.db(), Day), before);
    EXPECT_EQ(storedEntries(t.db(), next), nextBefore);
    EXPECT_EQ(storedTotal(t.db(), next), QStringLiteral("0/50"));
}

TEST_F(DayScreen, ATypedNewSubcategoryCanBecomeACategory)
{
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    combo("out_main_item")->setCurrentIndex(0);
    auto subcategories
        = [&] { return GetCategoryNameList(t.db(), Ledger, QStringLiteral("0"), 1); };
    const int before = subcategories().size();

    combo("ComboBox2")->setEditText(QStringLiteral("餐")); // part of 餐飲: counts as known
    form()->ComboBox2Exit();
    EXPECT_TRUE(t.prompts().questions.isEmpty());

    combo("ComboBox2")->setEditText(QStringLiteral("寵物"));
    // Answered no, the new name is asked about but no category row is added.
    t.prompts().confirmAnswers = { false };
    form()->ComboBox2Exit();
    EXPECT_EQ(t.prompts().questions.last(), QStringLiteral("此名稱為新分類，是否要設為預設分類？"));
    EXPECT_EQ(subcategories().size(), before);

    // The second exit, with no answer queued, adds the name. It goes last in the list and in the
    // picker, and with n names before it the name gets order 100 + n + 1.
    form()->ComboBox2Exit();
    EXPECT_EQ(subcategories().size(), before + 1);
    EXPECT_EQ(subcategories().last(), QStringLiteral("寵物"));
    EXPECT_EQ(combo("ComboBox2")->currentText(), QStringLiteral("寵物"));
    EXPECT_EQ(combo("ComboBox2")->count(), before + 1);
    EXPECT_EQ(t.db()
                  .scalar(QStringLiteral("SELECT 帳目順序 FROM 帳目分類 WHERE 帳目名稱 = '寵物' "
                                         "AND 帳目擁有者 = ?"),
                      { Ledger })
                  .toInt(),
        100 + before + 1);
    // The entry keeps the new name under main number 1.
    QTest::keyClicks(edit("Edit3"), "300");
    button("Button5")->click();
    EXPECT_EQ(
        storedEntries(t.db(), Day), QStringList({ QStringLiteral("0|1|寵物|300|||2012031201") }));
}

TEST_F(DayScreen, AFullMainCategoryTakesNoNewSubcategoryButTheEntryKeepsTheName)
{
    // Gives expense main category 3 the 99 subcategories that the warning below names as full.
    fillSubcategories(t.db(), Ledger, QStringLiteral("0"), 3, 99);
    open(2012, 3, 12);
    get<QTabWidget>("PageControl1")->setCurrentIndex(1);
    combo("out_main_item")->setCurrentIndex(2);
    combo("ComboBox2")->setEditText(QStringLiteral("保全"));
    // The question is still asked; the warning then says nothing can be added, and the count stays
    // at 99.
    form()->ComboBox2Exit();
    EXPECT_EQ(t.prompts().questions.last(), QStringLiteral("此名稱為新分類，是否要設為預設分類？"));
    ASSERT_FALSE(t.prompts().warnings.isEmpty());
    EXPECT_EQ(t.prompts().warnings.last(),
        QStringLiteral("「管銷」已有 99 個子分類，無法再新增；請先移除不用的子分類。"
                       "這個名稱仍可用在這筆帳目上。"));
    EXPECT_EQ(GetCategoryNameList(t.db(), Ledger, QStringLiteral("0"), 3).size(), 99);
    EXPECT_EQ(combo("ComboBox2")->currentText(), QStringLiteral("保全"));
    // The refused name still goes into the entry, under main number 3.
    QTest::keyClicks(edit("Edit3"), "300");
    button("Button5")->click();
    EXPECT_EQ(
        storedEntries(t.db(), Day), QStringList({ QStringLiteral("0|3|保全|300|||2012031201") }));
}

TEST_F(DayScreen, ClosingTheWindowSavesAndReturnsToTheCalendar)
{
    t.addEntry(Ledger, Day, false, 3, QStringLiteral("租金"), 8000, {}, QStringLiteral("2"));
    open(2012, 3, 12);
    // Closing through the window saves the day and shows the calendar; the marker "2" and the
    // serial survive the save.
    form()->close();
    EXPECT_FALSE(form()->isVisible());
    EXPECT_TRUE(t->RM_Main_Form->isVisible());
    EXPECT_EQ(
        storedEntries(t.db(), Day), QStringList({ QStringLiteral("0|3|租金|8000||2|2012031201") }));
    // Reopening reads the rent back from the database with its padded main-category caption.
    open(2012, 3, 12);
    EXPECT_EQ(captions("ListView2"), QStringList({ QStringLiteral("管銷　　－租金|8,000|") }));
}

} // namespace
