/*
 * The yearly analysis window. The year arrows, the mode selector (comparison, income, expense) and
 * the main category selector all lead to rebuild. rebuild reads twelve months of sums into m_sums,
 * fills a 4 by 13 table and a two-line chart, and writes the chart to a BMP picture for the year.
 * The table is drawn by a delegate that calls back into StringGrid1DrawCell, whose colours depend
 * on row, selection and mode. Print and export reuse m_sums and the picture file, writing the
 * picture first when it cannot be read. m_filling makes cbb2 changes made while refilling it start
 * no rebuild.
 */
#include "analysis/Year_Month_Unit.h"

#include "app/Program.h"
#include "calendar/RM_Main_Unit.h"
#include "report/Report.h"
#include "spreadsheet/Workbook.h"
#include "spreadsheet/WorkbookExport.h"
#include "statistics/StatisticsWidgets.h"
#include "statistics/Year_Unit.h"
#include "store/Amount.h"
#include "ui/Colors.h"
#include "ui/EscapeLeaves.h"
#include "ui/Named.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>

namespace {

// YSpeedButton1Click tells the arrows apart by comparing the sender's tool tip with this text, so
// the hint given to arrowButton and this constant must stay the same string.
const QString PreviousYear = QStringLiteral("上一年度");
// The arrow moves a whole year, so its hint (also its accessible name) says so; calling it
// the next month would mislead.
const QString NextYear = QStringLiteral("下一年度");
// Labels of rows 1 to 3, reused as the headings of the printed report and the exported sheet.
const QStringList RowNames
    = { QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("結餘") };
// Row indices in StringGrid1; row 0 holds the month names and column 0 these labels.
constexpr int IncomeRow = 1, ExpenseRow = 2, BalanceRow = 3;
const QColor Navy(0, 0, 128);
const QColor Maroon(128, 0, 0);
const QColor Olive(128, 128, 0);

// Sizes are in pixels, not points, and the family list falls back to the CJK faces when the named
// face is missing.
QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    QStringList families { family };
    // Windows' English names of the two faces, for Windows in another language.
    if (family == QStringLiteral("新細明體"))
        families << QStringLiteral("PMingLiU");
    else if (family == QStringLiteral("標楷體"))
        families << QStringLiteral("DFKai-SB");
    families << QStringLiteral("Noto Serif CJK TC") << QStringLiteral("Noto Sans CJK TC");
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString monthName(int month)
{
    return QString::number(month) + QStringLiteral("月");
}

// A round top for the amount axis: 1, 2, 2.5 or 5 times a power of ten, at least the largest
// value, so that its five equal steps read as whole round numbers.
qint64 axisTop(qint64 largest)
{
    // Values from 0 to 5 give a top of 5, so the axis never collapses to zero height even for an
    // empty year.
    if (largest <= 5)
        return 5;
    if (largest <= 10)
        return 10;
    // Worked case: largest 3,700 gives largest / 10 = 370, so magnitude grows 10 to 100 to 1,000
    // and stops. The tops tried are then 1,000, 2,000, 2,500 and 5,000, and 5,000 is the first
    // that reaches 3,700.
    qint64 magnitude = 10;
    while (magnitude <= largest / 10)
        magnitude *= 10;
    for (const qint64 tenths : { 10, 20, 25, 50 }) {
        const qint64 top = magnitude * tenths / 10;
        if (top >= largest)
            return top;
    }
    // Reached when even five times the magnitude is too small, e.g. 9,500: magnitude 1,000, no top
    // up to 5,000 fits, so 10,000.
    return magnitude * 10;
}

// Draws every cell of the table through the screen's own drawing rules.
class GridDelegate : public QStyledItemDelegate
{
public:
    // m_form is not owned; the delegate's parent is the form's own grid, so it does not outlive
    // the form.
    GridDelegate(const TYear_Month_Form *form, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_form(form)
    { }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The save and restore keep the pen and font that StringGrid1DrawCell sets from carrying
        // over to the next cell.
        painter->save();
        m_form->StringGrid1DrawCell(*painter, index.column(), index.row(), option.rect);
        painter->restore();
    }

private:
    const TYear_Month_Form *m_form;
};

} // namespace

TYear_Month_Form::TYear_Month_Form(Program &program)
    : m_program(program)
{
    setObjectName(QStringLiteral("Year_Month_Form"));
    setWindowTitle(QStringLiteral("年度分析"));
    setFixedSize(890, 540);

    YSpeedButton1 = arrowButton(
        this, QStringLiteral("YSpeedButton1"), PreviousYear, Qt::LeftArrow, QRect(16, 10, 25, 25));
    Y_Label = named(new QLabel(this), QStringLiteral("Y_Label"));
    Y_Label->setFont(pixelFont(QStringLiteral("標楷體"), 20));
    Y_Label->setAlignment(Qt::AlignCenter);
    Y_Label->setGeometry(43, 10, 54, 26);
    Y_Label->setText(QString::number(m_program.currentYear()));
    YSpeedButton2 = arrowButton(
        this, QStringLiteral("YSpeedButton2"), NextYear, Qt::RightArrow, QRect(98, 10, 25, 25));

    cbb1 = named(new QComboBox(this), QStringLiteral("cbb1"));
    // mode() reads index 1 as income, 2 as expense and any other as comparison, so the order of
    // these names decides what each entry does.
    cbb1->addItems(YearAnalysis::modeNames());
    cbb1->setGeometry(138, 11, 130, 24);
    cbb1->setAccessibleName(QStringLiteral("比較方式"));
    cbb2 = named(new QComboBox(this), QStringLiteral("cbb2"));
    cbb2->setGeometry(276, 11, 120, 24);
    cbb2->setAccessibleName(QStringLiteral("主分類"));
    // Hidden until fillCategories shows it for the income or expense mode.
    cbb2->hide();

    auto button = [this](const QString &name, const QString &text, int x) {
        auto *b = named(new QPushButton(text, this), name);
        b->setGeometry(x, 10, 75, 25);
        return b;
    };
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("年統計"), 550);
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("列印"), 633);
    BitBtn3 = button(QStringLiteral("BitBtn3"), QStringLiteral("匯出"), 716);
    BitBtn4 = button(QStringLiteral("BitBtn4"), QStringLiteral("離開"), 799);
    QPalette maroon = BitBtn4->palette();
    maroon.setColor(QPalette::ButtonText, Maroon);
    BitBtn4->setPalette(maroon);

    // Row 0 and column 0 are headings; rows 1 to 3 by columns 1 to 12 hold the amounts.
    StringGrid1 = named(new QTableWidget(4, 13, this), QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    // December takes up what the frame leaves, so no empty strip shows at the right.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setFont(pixelFont(QStringLiteral("新細明體"), 13));
    StringGrid1->setItemDelegate(new GridDelegate(this, StringGrid1));
    StringGrid1->setAccessibleName(QStringLiteral("各月收支"));
    StringGrid1->setColumnWidth(0, 48);
    for (int c = 1; c <= 12; ++c)
        StringGrid1->setColumnWidth(c, 67);
    for (int r = 0; r < 4; ++r)
        StringGrid1->setRowHeight(r, 24);
    const int frame = 2 * StringGrid1->frameWidth();
    // Sized to fit the columns exactly (48 + 12 × 67 = 852 px wide, 96 px high) plus the frame on
    // both sides, so no scroll bar is ever needed.
    StringGrid1->setGeometry(16, 48, 48 + 12 * 67 + frame, 4 * 24 + frame);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 13; ++c) {
            auto *item = new QTableWidgetItem;
            // Only enabled, so clicking a heading never draws it in the selection colour.
            if (r == 0 || c == 0)
                item->setFlags(Qt::ItemIsEnabled); // the fixed row and column are not selectable
            StringGrid1->setItem(r, c, item);
        }
    }

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(pixelFont(QStringLiteral("新細明體"), 13));
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("收入"));
    Series1->setPen(QPen(winColor(Palette::Income), 2));
    Series2 = new QLineSeries(chart);
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QStringLiteral("支出"));
    Series2->setPen(QPen(winColor(Palette::Expense), 2));
    chart->addSeries(Series1);
    chart->addSeries(Series2);
    m_axisX = new QValueAxis(chart);
    // Thirteen ticks from 0 to 12 put every month on a whole number; the point at 0 comes from
    // m_sums index 0.
    m_axisX->setRange(0, 12);
    m_axisX->setTickCount(13);
    m_axisX->setLabelFormat(QStringLiteral("%d"));
    m_axisX->setLabelsFont(pixelFont(QStringLiteral("新細明體"), 12));
    // Amounts read with thousands separators, as everywhere else: the axis labels its ticks
    // itself.
    m_axisY = new QCategoryAxis(chart);
    // With labels on values, each category's label sits on its upper bound, which is why
    // setAmountAxis appends each step at its own amount.
    m_axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY->setLabelsFont(pixelFont(QStringLiteral("新細明體"), 11));
    chart->addAxis(m_axisX, Qt::AlignBottom);
    chart->addAxis(m_axisY, Qt::AlignLeft);
    for (QLineSeries *series : { Series1, Series2 }) {
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
    Chart1 = named(new QChartView(chart, this), QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setBackgroundBrush(Qt::white);
    Chart1->setGeometry(16, 156, 858, 368);
    Chart1->setAccessibleName(QStringLiteral("各月收支圖"));

    // Wraps a member function so that it runs inside the program's guarded call.
    auto guarded = [this](auto handler) {
        return [this, handler] { m_program.guarded([this, handler] { (this->*handler)(); }); };
    };
    // The user's steps and choices rebuild through the window's refresh, so a failure they
    // meet is reported by them and not once more by the activation after the message box.
    auto rebuilding = [this](const std::function<void()> &handler) {
        return [this, handler] {
            // Set while fillCategories or cbb1Change refill cbb2, whose index changes would
            // otherwise start rebuilds partway through.
            if (!m_filling)
                refreshByUser(m_program.prompts(), handler);
        };
    };
    // Both arrows share one handler, which receives the pressed button as its sender.
    connect(YSpeedButton1, &QToolButton::clicked, this,
        rebuilding([this] { YSpeedButton1Click(YSpeedButton1); }));
    connect(YSpeedButton2, &QToolButton::clicked, this,
        rebuilding([this] { YSpeedButton1Click(YSpeedButton2); }));
    connect(cbb1, &QComboBox::currentIndexChanged, this, rebuilding([this] { cbb1Change(); }));
    connect(cbb2, &QComboBox::currentIndexChanged, this, rebuilding([this] { cbb2Change(); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(&TYear_Month_Form::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(&TYear_Month_Form::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(&TYear_Month_Form::BitBtn3Click));
    connect(BitBtn4, &QPushButton::clicked, this, guarded(&TYear_Month_Form::BitBtn4Click));

    // Esc does the same as 離開, including removing the chart pictures.
    leaveOnEscape(this, [this] { m_program.guarded([this] { BitBtn4Click(); }); });
}

TYear_Month_Form::~TYear_Month_Form() = default;

// ---- opening and leaving -------------------------------------------------------------------

void TYear_Month_Form::openFromCalendar(int year)
{
    Y_Label->setText(QString::number(year));
    // Comparison hides cbb2, so categories are needed only for the other two modes; FormActivate
    // then rebuilds for the new year.
    if (mode() != YearAnalysis::Mode::Comparison)
        m_program.guarded([this] { fillCategories(); });
    showCentred();
    FormActivate();
}

void TYear_Month_Form::leaveToCalendar(bool deletePictures)
{
    if (deletePictures) {
        // The shown year's picture is added to the set, so it is removed along with every other
        // year's picture written while the window was open.
        m_pictures.insert(picturePath());
        for (const QString &path : std::as_const(m_pictures))
            QFile::remove(path);
        m_pictures.clear();
    }
    hide();
    m_program.RM_Main_Form->showCentred();
}

void TYear_Month_Form::BitBtn4Click()
{
    leaveToCalendar(true);
}

void TYear_Month_Form::closeEvent(QCloseEvent *event)
{
    // The close box keeps the chart picture; only 離開 and Esc remove it.
    event->accept();
    leaveToCalendar(false);
}

void TYear_Month_Form::BitBtn1Click()
{
    // Hands over to the yearly statistics window; no rebuild happens here.
    hide();
    m_program.Year_Form->showCentred();
}

// ---- year, mode and main category ------------------------------------------------------------

int TYear_Month_Form::yearShown() const
{
    QString text = Y_Label->text();
    // A " 年" suffix is stripped if present; text that is not a number gives year 0.
    text.remove(QStringLiteral(" 年"));
    return text.trimmed().toInt();
}

YearAnalysis::Mode TYear_Month_Form::mode() const
{
    switch (cbb1->currentIndex()) {
    case 1:
        return YearAnalysis::Mode::Income;
    case 2:
        return YearAnalysis::Mode::Expense;
    default:
        return YearAnalysis::Mode::Comparison;
    }
}

int TYear_Month_Form::chosenCategory() const
{
    // 0 when cbb2 is empty (index -1), which rebuild takes as no category chosen and reads
    // nothing.
    return cbb2->currentIndex() >= 0 ? cbb2->currentData().toInt() : 0;
}

QString TYear_Month_Form::picturePath() const
{
    return m_program.filePath(YearAnalysis::pictureFileName(yearShown()));
}

void TYear_Month_Form::YSpeedButton1Click(QToolButton *sender)
{
    QSpinBox *calendarYear = m_program.RM_Main_Form->Year_Label;
    // The direction comes from the pressed arrow's tool tip; any text other than PreviousYear
    // moves forward.
    const int y = yearShown() + (sender->toolTip() == PreviousYear ? -1 : 1);
    // The calendar cannot show a year outside its range; stay on the year shown then.
    if (y < calendarYear->minimum() || y > calendarYear->maximum())
        return;
    Y_Label->setText(QString::number(y));
    // The calendar follows to the same year, so the two windows do not disagree once this one is
    // left.
    calendarYear->setValue(y);
    rebuild();
}

void TYear_Month_Form::fillCategories()
{
    // Remembered before the list is cleared, so a refill keeps the same main category when it
    // still exists and falls back to the first otherwise.
    const int previous = chosenCategory();
    m_filling = true;
    // The scope guard clears m_filling on every exit, including the early return for comparison
    // and a thrown read error.
    const auto done = qScopeGuard([this] { m_filling = false; });
    cbb2->clear();
    if (mode() == YearAnalysis::Mode::Comparison) {
        cbb2->hide();
        return;
    }
    const auto categories
        = YearAnalysis(m_program.db())
              .mainCategories(m_program.currentLedger(), mode() == YearAnalysis::Mode::Income);
    for (const AnalysisCategory &category : categories)
        cbb2->addItem(category.name, category.number);
    const int kept = cbb2->findData(previous);
    // With no categories the combo stays at index -1, chosenCategory() gives 0 and the rebuild
    // shows zeros.
    cbb2->setCurrentIndex(kept >= 0 ? kept : 0);
    cbb2->show();
}

void TYear_Month_Form::cbb1Change()
{
    {
        // A new mode starts on its first main category.
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        cbb2->clear();
    }
    fillCategories();
    if (cbb2->count() > 0)
        cbb2->setCurrentIndex(0);
    rebuild();
}

void TYear_Month_Form::cbb2Change()
{
    rebuild();
}

// ---- table, chart and picture ----------------------------------------------------------------

void TYear_Month_Form::FormActivate()
{
    // Activation rebuilds through the program's prompts, so a read failure there is reported
    // through them.
    refreshOnActivation(m_program.prompts(), [this] { rebuild(); });
}

void TYear_Month_Form::rebuild()
{
    // Cleared before reading, so a failed read shows zeros and never the previous year's sums.
    m_sums = YearSums {};
    {
        // Whatever happens, the table and chart never show another year's figures: a
        // failed read leaves them at 0.
        const auto show = qScopeGuard([this] {
            showSums();
            showChart();
        });
        const YearAnalysis::Mode shown = mode();
        // Income and expense modes need a chosen category (number above 0); without one, or when
        // logged out, the zero sums are shown.
        if (m_program.loggedIn()
            && (shown == YearAnalysis::Mode::Comparison || chosenCategory() > 0)) {
            m_sums = YearAnalysis(m_program.db())
                         .sums(m_program.currentLedger(), yearShown(), shown, chosenCategory());
        }
    }
    writePicture();
}

void TYear_Month_Form::showSums()
{
    for (int m = 1; m <= 12; ++m)
        StringGrid1->item(0, m)->setText(monthName(m));
    for (int r = 1; r <= 3; ++r)
        StringGrid1->item(r, 0)->setText(RowNames[r - 1]);
    for (int m = 1; m <= 12; ++m) {
        // The cells hold plain integers; cellLook formats them with separators when they are
        // drawn.
        StringGrid1->item(IncomeRow, m)->setText(QString::number(m_sums.income[m]));
        StringGrid1->item(ExpenseRow, m)->setText(QString::number(m_sums.expense[m]));
        StringGrid1->item(BalanceRow, m)->setText(QString::number(m_sums.balance[m]));
    }
    // The delegate paints from the items, so the viewport is repainted explicitly.
    StringGrid1->viewport()->update();
}

void TYear_Month_Form::showChart()
{
    QList<QPointF> income, expense;
    qint64 largest = 0;
    // Starts at 0 so the lines begin at the axis origin; the table shows only months 1 to 12.
    for (int m = 0; m <= 12; ++m) {
        income << QPointF(m, double(m_sums.income[m]));
        expense << QPointF(m, double(m_sums.expense[m]));
        // Only income and expense are plotted, so the balance does not raise the axis, and
        // negative values never do.
        largest = std::max({ largest, m_sums.income[m], m_sums.expense[m] });
    }
    Series1->replace(income);
    Series2->replace(expense);
    setAmountAxis(axisTop(largest));
}

void TYear_Month_Form::setAmountAxis(qint64 top)
{
    // The labels are removed one by one, since each append below adds a category and old ones
    // would stay.
    const QStringList old = m_axisY->categoriesLabels();
    for (const QString &label : old)
        m_axisY->remove(label);
    // The "0" at the bottom belongs to a sliver below the axis, so that it is labelled too.
    m_axisY->setStartValue(-double(top) / 1000);
    m_axisY->append(QStringLiteral("0"), 0);
    for (int step = 1; step <= 5; ++step)
        m_axisY->append(formatAmount(top * step / 5), double(top * step / 5));
    m_axisY->setRange(0, double(top));
}

void TYear_Month_Form::writePicture()
{
    const QString path = picturePath();
    // A chart that was never shown has not been laid out at the view's size yet.
    QChart *chart = Chart1->chart();
    // A forced resize lays the chart out at the view's size, so a window that was never shown
    // still yields a full-size picture.
    if (chart->size() != QSizeF(Chart1->size())) {
        QResizeEvent resize(Chart1->size(), Chart1->size());
        QCoreApplication::sendEvent(Chart1, &resize);
    }
    // Pending layout requests are handled now, so the axes and legend are in place before
    // rendering.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QImage image(Chart1->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Renders only the chart's area of the scene, stretched to the whole image.
        Chart1->scene()->render(&painter, QRectF(image.rect()), chart->geometry());
    }
    // A success records the path for removal on leaving and clears the last failure, so a later
    // failure is reported again.
    if (image.save(path, "BMP")) {
        m_pictures.insert(path);
        m_pictureFailure.clear();
        return;
    }
    // Said once: the message box activates this window again, which rebuilds once more.
    if (m_pictureFailure == path)
        return;
    // Remembers the failing path, so the next rebuild's failure on the same path is not reported
    // twice.
    m_pictureFailure = path;
    m_program.prompts().error(QStringLiteral("無法寫入分析圖檔案：%1").arg(path));
}

// ---- drawing the table -------------------------------------------------------------------------

bool TYear_Month_Form::isSelected(int column, int row) const
{
    // The item may be missing, which counts as unselected.
    const QTableWidgetItem *item = StringGrid1->item(row, column);
    return item && item->isSelected();
}

TYear_Month_Form::CellLook TYear_Month_Form::cellLook(int column, int row) const
{
    CellLook look;
    const QTableWidgetItem *item = StringGrid1->item(row, column);
    look.text = item ? item->text() : QString();
    // Only rows 1 to 3 by columns 1 to 12 are amounts; text that is not a number is shown as 0.
    const bool amount = row >= 1 && row <= 3 && column >= 1 && column <= 12;
    const qint64 value = amount ? look.text.toLongLong() : 0;
    if (amount)
        look.text = formatAmount(value);

    const QPalette palette = StringGrid1->palette();
    // Headings take the button colours and a raised bevel.
    if (row == 0 || column == 0) {
        look.fill = palette.color(QPalette::Button);
        look.textColor = palette.color(QPalette::ButtonText);
        look.raised = true;
    } else if (isSelected(column, row)) {
        look.fill = palette.color(QPalette::Highlight);
        // A selected balance cell stays red whatever its sign.
        look.textColor
            = row == BalanceRow ? QColor(255, 0, 0) : palette.color(QPalette::HighlightedText);
    } else {
        look.fill = Qt::white;
        look.textColor = palette.color(QPalette::Text);
        if (row == BalanceRow)
            look.textColor = value < 0 ? QColor(255, 0, 0) : QColor(0, 0, 255);
        else if (row == IncomeRow && mode() == YearAnalysis::Mode::Income)
            look.textColor = QColor(0, 0, 255);
        else if (row == ExpenseRow && mode() == YearAnalysis::Mode::Expense)
            look.textColor = QColor(255, 0, 0);
    }

    // Month names are centred, row labels sit left and amounts sit right.
    if (row == 0)
        look.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    else if (column == 0)
        look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    else
        look.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return look;
}

void TYear_Month_Form::StringGrid1DrawCell(
    QPainter &painter, int column, int row, const QRect &rect) const
{
    const CellLook look = cellLook(column, row);
    painter.fillRect(rect, look.fill);
    // Light top and left edges with dark bottom and right edges give the raised look.
    if (look.raised) {
        const QPalette palette = StringGrid1->palette();
        const QRect r = rect.adjusted(0, 0, -1, -1);
        painter.setPen(palette.color(QPalette::Light));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    // Two pixels of padding on each side.
    const QRect textRect = rect.adjusted(2, 0, -2, 0);
    // A very large sum keeps all its digits: the font gets smaller rather than cut them off.
    QFont font = StringGrid1->font();
    // The grid font was set in pixels in the constructor, so pixelSize() is valid here; it shrinks
    // one pixel at a time down to 8 px, and text still too wide at 8 px is drawn as is.
    while (
        QFontMetrics(font).horizontalAdvance(look.text) > textRect.width() && font.pixelSize() > 8)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(look.textColor);
    painter.drawText(textRect, int(look.alignment), look.text);
}

// ---- print --------------------------------------------------------------------------------------

std::unique_ptr<Report> TYear_Month_Form::buildReport()
{
    auto report = std::make_unique<Report>();
    // A4 portrait in millimetres.
    report->setPageSizeMm(QSizeF(210, 297));
    report->setMarginsMm(10, 10, 10, 10);
    const double width = report->bandWidthMm();
    // Month, income, expense, balance: the table in the middle of the page.
    const double monthWidth = 30, amountWidth = 46;
    // Centres the four columns in the band: for a 190 mm band, left is (190 − 30 − 138) / 2 = 11
    // mm.
    const double left = (width - monthWidth - 3 * amountWidth) / 2;
    const QRectF columns[4]
        = { QRectF(left, 0, monthWidth, 8), QRectF(left + monthWidth, 0, amountWidth, 8),
              QRectF(left + monthWidth + amountWidth, 0, amountWidth, 8),
              QRectF(left + monthWidth + 2 * amountWidth, 0, amountWidth, 8) };

    auto &title
        = report->addBand(ReportBand::Kind::ReportTitle, 18, QStringLiteral("ReportTitle1"));
    // The bracketed names are placeholders filled by the setVariable calls at the end.
    auto &heading = title.addText(QRectF(0, 2, width, 12), QStringLiteral("[ReportTitle]"),
        Report::font(ReportFonts::Kai, 28, true), Qt::AlignHCenter | Qt::AlignVCenter);
    heading.color = Maroon;

    auto &header = report->addBand(ReportBand::Kind::PageHeader, 9, QStringLiteral("PageHeader1"));
    const QStringList titles = { QStringLiteral("[MonthTitle]"), QStringLiteral("[CashInTitle]"),
        QStringLiteral("[CashOutTitle]"), QStringLiteral("[CashSunTitle]") };
    for (int c = 0; c < 4; ++c) {
        auto &item = header.addText(columns[c], titles[c],
            Report::font(ReportFonts::Ming, 16, true), Qt::AlignHCenter | Qt::AlignVCenter);
        item.frame = ReportItem::TopLine | ReportItem::BottomLine;
    }

    auto &table = report->addBand(ReportBand::Kind::MasterData, 8, QStringLiteral("MasterData1"));
    const QStringList lists = { QStringLiteral("[MonthStr]"), QStringLiteral("[CashInStr]"),
        QStringLiteral("[CashOutStr]"), QStringLiteral("[CashSunStr]") };
    for (int c = 0; c < 4; ++c) {
        auto &item = table.addText(columns[c], lists[c],
            Report::font(ReportFonts::Ming, 16, c == 0), Qt::AlignHCenter | Qt::AlignTop);
        // Each column's text is all twelve months joined by newlines, so one growing row holds the
        // whole table.
        item.growHeight = true;
        item.wordWrap = false;
        item.stretchToBand = true;
        // The bottom line closes the table above the chart.
        item.frame = (c == 0 ? ReportItem::LeftLine | ReportItem::RightLine : ReportItem::RightLine)
            | ReportItem::BottomLine;
        if (c == 0)
            item.color = Olive;
    }

    // The picture is read from disk; when it is missing it is written now and read once more.
    QImage picture(picturePath());
    if (picture.isNull()) {
        writePicture();
        picture.load(picturePath());
    }
    auto &chart = report->addBand(ReportBand::Kind::MasterData, 10, QStringLiteral("MasterData2"));
    const double chartHeight
        = picture.isNull() ? 80 : width * picture.height() / std::max(1, picture.width());
    auto &picture1 = chart.addPicture(QRectF(0, 6, width, chartHeight), picture);
    picture1.name = QStringLiteral("Picture1");
    picture1.stretch = true;
    picture1.centreHorizontally = true;

    auto &footer = report->addBand(ReportBand::Kind::PageFooter, 6, QStringLiteral("PageFooter1"));
    footer.addText(QRectF(width - 30, 0, 30, 5), QStringLiteral("[Page#]"),
        Report::font(ReportFonts::Ming, 13), Qt::AlignRight);

    // Uses the sums of the last rebuild, the same ones the table shows.
    QStringList months, income, expense, balance;
    for (int m = 1; m <= 12; ++m) {
        months << monthName(m);
        income << formatAmount(m_sums.income[m]);
        expense << formatAmount(m_sums.expense[m]);
        balance << formatAmount(m_sums.balance[m]);
    }
    const QString newline = QStringLiteral("\n");
    report->setVariable(QStringLiteral("MonthStr"), months.join(newline));
    report->setVariable(QStringLiteral("CashInStr"), income.join(newline));
    report->setVariable(QStringLiteral("CashOutStr"), expense.join(newline));
    report->setVariable(QStringLiteral("CashSunStr"), balance.join(newline));
    report->setVariable(QStringLiteral("ReportTitle"),
        QString::number(yearShown()) + QStringLiteral("年度分析報表"));
    report->setVariable(QStringLiteral("MonthTitle"), QStringLiteral("月份"));
    report->setVariable(QStringLiteral("CashInTitle"), RowNames[0]);
    report->setVariable(QStringLiteral("CashOutTitle"), RowNames[1]);
    report->setVariable(QStringLiteral("CashSunTitle"), RowNames[2]);
    report->setVariable(
        QStringLiteral("UserStr"), QStringLiteral("製表人：") + m_program.currentLedger());
    return report;
}

void TYear_Month_Form::BitBtn2Click()
{
    std::unique_ptr<Report> report = buildReport();
    m_program.prompts().preview(*report);
}

// ---- export -------------------------------------------------------------------------------------

void TYear_Month_Form::BitBtn3Click()
{
    const QString path = WorkbookExport::askPath(
        m_program.prompts(), QString::number(yearShown()) + QStringLiteral("年度分析.xlsx"));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    exportTo(path);
}

void TYear_Month_Form::exportTo(const QString &path)
{
    const std::unique_ptr<Workbook> book = WorkbookExport::start(m_program.prompts());
    // Without a workbook nothing is exported.
    if (!book)
        return;
    Sheet &sheet = book->addSheet(QStringLiteral("記帳本-年度分析表"));

    sheet.setText(QStringLiteral("A1"), m_program.currentLedger() + QStringLiteral(" 的分析表"));
    sheet.merge(QStringLiteral("A1:F1"));
    sheet.setFontColor(QStringLiteral("A1:F1"), Navy);
    sheet.setFontSize(QStringLiteral("A1:F1"), 16);
    sheet.setHorizontalAlignment(QStringLiteral("A1:F1"), CellStyle::Align::Centre);
    sheet.setText(
        QStringLiteral("A3"), QString::number(yearShown()) + QStringLiteral("年度分析表"));
    sheet.merge(QStringLiteral("A3:F3"));
    sheet.setFontColor(QStringLiteral("A3:F3"), Navy);
    sheet.setHorizontalAlignment(QStringLiteral("A3:F3"), CellStyle::Align::Centre);

    const QStringList heads = { QStringLiteral("月份"), RowNames[0], RowNames[1], RowNames[2] };
    for (int c = 0; c < 4; ++c)
        sheet.setText(5, c + 1, heads[c]);
    sheet.setFill(QStringLiteral("A5:D5"), QColor(184, 204, 228));
    sheet.setHorizontalAlignment(QStringLiteral("A5:D5"), CellStyle::Align::Centre);

    // Months fill rows 7 to 18, with row 6 left blank under the headings.
    for (int m = 1; m <= 12; ++m) {
        sheet.setText(m + 6, 1, monthName(m));
        sheet.setNumber(m + 6, 2, double(m_sums.income[m]));
        sheet.setNumber(m + 6, 3, double(m_sums.expense[m]));
        sheet.setNumber(m + 6, 4, double(m_sums.balance[m]));
    }
    sheet.setColumnWidth(1, 8);
    for (int c = 2; c <= 4; ++c)
        sheet.setColumnWidth(c, 14);

    QImage picture(picturePath());
    if (picture.isNull()) {
        writePicture();
        picture.load(picturePath());
    }
    if (!picture.isNull()) {
        // About as wide as the columns F to N, where the chart sits beside the table.
        const double scale = std::min(1.0, 600.0 / std::max(1, picture.width()));
        sheet.insertPicture(QStringLiteral("F5"), picture, scale);
    }

    try {
        // A save failure is shown as a message rather than passed on to the caller.
        book->save(path);
    } catch (const WorkbookError &e) {
        m_program.prompts().error(e.message());
    }
}
