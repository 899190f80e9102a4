/*
 * Drives the find window TFind_Form inside the running program. Ctrl+F on the calendar opens it
 * and hides the calendar, and typing lists matches at once with a count and income and expense
 * sums. The kind and amount boxes filter, and Return or a double-click opens the day screen at the
 * entry. Leaving the day screen returns to the find window with the same words and the list read
 * again, unless the day screen was opened from the calendar. Print and xlsx export run through the
 * test prompts, which write the preview to a PDF and supply the save path, and must cover every
 * match, not just the rows the list has fetched.
 */
#include "calendar/RM_Main_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "dayentry/DayBook.h"
#include "report/Report.h"
#include "search/Find_Unit.h"
#include "support/TestProgram.h"
#include "tools/PdfText.h"
#include "tools/XlsxReader.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

const QString Ledger = QStringLiteral("小華商行");

class FindScreenTest : public ::testing::Test
{
protected:
    // The calendar must be shown and activated before openWithShortcut, whose key click goes to
    // it.
    void SetUp() override
    {
        t.loginAs(Ledger, 2012, 3);
        t->RM_Main_Form->show();
        t->RM_Main_Form->FormActivate();
    }

    TFind_Form &form() { return *t->Find_Form; }
    // Opens the window the way the user does: Ctrl+F on the calendar.
    void openWithShortcut()
    {
        // Waits until the calendar is the active window so the Ctrl+F key event reaches its
        // shortcut.
        t->RM_Main_Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(t->RM_Main_Form));
        QTest::keyClick(t->RM_Main_Form, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(form().isVisible());
    }
    // Chinese arrives from the input method as whole text, not as key presses.
    void type(const QString &text) { form().FindEdit->setText(text); }
    // Reads through the list's model, so the displayed text, formatting included, is what gets
    // compared.
    QString cell(int row, int column)
    {
        const QAbstractItemModel *model = form().ResultList->model();
        return model->data(model->index(row, column)).toString();
    }

    TestProgram t;
};

} // namespace

TEST_F(FindScreenTest, ListsAsYouTypeWithCountSumsAndNoMatchMessage)
{
    // Three entries match 電費: expenses of 1200 and 1500, summing to -2,700, and an income of 300.
    t.addEntry(Ledger, QDate(2011, 7, 1), false, 3, QStringLiteral("水電瓦斯"), 1200,
        QStringLiteral("七月電費"));
    t.addEntry(Ledger, QDate(2012, 3, 15), false, 3, QStringLiteral("水電瓦斯"), 1500,
        QStringLiteral("三月電費"));
    t.addEntry(Ledger, QDate(2012, 3, 16), true, 4, QStringLiteral("個人收入"), 300,
        QStringLiteral("電費退款"));
    openWithShortcut();
    EXPECT_FALSE(t->RM_Main_Form->isVisible());
    // Before any words the count label asks for input instead of listing.
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("請輸入要尋找的文字或金額。"));

    type(QStringLiteral("電費"));
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("共找到 3 筆"));
    EXPECT_EQ(form().IncomeLabel->text(), QStringLiteral("收入合計：300"));
    EXPECT_EQ(form().ExpenseLabel->text(), QStringLiteral("支出合計：-2,700"));
    // Newest first, with the weekday, the display name and the kind's sign.
    EXPECT_EQ(cell(0, 0), QStringLiteral("2012/3/16(五)"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("個人收入"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("300"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("管銷　　-水電瓦斯"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("-1,500"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("七月電費"));
    // A screenshot is saved only when the environment variable names a directory.
    if (const QString dir = qEnvironmentVariable("QINGHE_SCREENSHOT_DIR"); !dir.isEmpty())
        form().grab().save(QDir(dir).filePath("find.png"));

    // Keeping expenses only leaves the two electricity bills.
    form().KindBox->setCurrentIndex(2); // 支出
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("共找到 2 筆"));
    // A lower bound above the upper bound is refused with a message, and printing is disabled.
    form().AmountFrom->setText(QStringLiteral("2000"));
    form().AmountTo->setText(QStringLiteral("1000"));
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("金額的下限大於上限，請重新輸入。"));
    EXPECT_FALSE(form().PrintButton->isEnabled());
    form().AmountFrom->clear();
    form().AmountTo->clear();

    // No match clears the list, shows a message and disables export.
    type(QStringLiteral("水管"));
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("找不到符合的帳目。"));
    EXPECT_EQ(form().ResultList->model()->rowCount(), 0);
    EXPECT_FALSE(form().ExportButton->isEnabled());

    // Escape in the edit closes the find window and shows the calendar again.
    QTest::keyClick(form().FindEdit, Qt::Key_Escape);
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(t->RM_Main_Form->isVisible());
}

TEST_F(FindScreenTest, OpensTheDayAtTheEntryAndComesBackWithTheListReadAgain)
{
    // Three entries on one day; searching 尾牙 picks the second expense, so the day screen must
    // select that row and not its first one.
    t.addEntry(
        Ledger, QDate(2010, 12, 31), false, 1, QStringLiteral("餐飲"), 80, QStringLiteral("早餐"));
    t.addEntry(Ledger, QDate(2010, 12, 31), false, 1, QStringLiteral("餐飲"), 350,
        QStringLiteral("尾牙聚餐"));
    t.addEntry(Ledger, QDate(2010, 12, 31), true, 2, QStringLiteral("投資"), 999,
        QStringLiteral("聚餐分攤"));
    openWithShortcut();
    type(QStringLiteral("尾牙"));
    ASSERT_EQ(form().ResultList->model()->rowCount(), 1);
    // The first Return in the edit moves focus to the list; the second, on the list, opens the
    // entry.
    QTest::keyClick(form().FindEdit, Qt::Key_Return);
    EXPECT_EQ(form().focusWidget(), form().ResultList);
    QTest::keyClick(form().ResultList, Qt::Key_Return);

    TCashRecord_Form &day = *t->CashRecord_Form;
    ASSERT_TRUE(day.isVisible());
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(day.shownDate(), QDate(2010, 12, 31));
    // 2010-12-31 was a Friday, so the label ends in (五).
    EXPECT_EQ(day.D_Text_Label->text(), QStringLiteral("12/31(五)"));
    EXPECT_EQ(day.PageControl1->currentIndex(), 1) << "the expense page";
    ASSERT_NE(day.ListView2->currentItem(), nullptr);
    EXPECT_EQ(day.ListView2->currentItem()->text(2), QStringLiteral("尾牙聚餐"));
    day.FormActivate(); // the window system's activation keeps the entry selected
    ASSERT_NE(day.ListView2->currentItem(), nullptr);
    EXPECT_EQ(day.ListView2->currentItem()->text(2), QStringLiteral("尾牙聚餐"));

    // The entry is changed meanwhile; leaving shows the find window with the same words and
    // the list read again.
    DayBook book(t.db(), Ledger);
    QList<DayEntry> entries = book.load(QDate(2010, 12, 31));
    for (DayEntry &e : entries)
        if (e.note == QStringLiteral("尾牙聚餐"))
            e.note = QStringLiteral("尾牙聚餐加點");
    book.save(QDate(2010, 12, 31), entries);
    day.BitBtn3Click();
    EXPECT_FALSE(day.isVisible());
    ASSERT_TRUE(form().isVisible());
    EXPECT_FALSE(t->RM_Main_Form->isVisible());
    // The activation handler runs as on showing; afterwards the first row must carry the changed
    // note.
    form().FormActivate();
    EXPECT_EQ(form().FindEdit->text(), QStringLiteral("尾牙"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("尾牙聚餐加點"));

    // A double-click opens the income page at its entry; the close box comes back too.
    type(QStringLiteral("分攤"));
    // The double-click signal is emitted directly on column 1 of the first row; the income entry
    // opens the income page, index 0.
    const QModelIndex first = form().ResultList->model()->index(0, 1);
    form().ResultList->setCurrentIndex(first);
    emit form().ResultList->doubleClicked(first);
    ASSERT_TRUE(day.isVisible());
    EXPECT_EQ(day.PageControl1->currentIndex(), 0);
    ASSERT_NE(day.ListView1->currentItem(), nullptr);
    EXPECT_EQ(day.ListView1->currentItem()->text(2), QStringLiteral("聚餐分攤"));
    // The day screen's close box also returns to the find window.
    day.close();
    EXPECT_TRUE(form().isVisible());

    // Opened from the calendar afterwards, the day screen goes back to the calendar.
    form().CloseButtonClick();
    day.openFromCalendar(QDate(2012, 3, 1));
    day.BitBtn3Click();
    EXPECT_TRUE(t->RM_Main_Form->isVisible());
    EXPECT_FALSE(form().isVisible());
}

TEST_F(FindScreenTest, PrintAndExportCoverEveryMatchNotOnlyTheRowsLoaded)
{
    // More matches than the list reads at once.
    for (int i = 0; i < 620; ++i)
        t.addEntry(Ledger, QDate(2000, 1, 1).addDays(i * 11), i % 5 != 0, i % 5 != 0 ? 2 : 3,
            i % 5 != 0 ? QStringLiteral("投資") : QStringLiteral("租金"), 100,
            QStringLiteral("房租%1").arg(i, 3, 10, QLatin1Char('0')));
    // The 620 entries, 11 days apart from 2000-01-01, are 投資 income except every fifth (i % 5 ==
    // 0), a 租金 expense: 496 income rows of 100, 49,600 in all, and 124 expense rows.
    openWithShortcut();
    type(QStringLiteral("房租"));
    EXPECT_EQ(form().CountLabel->text(), QStringLiteral("共找到 620 筆"));
    QAbstractItemModel *model = form().ResultList->model();
    // The list shows 500 rows at first and reads the other 120 only on fetchMore.
    EXPECT_EQ(model->rowCount(), 500);
    ASSERT_TRUE(model->canFetchMore({}));
    model->fetchMore({});
    EXPECT_EQ(model->rowCount(), 620);
    // A trailing blank is a new query, which starts again at 500 rows though its matches are the
    // same.
    type(QStringLiteral("房租 "));
    EXPECT_EQ(model->rowCount(), 500) << "a new query reads its first rows only";

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("find.pdf"));
    int pages = 0;
    // The preview hook writes the report to a PDF and keeps the page count, so the income total
    // can be looked for on the last page.
    t.prompts().onPreview = [&](Report &report) { pages = report.writePdf(pdf); };
    QTest::mouseClick(form().PrintButton, Qt::LeftButton);
    ASSERT_EQ(t.prompts().previews, 1);
    PdfText::keep(pdf, QStringLiteral("find.pdf"));
    const QString all = PdfText::text(pdf);
    EXPECT_TRUE(all.contains(QStringLiteral("尋找：房租"))) << all.left(300).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("帳本：小華商行")));
    // Each note must appear exactly once, so all 620 matches were printed and none twice.
    for (int i = 0; i < 620; ++i)
        ASSERT_EQ(all.count(QStringLiteral("房租%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;
    EXPECT_TRUE(PdfText::text(pdf, pages).contains(QStringLiteral("收入合計：49,600元")));

    const QString path = dir.filePath(QStringLiteral("find.xlsx"));
    // The save prompt answers with this path.
    t.prompts().savePaths = { path };
    QTest::mouseClick(form().ExportButton, Qt::LeftButton);
    EXPECT_EQ(t.prompts().warnings, QStringList { QStringLiteral("匯出成功!!") });
    XlsxBook book(path);
    ASSERT_TRUE(book.error().isEmpty()) << book.error().toStdString();
    EXPECT_EQ(book.sheetNames(), QStringList({ QStringLiteral("收入"), QStringLiteral("支出") }));
    EXPECT_EQ(book.text(QStringLiteral("收入"), QStringLiteral("B1")), Ledger);
    EXPECT_EQ(
        book.text(QStringLiteral("收入"), QStringLiteral("B2")), QStringLiteral("尋找：房租"));
    // 496 income rows from row 7, 124 expense rows; the newest first.
    EXPECT_EQ(book.text(QStringLiteral("收入"), QStringLiteral("D502")), QStringLiteral("房租001"));
    EXPECT_EQ(book.text(QStringLiteral("支出"), QStringLiteral("D130")), QStringLiteral("房租000"));
    EXPECT_EQ(book.text(QStringLiteral("支出"), QStringLiteral("A131")), QStringLiteral("合計："));
}
