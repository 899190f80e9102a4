/*
 * The search window: any change to its controls builds a SearchQuery in currentQuery and runs
 * runSearch. runSearch brings m_search up to date for the current ledger, stores the SearchResult
 * in m_result and gives FoundModel a pointer to it. FoundModel then reads rows in batches of
 * RowsAtOnce as the table is scrolled. showResult sets the count text, the sums and the buttons
 * from m_result. Printing and export read every row of that same result. m_ledger records which
 * ledger the controls belong to, and m_filling silences the control signals while the code itself
 * is changing the controls.
 */
#include "search/Find_Unit.h"

#include "app/Program.h"
#include "calendar/RM_Main_Unit.h"
#include "dayentry/CashRecord_Unit.h"
#include "report/Report.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/WorkbookExport.h"
#include "statistics/CategoryExportBook.h"
#include "store/Amount.h"
#include "store/LedgerOps.h"
#include "ui/Colors.h"
#include "ui/EscapeLeaves.h"
#include "ui/Named.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// First item of MainBox; currentQuery treats index 0 as no main-category filter.
const QString All = QStringLiteral("全部");
// Rows read from the books per batch, both for the first page and for each later fetchMore.
constexpr int RowsAtOnce = 500;

} // namespace

// The found entries as the list shows them; rows are read from the books 500 at a time, as
// the list is scrolled down.
class FoundModel : public QAbstractTableModel
{
public:
    // Holds the search by reference; the form owns it as m_search and it outlives this model,
    // which is parented to the form.
    FoundModel(EntrySearch &search, QObject *parent)
        : QAbstractTableModel(parent)
        , m_search(search)
    { }

    // The model does not own the result; it must be reset here whenever the pointed-to
    // SearchResult is replaced.
    void setResult(const SearchResult *result)
    {
        beginResetModel();
        m_result = result;
        // First batch size: 1234 matches read 500 rows now, 37 matches read all 37.
        m_next = result ? std::min(result->count(), RowsAtOnce) : 0;
        // rows(result, start, count) copies those entries out of the books; with no result the
        // list is empty.
        m_rows = result ? m_search.rows(*result, 0, m_next) : QList<FoundEntry>();
        endResetModel();
    }
    const FoundEntry *entry(int row) const
    {
        // Returns null for any row outside the loaded rows, including -1 from an invalid current
        // index.
        return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat table: only the invisible root has children.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 4;
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        // The view asks this when scrolled to the bottom; true while positions of the result
        // remain unread.
        return !parent.isValid() && m_result && m_next < m_result->count();
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // Reads the next batch starting at m_next.
        const QList<FoundEntry> more = m_search.rows(*m_result, m_next, RowsAtOnce);
        // m_next advances by a whole batch even if fewer rows came back: with 1234 matches it goes
        // 500, 1000, 1234.
        m_next = std::min(m_result->count(), m_next + RowsAtOnce);
        // An empty batch inserts nothing, but m_next has still moved, so canFetchMore eventually
        // turns false instead of looping.
        if (more.isEmpty())
            return;
        // Appends after the loaded rows: 500 loaded plus 500 more inserts rows 500 to 999.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size() - 1));
        m_rows += more;
        endInsertRows();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const FoundEntry *e = entry(index.row());
        if (!e)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // Columns are date, category, amount and note; any other column falls to the note.
            switch (index.column()) {
            case 0:
                return e->dateText();
            case 1:
                return e->row.categoryText();
            case 2:
                return e->amountText();
            default:
                return e->row.note;
            }
        case Qt::ForegroundRole:
            // Only the amount column is coloured, by whether the entry is income or expense.
            if (index.column() == 2)
                return winColor(e->row.income ? Palette::Income : Palette::Expense);
            return {};
        case Qt::TextAlignmentRole:
            // Date and amount read right-aligned; category and note left-aligned.
            if (index.column() == 0 || index.column() == 2)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Titles for the four columns; any other section gets no header text.
        static const QString titles[4] = { QStringLiteral("日期"), QStringLiteral("分類"),
            QStringLiteral("金額"), QStringLiteral("說明") };
        return section >= 0 && section < 4 ? titles[section] : QVariant();
    }

private:
    EntrySearch &m_search;
    const SearchResult *m_result = nullptr;
    QList<FoundEntry> m_rows;
    int m_next = 0; // the first position of the result not read yet
};

// m_search is built from the program's database before buildControls, which hands it to the model.
TFind_Form::TFind_Form(Program &program)
    : m_program(program)
    , m_search(program.db())
{
    setObjectName(QStringLiteral("Find_Form"));
    setWindowTitle(QStringLiteral("尋找"));
    setFixedSize(780, 580);
    buildControls();
    // Escape does what the close button does.
    leaveOnEscape(this, [this] { CloseButtonClick(); });
}

TFind_Form::~TFind_Form() = default;

void TFind_Form::buildControls()
{
    // Each label gets its field as buddy, so the label's mnemonic moves focus to that field.
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    FindEdit = named(new QLineEdit(this), QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(
        QStringLiteral("備註、帳目或分類的文字，或金額；多個字詞以空白分開"));
    FindEdit->setClearButtonEnabled(true);
    QFont big = FindEdit->font();
    big.setPixelSize(18);
    FindEdit->setFont(big);

    // The order matters: currentQuery reads index 0 as both kinds, 1 as income and 2 as expense.
    KindBox = named(new QComboBox(this), QStringLiteral("KindBox"));
    KindBox->addItems(
        { QStringLiteral("收入及支出"), QStringLiteral("收入"), QStringLiteral("支出") });
    // Stays disabled with only the All item until a kind is chosen, because the category list
    // depends on the kind.
    MainBox = named(new QComboBox(this), QStringLiteral("MainBox"));
    MainBox->addItem(All);
    MainBox->setEnabled(false);
    MainBox->setMinimumWidth(140);
    // Whole amounts of at most nine digits, as everywhere in the books.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,9}"));
    AmountFrom = named(new QLineEdit(this), QStringLiteral("AmountFrom"));
    AmountTo = named(new QLineEdit(this), QStringLiteral("AmountTo"));
    // The validator limits input to nine digits, so toLongLong in currentQuery cannot overflow. An
    // empty field means no bound.
    for (QLineEdit *edit : { AmountFrom, AmountTo }) {
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        edit->setFixedWidth(96);
        edit->setAlignment(Qt::AlignRight);
    }
    AmountFrom->setAccessibleName(QStringLiteral("金額下限"));
    AmountTo->setAccessibleName(QStringLiteral("金額上限"));
    DateCheck = named(new QCheckBox(QStringLiteral("日期："), this), QStringLiteral("DateCheck"));
    DateFrom = named(new QDateEdit(this), QStringLiteral("DateFrom"));
    DateTo = named(new QDateEdit(this), QStringLiteral("DateTo"));
    for (QDateEdit *edit : { DateFrom, DateTo }) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        edit->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        // Enabled only while DateCheck is ticked; see its toggled handler.
        edit->setEnabled(false);
    }
    DateFrom->setAccessibleName(QStringLiteral("起日"));
    DateTo->setAccessibleName(QStringLiteral("迄日"));

    ResultList = named(new QTableView(this), QStringLiteral("ResultList"));
    m_model = new FoundModel(m_search, this);
    ResultList->setModel(m_model);
    // One whole row at a time and read-only; openSelected reads the current row.
    ResultList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultList->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultList->verticalHeader()->hide();
    ResultList->verticalHeader()->setDefaultSectionSize(22);
    ResultList->horizontalHeader()->setHighlightSections(false);
    ResultList->setColumnWidth(0, 130);
    ResultList->setColumnWidth(1, 190);
    ResultList->setColumnWidth(2, 100);
    ResultList->horizontalHeader()->setStretchLastSection(true);
    ResultList->setAccessibleName(QStringLiteral("尋找結果"));
    ResultList->setToolTip(QStringLiteral("按 Enter 或連點二下，開啟該筆帳目的單日帳"));
    // Tab leaves the table instead of moving between its cells.
    ResultList->setTabKeyNavigation(false);
    // Both filters feed eventFilter: Enter in the table opens the entry, and Enter or Down in the
    // field moves into the table.
    ResultList->installEventFilter(this);
    FindEdit->installEventFilter(this);

    CountLabel = named(new QLabel(this), QStringLiteral("CountLabel"));
    IncomeLabel = named(new QLabel(this), QStringLiteral("IncomeLabel"));
    ExpenseLabel = named(new QLabel(this), QStringLiteral("ExpenseLabel"));
    // The two sum labels take the income and expense colours in bold.
    for (auto [l, colour] : { std::pair { IncomeLabel, Palette::Income },
             std::pair { ExpenseLabel, Palette::Expense } }) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, winColor(colour));
        l->setPalette(p);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }

    PrintButton
        = named(new QPushButton(QStringLiteral("列印"), this), QStringLiteral("PrintButton"));
    ExportButton
        = named(new QPushButton(QStringLiteral("匯出"), this), QStringLiteral("ExportButton"));
    CloseButton
        = named(new QPushButton(QStringLiteral("離開"), this), QStringLiteral("CloseButton"));
    for (QPushButton *b : { PrintButton, ExportButton, CloseButton }) {
        // Not auto-default, so Enter in the fields is left to eventFilter rather than pressing a
        // button.
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *top = new QHBoxLayout;
    QLabel *findLabel = label(QStringLiteral("尋找："), FindEdit);
    findLabel->setFont(big);
    top->addWidget(findLabel);
    top->addWidget(FindEdit, 1);
    layout->addLayout(top);
    auto *filters = new QHBoxLayout;
    filters->addWidget(label(QStringLiteral("種類："), KindBox));
    filters->addWidget(KindBox);
    filters->addWidget(label(QStringLiteral("分類："), MainBox));
    filters->addWidget(MainBox);
    filters->addSpacing(8);
    filters->addWidget(label(QStringLiteral("金額："), AmountFrom));
    filters->addWidget(AmountFrom);
    filters->addWidget(new QLabel(QStringLiteral("～"), this));
    filters->addWidget(AmountTo);
    filters->addStretch(1);
    layout->addLayout(filters);
    auto *dates = new QHBoxLayout;
    dates->addWidget(DateCheck);
    dates->addWidget(DateFrom);
    dates->addWidget(new QLabel(QStringLiteral("～"), this));
    dates->addWidget(DateTo);
    dates->addStretch(1);
    layout->addLayout(dates);
    layout->addWidget(ResultList, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CountLabel);
    bottom->addSpacing(16);
    bottom->addWidget(IncomeLabel);
    bottom->addSpacing(16);
    bottom->addWidget(ExpenseLabel);
    bottom->addStretch(1);
    bottom->addWidget(PrintButton);
    bottom->addWidget(ExportButton);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    // Every filter change reruns the search, except while resetFilters or fillMainCategories set
    // m_filling to change several controls at once.
    auto search = [this] {
        if (!m_filling)
            m_program.guarded([this] { runSearch(); });
    };
    connect(FindEdit, &QLineEdit::textChanged, this, search);
    // A kind change must first refill MainBox before searching, so it goes through KindBoxChange.
    connect(KindBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_program.guarded([this] { KindBoxChange(); });
    });
    connect(MainBox, &QComboBox::currentIndexChanged, this, search);
    connect(AmountFrom, &QLineEdit::textChanged, this, search);
    connect(AmountTo, &QLineEdit::textChanged, this, search);
    // The date edits follow the box, and ticking or unticking it changes the query, so it searches
    // again.
    connect(DateCheck, &QCheckBox::toggled, this, [this, search](bool on) {
        DateFrom->setEnabled(on);
        DateTo->setEnabled(on);
        search();
    });
    connect(DateFrom, &QDateEdit::dateChanged, this, search);
    connect(DateTo, &QDateEdit::dateChanged, this, search);
    connect(ResultList, &QTableView::doubleClicked, this,
        [this] { m_program.guarded([this] { openSelected(); }); });
    connect(PrintButton, &QPushButton::clicked, this,
        [this] { m_program.guarded([this] { PrintButtonClick(); }); });
    connect(ExportButton, &QPushButton::clicked, this,
        [this] { m_program.guarded([this] { ExportButtonClick(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    // Shows the empty state: the prompt text, with print and export disabled.
    showResult();
}

// Puts every control back to its starting state without running a search; the caller runs one
// afterwards.
void TFind_Form::resetFilters()
{
    m_filling = true;
    // The scope guard clears m_filling even if a call below throws, so later edits still search.
    const auto done = qScopeGuard([this] { m_filling = false; });
    FindEdit->clear();
    KindBox->setCurrentIndex(0);
    // KindBoxChange is silenced here, so MainBox has to be emptied and disabled by hand to match
    // kind index 0.
    MainBox->clear();
    MainBox->addItem(All);
    MainBox->setEnabled(false);
    AmountFrom->clear();
    AmountTo->clear();
    DateCheck->setChecked(false);
    const QDate today = QDate::currentDate();
    // The date range defaults to the first of January of this year through today, though it is
    // only applied once DateCheck is ticked.
    DateFrom->setDate(QDate(today.year(), 1, 1));
    DateTo->setDate(today);
}

// Shows the window for the current ledger and runs the search once.
void TFind_Form::openFromCalendar()
{
    const QString ledger = m_program.currentLedger();
    // Another ledger's words and filters mean nothing here.
    if (ledger != m_ledger) {
        resetFilters();
        // Also drops what the search holds of the previous ledger.
        m_search.clear();
        m_ledger = ledger;
    }
    showCentred();
    FindEdit->setFocus();
    // Selecting the old words lets the user type over them at once.
    FindEdit->selectAll();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored however the search ends.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    m_program.guarded([this] { runSearch(); });
}

void TFind_Form::FormActivate()
{
    // Nothing to do before the first opening (m_ledger empty) or for another ledger;
    // openFromCalendar handles that case.
    if (m_ledger.isEmpty() || m_ledger != m_program.currentLedger())
        return;
    // Only a change of the books lists again: coming back from a message or the preview
    // keeps the list where the user left it.
    refreshOnActivation(m_program.prompts(), [this] {
        // Keeps the list when the search already holds this ledger and refresh reports nothing
        // new; otherwise it searches again.
        if (m_search.ledger() == m_ledger && !m_search.refresh(m_ledger))
            return;
        // Remembers the current row so it can be selected again after the search.
        const int row = ResultList->currentIndex().row();
        runSearch();
        // Loads batches until that row exists: row 1200 needs the batches starting at 0, 500 and
        // 1000.
        while (row >= m_model->rowCount() && m_model->canFetchMore({}))
            m_model->fetchMore({});
        // If the new result is shorter, the first row chosen by showResult stays current.
        if (row >= 0 && row < m_model->rowCount())
            ResultList->setCurrentIndex(m_model->index(row, 0));
    });
}

// Refills MainBox for the chosen kind; it does not search, and KindBoxChange searches once
// afterwards.
void TFind_Form::fillMainCategories()
{
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    MainBox->clear();
    MainBox->addItem(All);
    const int kind = KindBox->currentIndex();
    MainBox->setEnabled(kind != 0);
    // Income asks for the "1" list and expense for the "0" list; without a login only All remains.
    if (kind != 0 && m_program.loggedIn())
        MainBox->addItems(GetCategoryNameList(m_program.db(), m_program.currentLedger(),
            kind == 1 ? QStringLiteral("1") : QStringLiteral("0")));
    // currentQuery uses the selected index itself as mainNumber, so index 0 (All) means no
    // category filter.
    MainBox->setCurrentIndex(0);
}

void TFind_Form::KindBoxChange()
{
    fillMainCategories();
    runSearch();
}

// Turns the controls into a query; unset optionals mean the filter is not applied.
SearchQuery TFind_Form::currentQuery() const
{
    SearchQuery q;
    q.text = FindEdit->text();
    // With both kinds chosen, neither income nor the main category is set, whatever MainBox shows.
    if (KindBox->currentIndex() != 0) {
        q.income = KindBox->currentIndex() == 1;
        if (MainBox->currentIndex() > 0)
            q.mainNumber = MainBox->currentIndex();
    }
    if (!AmountFrom->text().isEmpty())
        q.minAmount = AmountFrom->text().toLongLong();
    if (!AmountTo->text().isEmpty())
        q.maxAmount = AmountTo->text().toLongLong();
    if (DateCheck->isChecked()) {
        q.from = DateFrom->date();
        q.until = DateTo->date();
    }
    return q;
}

// Compares the bounds of the current query: for example, a minimum of 500 with a maximum of 100
// gives the amount message.
QString TFind_Form::filterProblem() const
{
    const SearchQuery q = currentQuery();
    if (q.minAmount && q.maxAmount && *q.minAmount > *q.maxAmount)
        return QStringLiteral("金額的下限大於上限，請重新輸入。");
    if (q.from && q.until && *q.from > *q.until)
        return QStringLiteral("起日晚於迄日，請重新選擇日期。");
    return {};
}

// Clears the old result and the list first, so a bad filter, an empty query or no login leaves an
// empty list.
void TFind_Form::runSearch()
{
    m_result = {};
    m_model->setResult(nullptr);
    const SearchQuery query = currentQuery();
    if (const QString problem = filterProblem(); !problem.isEmpty()) {
        showResult(problem);
        return;
    }
    if (query.isEmpty() || !m_program.loggedIn()) {
        showResult();
        return;
    }
    // Brings the search up to date with the current ledger's books before matching.
    m_search.refresh(m_program.currentLedger());
    m_result = m_search.find(query);
    // The model keeps a pointer to m_result, which is why m_result is only replaced after the
    // model has been reset above.
    m_model->setResult(&m_result);
    showResult();
}

// The message wins over the other texts; after it come the empty-query prompt, the no-match text
// and then the count.
void TFind_Form::showResult(const QString &message)
{
    const bool any = m_result.count() > 0;
    PrintButton->setEnabled(any);
    ExportButton->setEnabled(any);
    IncomeLabel->setVisible(any);
    ExpenseLabel->setVisible(any);
    if (!message.isEmpty())
        CountLabel->setText(message);
    else if (currentQuery().isEmpty())
        CountLabel->setText(QStringLiteral("請輸入要尋找的文字或金額。"));
    else if (!any)
        CountLabel->setText(QStringLiteral("找不到符合的帳目。"));
    else
        CountLabel->setText(QStringLiteral("共找到 %1 筆").arg(m_result.count()));
    // The sums are set even when their labels are hidden.
    IncomeLabel->setText(QStringLiteral("收入合計：") + formatAmount(m_result.incomeSum));
    // Expense shows with a minus sign unless it is zero: 1500 is shown as "-" followed by
    // formatAmount(1500).
    ExpenseLabel->setText(QStringLiteral("支出合計：")
        + (m_result.expenseSum == 0 ? QStringLiteral("0")
                                    : QStringLiteral("-") + formatAmount(m_result.expenseSum)));
    // Screen readers on the table hear the same count text.
    ResultList->setAccessibleDescription(CountLabel->text());
    // The sums change width with every keystroke; the row makes room at once.
    layout()->activate();
    // Selects the first match, so Enter in the table opens something at once.
    if (any)
        ResultList->setCurrentIndex(m_model->index(0, 0));
}

// Opens the day screen at the current row's entry; without a current row it does nothing.
void TFind_Form::openSelected()
{
    const FoundEntry *e = m_model->entry(ResultList->currentIndex().row());
    if (!e)
        return;
    // The form hides itself and passes itself to the day screen.
    hide();
    m_program.CashRecord_Form->openAtEntry(e->row.date, e->row.income, e->row.serial, this);
}

bool TFind_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in the table opens the entry and is consumed, so the table does not act on it.
        if (watched == ResultList && enter) {
            m_program.guarded([this] { openSelected(); });
            return true;
        }
        // From the field, Enter and the down arrow go to the results.
        if (watched == FindEdit && (enter || key->key() == Qt::Key_Down)
            && m_model->rowCount() > 0) {
            ResultList->setFocus();
            if (!ResultList->currentIndex().isValid())
                ResultList->setCurrentIndex(m_model->index(0, 0));
            return true;
        }
    }
    // All other events go to the base window's filter.
    return GradientWindow::eventFilter(watched, event);
}

QString TFind_Form::heading() const
{
    // simplified() collapses the whitespace between words and trims the ends.
    return QStringLiteral("尋找：") + FindEdit->text().simplified();
}

// Reads every match in one call, whatever the list has loaded so far.
QList<FoundEntry> TFind_Form::allRows() const
{
    return m_search.rows(m_result, 0, m_result.count());
}

// Report bands: the title band holds the heading, the ledger and column heads, followed by one
// data row per match, a summary line and a page number.
std::unique_ptr<Report> TFind_Form::buildReport()
{
    auto report = std::make_unique<Report>();
    const double width = report->bandWidthMm();
    // Column boxes across the band width (which the report gives in millimetres): date, category,
    // amount, and the note taking the rest from 131.
    const QRectF columns[4] = { QRectF(0, 0, 34, 5.5), QRectF(35, 0, 62, 5.5),
        QRectF(98, 0, 30, 5.5), QRectF(131, 0, width - 131, 5.5) };
    const Qt::Alignment alignments[4]
        = { Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft };

    auto &title
        = report->addBand(ReportBand::Kind::ReportTitle, 33, QStringLiteral("ReportTitle1"));
    title.addText(QRectF(0, 2, width, 12), QStringLiteral("[ReportTitle]"),
        Report::font(ReportFonts::Kai, 26, true), Qt::AlignHCenter | Qt::AlignVCenter);
    title.addText(QRectF(0, 15, width, 6), QStringLiteral("[Ledger]"),
        Report::font(ReportFonts::Ming, 15), Qt::AlignHCenter | Qt::AlignVCenter);
    const QStringList titles = { QStringLiteral("日期"), QStringLiteral("分類"),
        QStringLiteral("金額"), QStringLiteral("說明") };
    for (int c = 0; c < 4; ++c) {
        // The column heads sit 25 down inside the 33-high title band, under the two title lines.
        auto &head = title.addText(columns[c].translated(0, 25), titles[c],
            Report::font(ReportFonts::Ming, 16, true), alignments[c] | Qt::AlignVCenter);
        head.color = QColor(75, 75, 75);
        head.frame = ReportItem::BottomLine;
    }

    const QList<FoundEntry> rows = allRows();
    auto &data = report->addBand(ReportBand::Kind::MasterData, 5.5, QStringLiteral("MasterData1"));
    // The data band repeats once per row; its [ElementN] texts are filled in by the value provider
    // below.
    data.recordCount = int(rows.size());
    for (int c = 0; c < 4; ++c) {
        auto &cell = data.addText(columns[c], QStringLiteral("[Element%1]").arg(c + 1),
            Report::font(ReportFonts::Ming, 15), alignments[c] | Qt::AlignTop);
        cell.growHeight = true;
    }

    auto &summary
        = report->addBand(ReportBand::Kind::Summary, 12, QStringLiteral("ReportSummary1"));
    summary
        .addText(QRectF(0, 2, width, 8), QStringLiteral("[TotalTitle]"),
            Report::font(ReportFonts::Ming, 16, true), Qt::AlignRight | Qt::AlignVCenter)
        .frame
        = ReportItem::TopLine;
    auto &footer = report->addBand(ReportBand::Kind::PageFooter, 6, QStringLiteral("PageFooter1"));
    footer.addText(QRectF(width - 30, 0, 30, 5), QStringLiteral("[Page#]"),
        Report::font(ReportFonts::Ming, 13), Qt::AlignRight);

    report->setVariable(QStringLiteral("ReportTitle"), heading());
    report->setVariable(QStringLiteral("Ledger"), QStringLiteral("帳本：") + m_ledger);
    // Reuses the sum labels' texts, so it matches what the window shows.
    report->setVariable(QStringLiteral("TotalTitle"),
        QStringLiteral("共 %1 筆　").arg(m_result.count()) + IncomeLabel->text()
            + QStringLiteral("元　") + ExpenseLabel->text() + QStringLiteral("元"));
    // Captures rows by value, so the provider stays valid after this function returns.
    report->setValueProvider([rows](const QString &name, int record) -> std::optional<QString> {
        if (record < 0 || record >= rows.size()
            || !name.startsWith(QStringLiteral("Element"), Qt::CaseInsensitive))
            return std::nullopt;
        const FoundEntry &e = rows[record];
        // mid(7) drops the seven letters of "Element": "Element3" gives 3, the amount.
        switch (name.mid(7).toInt()) {
        case 1:
            return e.dateText();
        case 2:
            return e.row.categoryText();
        case 3:
            return e.amountText();
        case 4:
            return e.row.note;
        default:
            return std::nullopt;
        }
    });
    return report;
}

void TFind_Form::PrintButtonClick()
{
    if (m_result.count() == 0)
        return;
    // The report is built fresh for each preview.
    std::unique_ptr<Report> report = buildReport();
    m_program.prompts().preview(*report);
}

void TFind_Form::ExportButtonClick()
{
    if (m_result.count() == 0)
        return;
    // An empty path means the user cancelled.
    const QString path
        = WorkbookExport::askPath(m_program.prompts(), QStringLiteral("尋找結果.xlsx"));
    if (path.isEmpty())
        return;
    const std::unique_ptr<Workbook> book = WorkbookExport::start(m_program.prompts());
    // No workbook means export could not start; nothing more is done.
    if (!book)
        return;
    QList<CategoryExportBook::SheetLine> income, expense;
    // Splits the matches into income and expense lines for the two sheets.
    for (const FoundEntry &e : allRows())
        (e.row.income ? income : expense)
            .append({ e.dateText(), e.row.categoryText(), e.row.amount, e.row.note });
    // One sheet per kind, as the detail list writes them; the expense total with its sign.
    CategoryExportBook::writeEntrySheet(
        *book, true, m_ledger, heading(), income, m_result.incomeSum);
    CategoryExportBook::writeEntrySheet(
        *book, false, m_ledger, heading(), expense, -m_result.expenseSum);
    try {
        book->save(path);
    } catch (const WorkbookError &e) {
        m_program.prompts().error(e.message());
        return;
    }
    m_program.prompts().warning(QStringLiteral("匯出成功!!"));
}

// Hides rather than closes, and returns to the main calendar window.
void TFind_Form::CloseButtonClick()
{
    hide();
    m_program.RM_Main_Form->showCentred();
}

void TFind_Form::closeEvent(QCloseEvent *event)
{
    // The close is accepted, but the form is only hidden so it can be opened again; this mirrors
    // CloseButtonClick.
    event->accept();
    hide();
    m_program.RM_Main_Form->showCentred();
}
