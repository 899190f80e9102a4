/*
 * Runs the import dialog: choosing a file, asking how a statement's columns map when needed, then
 * previewing the rows, picking categories and writing them. Page 0 of Pages holds the column
 * mapping and page 1 the preview. loadFile reads the file and shows one page or the other.
 * btnNextClick reads a statement again with the user's answers and keeps the mapping. showPreview
 * builds m_preview, the ImportPreview that every later action reads and changes. Refreshes of the
 * table set m_filling so that rowTicked ignores the cellChanged signals they cause, and
 * btnImportClick writes through m_preview.
 */
#include "import/Import_Unit.h"

#include "app/Program.h"
#include "store/Amount.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "ui/Colors.h"
#include "ui/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order of tblRows. Items stays last, so fillRows sizes every column before it and the
// stretched last section takes what remains.
enum Column { Tick, State, Date, Amount, Description, Category, Items, ColumnCount };

// Entry 0 of each mapping combo box, so a box's index minus one is a column number and -1 means no
// column.
const QString NoColumn = QStringLiteral("（無）");

QString kindText(SourceKind kind)
{
    switch (kind) {
    case SourceKind::InvoiceMonthly:
        return QStringLiteral("電子發票（消費發票彙整）");
    case SourceKind::InvoiceDetails:
        return QStringLiteral("電子發票（雲端發票明細）");
    case SourceKind::Statement:
        return QStringLiteral("銀行或信用卡對帳單");
    }
    return {};
}

QString categoryText(Database &db, const QString &ledger, const CategoryChoice &c)
{
    if (!c.isSet())
        return QStringLiteral("（請選擇）");
    const QStringList mains
        = GetCategoryNameList(db, ledger, c.income ? QStringLiteral("1") : QStringLiteral("0"));
    // mainNumber is 1-based; a number past the end of the ledger's list gives an empty main name
    // instead of an out-of-range index.
    const QString main = c.mainNumber <= mains.size() ? mains[c.mainNumber - 1] : QString();
    return entryDisplayName(main, c.name, mainHasSubcategories(c.income, c.mainNumber));
}

} // namespace

TImport_Form::TImport_Form(Program &program, QWidget *parent)
    : GradientDialog(parent)
    , m_program(program)
{
    setObjectName(QStringLiteral("Import_Form"));
    setWindowTitle(QStringLiteral("匯入"));
    setModal(true);
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    Pages = named(new QStackedWidget(this), QStringLiteral("Pages"));
    layout->addWidget(Pages);
    auto *mapping = new QWidget(Pages);
    auto *previewPage = new QWidget(Pages);
    // The order of addWidget fixes the page indices used elsewhere: 0 for mapping, 1 for preview.
    Pages->addWidget(mapping);
    Pages->addWidget(previewPage);
    buildMappingPage(mapping);
    buildPreviewPage(previewPage);
}

TImport_Form::~TImport_Form() = default;

void TImport_Form::buildMappingPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *intro = new QLabel(
        QStringLiteral(
            "第一次匯入這種對帳單：請指出各欄的意思。設定會記住，下次同樣的對帳單不必再問。"),
        page);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *grid = new QGridLayout;
    const struct
    {
        QComboBox **box;
        const char *name;
        const char *label;
    } roles[] = {
        { &cbbDate, "cbbDate", "日期欄：" },
        { &cbbDescription, "cbbDescription", "說明欄：" },
        { &cbbOut, "cbbOut", "支出（提出）欄：" },
        { &cbbIn, "cbbIn", "收入（存入）欄：" },
        { &cbbAmount, "cbbAmount", "有正負號的金額欄：" },
        { &cbbRemark, "cbbRemark", "備註欄：" },
    };
    int r = 0;
    for (const auto &role : roles) {
        *role.box = named(new QComboBox(page), QString::fromUtf8(role.name));
        auto *label = new QLabel(QString::fromUtf8(role.label), page);
        label->setBuddy(*role.box);
        // Two roles go on each grid row, with the label in column (r % 2) * 2 and the box just
        // right of it; cbbIn (r = 3) lands in row 1, columns 2 and 3.
        grid->addWidget(label, r / 2, (r % 2) * 2);
        grid->addWidget(*role.box, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    layout->addLayout(grid);
    rbCard = named(new QRadioButton(QStringLiteral("正數是支出（信用卡帳單）"), page),
        QStringLiteral("rbCard"));
    rbBank = named(
        new QRadioButton(QStringLiteral("負數是支出（銀行存摺）"), page), QStringLiteral("rbBank"));
    // The bank sign is the default; showMapping sets both buttons again from the kept mapping or
    // the layout.
    rbBank->setChecked(true);
    auto *signs = new QHBoxLayout;
    signs->addWidget(new QLabel(QStringLiteral("金額欄的正負號："), page));
    signs->addWidget(rbCard);
    signs->addWidget(rbBank);
    signs->addStretch();
    layout->addLayout(signs);
    auto *years = new QHBoxLayout;
    lblYear = new QLabel(QStringLiteral("日期只有月/日，最後一筆交易的年份（西元）："), page);
    spnYear = named(new QSpinBox(page), QStringLiteral("spnYear"));
    // Starts at 1912, the first year of the Republic's calendar.
    spnYear->setRange(1912, 9999);
    spnYear->setValue(QDate::currentDate().year());
    lblYear->setBuddy(spnYear);
    years->addWidget(lblYear);
    years->addWidget(spnYear);
    years->addStretch();
    layout->addLayout(years);
    tblSample = named(new QTableWidget(page), QStringLiteral("tblSample"));
    tblSample->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSample->setAccessibleName(QStringLiteral("檔案的前幾列"));
    layout->addWidget(tblSample, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnNext = named(new QPushButton(QStringLiteral("下一步"), page), QStringLiteral("btnNext"));
    auto *cancel
        = named(new QPushButton(QStringLiteral("取消"), page), QStringLiteral("btnCancelMapping"));
    buttons->addWidget(btnNext);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(btnNext, &QPushButton::clicked, this, &TImport_Form::btnNextClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TImport_Form::buildPreviewPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    lblFile = named(new QLabel(page), QStringLiteral("lblFile"));
    layout->addWidget(lblFile);
    tblRows = named(new QTableWidget(0, ColumnCount, page), QStringLiteral("tblRows"));
    tblRows->setHorizontalHeaderLabels({ QStringLiteral("匯入"), QStringLiteral("狀態"),
        QStringLiteral("日期"), QStringLiteral("金額"), QStringLiteral("店家／說明"),
        QStringLiteral("帳目"), QStringLiteral("品項") });
    tblRows->setAccessibleName(QStringLiteral("匯入的資料"));
    tblRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRows->verticalHeader()->hide();
    tblRows->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(tblRows, 1);
    // Every cell set during a refresh also emits cellChanged; rowTicked screens those out through
    // m_filling.
    connect(tblRows, &QTableWidget::cellChanged, this, &TImport_Form::rowTicked);

    chkSplit = named(
        new QCheckBox(QStringLiteral("發票的每個品項各記一筆"), page), QStringLiteral("chkSplit"));
    layout->addWidget(chkSplit);
    connect(chkSplit, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_preview)
            return;
        // Splitting changes only what the summary counts, so the table is not refilled.
        m_preview->setSplitInvoices(on);
        updateSummary();
    });

    auto *picker = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("帳目："), page);
    cbbKind = named(new QComboBox(page), QStringLiteral("cbbKind"));
    cbbKind->addItems({ QStringLiteral("支出"), QStringLiteral("收入") });
    cbbKind->setAccessibleName(QStringLiteral("收支"));
    cbbMain = named(new QComboBox(page), QStringLiteral("cbbMain"));
    cbbMain->setAccessibleName(QStringLiteral("主帳目"));
    cbbSub = named(new QComboBox(page), QStringLiteral("cbbSub"));
    cbbSub->setEditable(true);
    cbbSub->setAccessibleName(QStringLiteral("子帳目"));
    label->setBuddy(cbbKind);
    btnUnmatched = named(
        new QPushButton(QStringLiteral("用於未配對的列"), page), QStringLiteral("btnUnmatched"));
    btnSelected = named(
        new QPushButton(QStringLiteral("用於選取的列"), page), QStringLiteral("btnSelected"));
    btnSameStore = named(new QPushButton(QStringLiteral("用於同一店家的每一列"), page),
        QStringLiteral("btnSameStore"));
    picker->addWidget(label);
    picker->addWidget(cbbKind);
    picker->addWidget(cbbMain);
    picker->addWidget(cbbSub, 1);
    picker->addWidget(btnUnmatched);
    picker->addWidget(btnSelected);
    picker->addWidget(btnSameStore);
    layout->addLayout(picker);
    // Changing the kind refills the main list, which in turn refills the subcategories through the
    // next connection.
    connect(cbbKind, &QComboBox::currentIndexChanged, this, [this] { fillMains(); });
    connect(cbbMain, &QComboBox::currentIndexChanged, this, [this] { fillSubs(); });
    connect(btnUnmatched, &QPushButton::clicked, this, [this] {
        if (const auto c = pickedCategory()) {
            m_preview->setFallbackCategory(*c);
            // Every row is refilled after the preview's fallback category changes.
            fillRows();
        }
    });
    connect(btnSelected, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (const QModelIndex &i : tblRows->selectionModel()->selectedRows())
            rows << i.row();
        applyToRows(rows);
    });
    connect(btnSameStore, &QPushButton::clicked, this, [this] {
        const auto c = pickedCategory();
        // The current row, not the selection, names the source whose other rows get the category.
        const int row = tblRows->currentRow();
        if (!c || row < 0)
            return;
        m_preview->setCategoryForSameSource(row, *c);
        fillRows();
    });
    // Syncs the picker to the row's kind and category. The order matters: setting the kind refills
    // the main list, setting the main refills the sub list, and only then can the sub text be set.
    connect(tblRows, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_preview || row < 0 || row >= m_preview->rows().size())
            return;
        const CategoryChoice &c = m_preview->rows()[row].category;
        cbbKind->setCurrentIndex(m_preview->rows()[row].source.income ? 1 : 0);
        if (c.isSet()) {
            cbbMain->setCurrentIndex(c.mainNumber - 1);
            if (cbbSub->isEnabled())
                cbbSub->setCurrentText(c.name);
        }
    });

    auto *bottom = new QHBoxLayout;
    lblSummary = named(new QLabel(page), QStringLiteral("lblSummary"));
    btnImport = named(new QPushButton(QStringLiteral("匯入"), page), QStringLiteral("btnImport"));
    btnCancel = named(new QPushButton(QStringLiteral("取消"), page), QStringLiteral("btnCancel"));
    bottom->addWidget(lblSummary, 1);
    bottom->addWidget(btnImport);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnImport, &QPushButton::clicked, this, &TImport_Form::btnImportClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TImport_Form::chooseFile()
{
    const QString path = m_program.prompts().openFileName(QStringLiteral("選擇要匯入的檔案"),
        QDir::homePath(), QStringLiteral("對帳單或電子發票 (*.csv *.txt);;所有檔案 (*)"));
    // An empty path means the file dialog was closed without a choice.
    if (path.isEmpty())
        return false;
    return loadFile(path);
}

bool TImport_Form::loadFile(const QString &path)
{
    m_path = path;
    // The old preview is dropped first, so a failed read leaves no rows from an earlier file. The
    // result is true when the mapping page is shown, whatever showPreview returns otherwise, and
    // false after a read or database error.
    m_preview.reset();
    try {
        const ImportFileContent content = readWithKeptMapping(m_program.db(), path);
        // Only statements can ask questions; invoice files go straight to the preview.
        if (content.kind == SourceKind::Statement && (content.needsMapping || content.needsYear)) {
            showMapping(content);
            return true;
        }
        return showPreview(content);
    } catch (const ImportError &e) {
        m_program.prompts().warning(e.message());
    } catch (const DbError &e) {
        m_program.prompts().error(e.message());
    }
    return false;
}

void TImport_Form::showMapping(const ImportFileContent &content)
{
    // Kept so that btnNextClick saves the mapping under this header's key.
    m_layout = content.layout;
    // A mapping kept for the same header wins over the one proposed from the usual column names.
    const ColumnMapping kept
        = keptMapping(m_program.db(), m_layout.headerKey).value_or(m_layout.proposed);
    for (QComboBox *box : { cbbDate, cbbDescription, cbbOut, cbbIn, cbbAmount, cbbRemark }) {
        box->clear();
        box->addItem(NoColumn);
        box->addItems(m_layout.header);
    }
    // The +1 skips over NoColumn, so a role of -1 selects it.
    cbbDate->setCurrentIndex(kept.date + 1);
    cbbDescription->setCurrentIndex(kept.description + 1);
    cbbOut->setCurrentIndex(kept.out + 1);
    cbbIn->setCurrentIndex(kept.in + 1);
    cbbAmount->setCurrentIndex(kept.amount + 1);
    cbbRemark->setCurrentIndex(kept.remark + 1);
    // The sign comes from the kept mapping when it has one, otherwise from whether the file looks
    // like a card statement.
    const bool card = kept.positiveIsSpending.value_or(m_layout.looksLikeCard);
    rbCard->setChecked(card);
    rbBank->setChecked(!card);
    // The year controls show only when the rows have mm/dd dates.
    lblYear->setVisible(content.needsYear);
    spnYear->setVisible(content.needsYear);
    tblSample->clear();
    tblSample->setColumnCount(int(m_layout.header.size()));
    tblSample->setHorizontalHeaderLabels(m_layout.header);
    tblSample->setRowCount(int(m_layout.sampleRows.size()));
    // Cells beyond the header's width are dropped, because the sample table has one column per
    // header name.
    for (int r = 0; r < m_layout.sampleRows.size(); ++r)
        for (int c = 0; c < m_layout.sampleRows[r].size() && c < m_layout.header.size(); ++c)
            tblSample->setItem(r, c, new QTableWidgetItem(m_layout.sampleRows[r][c]));
    lblFile->setText(QFileInfo(m_path).fileName());
    Pages->setCurrentIndex(0);
}

void TImport_Form::btnNextClick()
{
    ColumnMapping m;
    m.date = cbbDate->currentIndex() - 1;
    m.description = cbbDescription->currentIndex() - 1;
    m.out = cbbOut->currentIndex() - 1;
    m.in = cbbIn->currentIndex() - 1;
    // Separate out or in columns win: choosing either clears the signed column, so out = 3 with
    // amount = 4 still gives amount = -1.
    m.amount = (m.out >= 0 || m.in >= 0) ? -1 : cbbAmount->currentIndex() - 1;
    m.remark = cbbRemark->currentIndex() - 1;
    // Always set, so a mapping with a signed column is complete whenever a date column is chosen.
    m.positiveIsSpending = rbCard->isChecked();
    if (!m.complete()) {
        m_program.prompts().warning(
            QStringLiteral("請指定日期欄，以及支出、收入欄或有正負號的金額欄。"));
        return;
    }
    StatementAnswers answers;
    answers.mapping = m;
    // isVisibleTo follows the setVisible call in showMapping, so a year goes with the answers only
    // when the file needs one.
    if (spnYear->isVisibleTo(this))
        answers.year = spnYear->value();
    try {
        const ImportFileContent content = readImportFile(m_path, answers);
        // The new read can still ask, for a year for example; the mapping page then shows again
        // with the new layout and nothing is saved.
        if (content.needsMapping || content.needsYear) {
            showMapping(content);
            return;
        }
        // The mapping is kept only after a read that needs nothing more, under the key of the
        // header shown last.
        keepMapping(m_program.db(), m_layout.headerKey, m);
        showPreview(content);
    } catch (const ImportError &e) {
        m_program.prompts().warning(e.message());
    } catch (const DbError &e) {
        m_program.prompts().error(e.message());
    }
}

bool TImport_Form::showPreview(const ImportFileContent &content)
{
    if (!content.problems.isEmpty()) {
        QStringList lines;
        // At most ten unreadable lines are listed; with 13 problems the text holds ten lines and
        // then one saying there are 3 more.
        for (const LineProblem &p : content.problems.mid(0, 10))
            lines << QStringLiteral("第 %1 行：%2").arg(p.line).arg(p.reason);
        if (content.problems.size() > 10)
            lines << QStringLiteral("…另有 %1 行").arg(content.problems.size() - 10);
        // With nothing readable the dialog closes. Otherwise the user chooses whether to import
        // the rest, and answering no also closes it.
        if (content.rows.isEmpty()) {
            m_program.prompts().warning(
                QStringLiteral("檔案中沒有可以匯入的資料：\n") + lines.join(QLatin1Char('\n')));
            reject();
            return false;
        }
        if (!m_program.prompts().askYesNo(QStringLiteral("下列各行無法讀取：\n")
                + lines.join(QLatin1Char('\n'))
                + QStringLiteral("\n\n要匯入其餘可以讀取的資料嗎？"))) {
            reject();
            return false;
        }
    }
    // Reached with no rows only when there were no problems either.
    if (content.rows.isEmpty()) {
        m_program.prompts().warning(QStringLiteral("檔案中沒有可以匯入的資料。"));
        reject();
        return false;
    }
    const QString ledger = m_program.currentLedger();
    m_preview = std::make_unique<ImportPreview>(m_program.db(), ledger, content);
    // A most-used category is set as the fallback twice, once for expense (false) and once for
    // income (true).
    m_preview->setFallbackCategory(mostUsedCategory(m_program.db(), ledger, false));
    m_preview->setFallbackCategory(mostUsedCategory(m_program.db(), ledger, true));
    lblFile->setText(
        QStringLiteral("%1：%2").arg(kindText(content.kind), QFileInfo(m_path).fileName()));
    // Per-item splitting applies only to invoices, so the box is hidden for statements and always
    // starts unticked.
    chkSplit->setVisible(content.kind != SourceKind::Statement);
    chkSplit->setChecked(false);
    // Setting index 0 emits no signal when the index was already 0, so the main list is filled
    // directly.
    cbbKind->setCurrentIndex(0);
    fillMains();
    fillRows();
    Pages->setCurrentIndex(1);
    return true;
}

QString TImport_Form::stateText(const PreviewRow &row)
{
    switch (row.state) {
    case PreviewState::New:
        // A new row whose category was neither learned nor chosen is marked as unmatched.
        return row.learned || row.chosen ? QStringLiteral("新")
                                         : QStringLiteral("新（帳目未配對）");
    case PreviewState::AlreadyImported:
        return QStringLiteral("已匯入過");
    case PreviewState::PossibleDuplicate:
        return QStringLiteral("可能重複：") + row.duplicateNote;
    case PreviewState::Voided:
        return QStringLiteral("作廢");
    case PreviewState::VoidedAfterImport:
        // With no entry ids, the earlier entry was changed and cannot be deleted; otherwise
        // ticking the row deletes it.
        return row.voidedEntryIds.isEmpty() ? QStringLiteral("作廢（已匯入，帳目已修改）")
                                            : QStringLiteral("作廢（已匯入，勾選即刪除該帳目）");
    case PreviewState::RememberedSkip:
        return QStringLiteral("先前選擇不記帳");
    }
    return {};
}

void TImport_Form::fillRows()
{
    m_filling = true;
    const int count = int(m_preview->rows().size());
    tblRows->setRowCount(count);
    for (int r = 0; r < count; ++r)
        fillRow(r);
    // The items column takes the room that is left.
    for (int c = Tick; c < Items; ++c)
        tblRows->resizeColumnToContents(c);
    m_filling = false;
    updateSummary();
}

void TImport_Form::fillRow(int r)
{
    const PreviewRow &row = m_preview->rows()[r];
    // Restores the caller's flag afterwards, so a call from inside fillRows does not end its
    // m_filling early.
    const bool wasFilling = m_filling;
    m_filling = true;
    auto *tick = new QTableWidgetItem;
    const bool voided = row.source.voided;
    // A voided row with no entry to delete gets no check box. A voided row with entries ticks for
    // deletion, and any other row ticks for import.
    tick->setFlags(voided && row.voidedEntryIds.isEmpty()
            ? Qt::ItemIsEnabled
            : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    tick->setCheckState((voided ? row.deleteVoided : row.ticked) ? Qt::Checked : Qt::Unchecked);
    if (voided && !row.voidedEntryIds.isEmpty())
        tick->setText(QStringLiteral("刪除"));
    tblRows->setItem(r, Tick, tick);
    tblRows->setItem(r, State, new QTableWidgetItem(stateText(row)));
    tblRows->setItem(
        r, Date, new QTableWidgetItem(row.source.date.toString(QStringLiteral("yyyy/M/d"))));
    auto *amount = new QTableWidgetItem(formatAmount(row.source.amount));
    amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    amount->setForeground(winColor(row.source.income ? Palette::Income : Palette::Expense));
    tblRows->setItem(r, Amount, amount);
    tblRows->setItem(r, Description, new QTableWidgetItem(row.source.description));
    tblRows->setItem(r, Category,
        new QTableWidgetItem(
            categoryText(m_program.db(), m_program.currentLedger(), row.category)));
    QStringList items;
    for (const SourceItem &item : row.source.items)
        items << item.name;
    QString detail = items.join(QStringLiteral("、"));
    // A statement's remark takes the place of the item names in the last column.
    if (!row.source.remark.isEmpty())
        detail = row.source.remark;
    tblRows->setItem(r, Items, new QTableWidgetItem(detail));
    m_filling = wasFilling;
}

void TImport_Form::rowTicked(int row, int column)
{
    // Ignores refills, changes made before a preview exists and edits in other columns.
    if (m_filling || !m_preview || column != Tick)
        return;
    const bool on = tblRows->item(row, Tick)->checkState() == Qt::Checked;
    // On a voided row the tick means delete the imported entry, not import the row.
    if (m_preview->rows()[row].source.voided)
        m_preview->setDeleteVoided(row, on);
    else
        m_preview->setTicked(row, on);
    updateSummary();
}

void TImport_Form::updateSummary()
{
    if (!m_preview)
        return;
    const ImportSummary s = m_preview->summary();
    lblSummary->setText(QStringLiteral("將匯入 %1 筆：收入 %2 筆 %3，支出 %4 筆 %5")
                            .arg(s.incomeCount + s.expenseCount)
                            .arg(s.incomeCount)
                            .arg(formatAmount(s.incomeSum))
                            .arg(s.expenseCount)
                            .arg(formatAmount(s.expenseSum)));
}

void TImport_Form::fillMains()
{
    // Index 1 is income, and the category list is asked for with "1" for income and "0" for
    // expense.
    const bool income = cbbKind->currentIndex() == 1;
    cbbMain->clear();
    cbbMain->addItems(GetCategoryNameList(m_program.db(), m_program.currentLedger(),
        income ? QStringLiteral("1") : QStringLiteral("0")));
    fillSubs();
}

void TImport_Form::fillSubs()
{
    const bool income = cbbKind->currentIndex() == 1;
    // currentIndex is -1 when the main list is empty, so main becomes 0 and the sub box is left
    // empty and disabled.
    const int main = cbbMain->currentIndex() + 1;
    cbbSub->clear();
    const bool hasSubs = main > 0 && mainHasSubcategories(income, main);
    cbbSub->setEnabled(hasSubs);
    if (hasSubs)
        cbbSub->addItems(GetCategoryNameList(m_program.db(), m_program.currentLedger(),
            income ? QStringLiteral("1") : QStringLiteral("0"), main));
    else if (main > 0)
        cbbSub->addItem(cbbMain->currentText());
}

std::optional<CategoryChoice> TImport_Form::pickedCategory()
{
    if (!m_preview || cbbMain->currentIndex() < 0)
        return std::nullopt;
    CategoryChoice c;
    c.income = cbbKind->currentIndex() == 1;
    c.mainNumber = cbbMain->currentIndex() + 1;
    // The sub box is editable, so typed text is trimmed and used as the name.
    c.name = cbbSub->isEnabled() ? cbbSub->currentText().trimmed() : cbbMain->currentText();
    if (c.name.isEmpty()) {
        m_program.prompts().warning(QStringLiteral("請選擇或輸入帳目。"));
        return std::nullopt;
    }
    return c;
}

void TImport_Form::applyToRows(const QList<int> &rows)
{
    const auto c = pickedCategory();
    if (!c)
        return;
    // Rows of the other kind are skipped, so an income category changes only the income rows among
    // those selected.
    for (int r : rows)
        if (m_preview->rows()[r].source.income == c->income)
            m_preview->setCategory(r, *c);
    fillRows();
}

void TImport_Form::btnImportClick()
{
    if (!m_preview)
        return;
    bool create = false;
    // The user's answer about the new names is passed to write as create; when no names are new,
    // create stays false.
    const QList<CategoryChoice> missing = m_preview->missingCategories();
    if (!missing.isEmpty()) {
        QStringList names;
        for (const CategoryChoice &c : missing)
            names << QStringLiteral("「%1」").arg(c.name);
        create = m_program.prompts().confirm(names.join(QStringLiteral("、"))
            + QStringLiteral("\n此名稱為新分類，是否要設為預設分類？"));
    }
    try {
        const ImportSummary done = m_preview->write(create);
        // On success, the summary of what was written is shown and the dialog closes.
        m_program.prompts().warning(done.text());
        accept();
    } catch (const DbError &e) {
        m_program.prompts().error(e.message() + QStringLiteral("\n沒有匯入任何資料。"));
    }
}
