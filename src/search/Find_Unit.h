#pragma once

#include "search/EntrySearch.h"
#include "ui/GradientWindow.h"

#include <memory>

class FoundModel;
class Program;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Report;

// 尋找: finds entries of the current ledger across all its years while the user types, with
// filters for kind, main category, amount and date; opens a found entry's day.
class TFind_Form : public GradientWindow
{
    Q_OBJECT
public:
    explicit TFind_Form(Program &program);
    ~TFind_Form() override;

    // Opened by the calendar (already hidden) for the current ledger.
    void openFromCalendar();
    // Coming back (from the day screen): the books are read again when they changed, and the
    // same query runs again.
    void FormActivate() override;

    // Runs the query the controls describe and lists the first rows.
    void runSearch();
    // Opens the day of the list's current row; nothing without one.
    void openSelected();
    void KindBoxChange();
    void PrintButtonClick();
    void ExportButtonClick();
    void CloseButtonClick();

    SearchQuery currentQuery() const;
    const SearchResult &result() const { return m_result; }
    // The report of every match.
    std::unique_ptr<Report> buildReport();
    // "尋找：" and the words as typed.
    QString heading() const;

    QLineEdit *FindEdit = nullptr;
    QComboBox *KindBox = nullptr;
    QComboBox *MainBox = nullptr;
    QLineEdit *AmountFrom = nullptr;
    QLineEdit *AmountTo = nullptr;
    QCheckBox *DateCheck = nullptr;
    QDateEdit *DateFrom = nullptr;
    QDateEdit *DateTo = nullptr;
    QTableView *ResultList = nullptr;
    QLabel *CountLabel = nullptr;
    QLabel *IncomeLabel = nullptr;
    QLabel *ExpenseLabel = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *ExportButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void fillMainCategories();
    void resetFilters();
    // Why the filters cannot be used as they stand; empty when they can.
    QString filterProblem() const;
    void showResult(const QString &message = {});
    QList<FoundEntry> allRows() const;

    Program &m_program;
    EntrySearch m_search;
    SearchResult m_result;
    FoundModel *m_model = nullptr;
    QString m_ledger; // whose query the controls hold
    bool m_filling = false;
};
