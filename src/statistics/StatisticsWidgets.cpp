/*
 * Shared pieces of the statistics screens. Small helpers make fonts and arrow tool buttons.
 * StatusPanels paints status-bar cells of fixed widths with text, or with an owner-drawn callback.
 * TotalRowDelegate bolds and colours the total row of a summary list and caches size hints.
 * StatisticsChart shows one bar per ChartPoint in a single stacked series, spreads the bars over a
 * fixed palette of bar sets and picks rounded y-axis ticks. It also skips or narrows rebuilds when
 * the points have not changed.
 */
#include "statistics/StatisticsWidgets.h"

#include "statistics/CategorySummary.h"
#include "ui/ArrowIcon.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/StatusBarRole.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStackedBarSeries>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>

QFont statisticsFont(const QString &family, int pixelSize, bool bold)
{
    return namedFont(family, pixelSize, bold);
}

// The hint serves as both tooltip and accessible name. The button is placed by fixed geometry, not
// by a layout.
QToolButton *arrowButton(QWidget *parent, const QString &name, const QString &hint,
    Qt::ArrowType arrow, const QRect &geometry)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(arrowIcon(arrow));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setGeometry(geometry);
    return button;
}

// ---------------------------------------------------------------------------------------

StatusPanels::StatusPanels(const QList<int> &widths, QWidget *parent)
    : QWidget(parent)
    , m_widths(widths)
{
    presentAsStatusBar(this);
    // One text and one alignment per panel width, starting empty and left-aligned.
    for (int i = 0; i < widths.size(); ++i) {
        m_texts << QString();
        m_alignments << (Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void StatusPanels::setPanelText(int panel, const QString &text)
{
    // Out-of-range panels are ignored, and unchanged text causes no repaint.
    if (panel < 0 || panel >= m_texts.size() || m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    update();
}

void StatusPanels::setPanelAlignment(int panel, Qt::Alignment alignment)
{
    // Does not repaint; the new alignment shows at the next paint.
    if (panel >= 0 && panel < m_alignments.size())
        m_alignments[panel] = alignment;
}

// Listed panels are painted by draw instead of their text.
void StatusPanels::setOwnerDrawn(const QList<int> &panels, DrawPanel draw)
{
    m_ownerDrawn = panels;
    m_draw = std::move(draw);
    update();
}

QRect StatusPanels::panelRect(int panel) const
{
    int left = 0;
    // A panel starts after the widths before it: for widths 100, 80 and 60, panel 2 starts at 180.
    for (int i = 0; i < panel && i < m_widths.size(); ++i)
        left += m_widths[i];
    // A panel index past the widths gets width 0.
    int width = panel < m_widths.size() ? m_widths[panel] : 0;
    // The last panel runs to the right edge, as status bars do.
    if (panel == m_widths.size() - 1)
        width = std::max(width, this->width() - left);
    return QRect(left, 0, width, height());
}

void StatusPanels::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setFont(font());
    const QColor shadow = palette().mid().color();
    const QColor light = palette().light().color();
    for (int i = 0; i < m_widths.size(); ++i) {
        // The cell is inset one pixel top and bottom and two at the right to leave a gap between
        // panels.
        const QRect r = panelRect(i).adjusted(0, 1, -2, -1);
        // Dark top and left edges with light bottom and right edges draw a sunken bevel.
        painter.setPen(shadow);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        if (m_ownerDrawn.contains(i) && m_draw) {
            painter.save();
            // The clip keeps the callback off the left border; save and restore undo the clip and
            // pen.
            painter.setClipRect(r.adjusted(1, 0, 0, 0));
            m_draw(painter, i, r);
            painter.restore();
        } else if (!m_texts[i].isEmpty()) {
            painter.setPen(palette().windowText().color());
            // Text is inset two pixels at each side and centred over the full widget height.
            painter.drawText(
                QRect(r.left() + 2, 0, r.width() - 4, height()), int(m_alignments[i]), m_texts[i]);
        }
    }
}

// ---------------------------------------------------------------------------------------

void TotalRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The total row is recognised by column 0 holding CategorySummary::TotalCaption.
    const bool total = index.siblingAtColumn(0).data().toString() == CategorySummary::TotalCaption;
    option->font.setBold(total);
    if (!total)
        return;
    QColor colour;
    // In the total row, column 1 takes the income colour and column 3 the expense colour.
    // HighlightedText is set too, so the colour survives selection.
    if (index.column() == 1)
        colour = winColor(Palette::Income);
    else if (index.column() == 3)
        colour = winColor(Palette::Expense);
    if (colour.isValid()) {
        option->palette.setColor(QPalette::Text, colour);
        option->palette.setColor(QPalette::HighlightedText, colour);
    }
}

QSize TotalRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // What the size depends on in these lists: the text, the view's font, bold in the total
    // row, and the column's alignment.
    const bool total = index.siblingAtColumn(0).data().toString() == CategorySummary::TotalCaption;
    // The fields are joined by the 0x1F separator so that neighbouring values cannot run together
    // into the same key.
    const QString key = QStringLiteral("%1\x1F%2\x1F%3\x1F%4\x1F%5")
                            .arg(option.font.family())
                            .arg(option.font.pixelSize())
                            .arg(int(total))
                            .arg(index.data(Qt::TextAlignmentRole).toInt())
                            .arg(index.data().toString());
    const auto found = m_sizes.constFind(key);
    if (found != m_sizes.constEnd())
        return *found;
    // The cache is emptied whole once it passes 20000 entries, which bounds its memory.
    if (m_sizes.size() > 20000)
        m_sizes.clear();
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    m_sizes.insert(key, size);
    return size;
}

// ---------------------------------------------------------------------------------------

namespace {
// Labels must be unique on a category axis; invisible spaces keep equal names apart.
QString uniqueLabel(const QString &label, QSet<QString> &taken)
{
    // Appends zero-width spaces until the label is free: a second "Food" becomes "Food" plus one,
    // and a third gets two.
    QString candidate = label;
    while (taken.contains(candidate))
        candidate += QChar(0x200B);
    taken.insert(candidate);
    return candidate;
}

// Wraps greedily one character at a time. Each line keeps at least one character even if wider
// than width, and the text is HTML-escaped because lines are joined with <br>.
QString wrapLabel(const QString &text, const QFontMetrics &metrics, int width)
{
    QString wrapped;
    QString line;
    for (const QChar c : text) {
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > width) {
            wrapped += line.toHtmlEscaped() + QStringLiteral("<br>");
            line.clear();
        }
        line += c;
    }
    return wrapped + line.toHtmlEscaped();
}

// Rounds a fifth of the maximum up to 1, 2, 5 or 10 times a power of ten. For 12345 the fifth is
// 2469, the power is 1000, and 1000 and 2000 fall short, so the step is 5000. A maximum of 0 gives
// 1. The result is never below minimumStep.
qint64 niceStep(qint64 maximum, int minimumStep)
{
    const double rough = std::max<double>(double(maximum) / 5.0, 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : { 1.0, 2.0, 5.0, 10.0 }) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    return std::max<qint64>(qint64(step), std::max(minimumStep, 1));
}
} // namespace

// labelStep is the smallest y-axis step setPoints will use.
StatisticsChart::StatisticsChart(int labelStep, QWidget *parent)
    : QChartView(parent)
    , m_labelStep(labelStep)
{
    QChart *c = chart();
    c->legend()->hide();
    c->setTitle(QString());
    c->setBackgroundBrush(Qt::white);
    c->setBackgroundRoundness(0);
    c->setAnimationOptions(QChart::NoAnimation);
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setMargins(QMargins(6, 6, 10, 4));
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(Qt::white);

    Series1 = new QStackedBarSeries(c);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setBarWidth(0.7);
    c->addSeries(Series1);
    m_axisX = new QBarCategoryAxis(c);
    m_axisX->setTruncateLabels(false);
    m_axisX->setLabelsFont(statisticsFont(QStringLiteral("新細明體"), 12));
    m_axisX->setGridLineVisible(false);
    m_axisY = new QValueAxis(c);
    // Amounts read with thousands separators here too.
    m_axisY->setLabelFormat(QStringLiteral("%'.0f"));
    m_axisY->setLabelsFont(statisticsFont(QStringLiteral("新細明體"), 11));
    // A placeholder range until the first setPoints.
    m_axisY->setRange(0, 100);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    Series1->attachAxis(m_axisX);
    Series1->attachAxis(m_axisY);
}

QColor StatisticsChart::barColor(int index)
{
    static const QList<QColor> colours { QColor(220, 50, 47), QColor(38, 139, 210),
        QColor(133, 153, 0), QColor(255, 193, 7), QColor(108, 113, 196), QColor(42, 161, 152),
        QColor(203, 75, 22), QColor(211, 54, 130), QColor(88, 110, 117), QColor(0, 128, 0),
        QColor(128, 0, 128), QColor(0, 0, 160), QColor(181, 137, 0), QColor(0, 160, 200),
        QColor(160, 82, 45), QColor(112, 128, 144) };
    // Ties this list's length to PaletteSize, which the bar-set arithmetic relies on.
    static_assert(PaletteSize == 16);
    // Colours repeat every 16 indexes.
    return colours.at(index % colours.size());
}

void StatisticsChart::clearPoints()
{
    setPoints({});
}

void StatisticsChart::setPoints(const QList<ChartPoint> &points)
{
    // Every activation recomputes the chart, mostly to the same bars: what is already drawn
    // stays, since laying out hundreds of category labels again costs far more than the rest.
    if (points == m_points && !Series1->barSets().isEmpty())
        return;
    // Changes only the values when it can, otherwise builds the bars anew.
    if (!replaceValues(points))
        rebuildBars(points);
    m_points = points;
    qint64 maximum = 0;
    for (const ChartPoint &point : points)
        maximum = std::max(maximum, point.value);
    const qint64 step = niceStep(maximum, m_labelStep);
    // The top is the maximum rounded up to a whole step: 12345 with step 5000 gives 15000. It is
    // at least one step, so an all-zero chart still has a range.
    const qint64 top = std::max<qint64>(step, (maximum + step - 1) / step * step);
    // Ticks fall every step counted from 0.
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    m_axisY->setTickInterval(double(step));
    m_axisY->setRange(0, double(top));
    relabel();
}

bool StatisticsChart::replaceValues(const QList<ChartPoint> &points)
{
    const QList<QBarSet *> sets = Series1->barSets();
    // The fast path needs the same number of points and existing bar sets.
    if (points.size() != m_points.size() || sets.isEmpty())
        return false;
    QList<int> changed;
    for (int i = 0; i < points.size(); ++i) {
        if (points[i].value != m_points[i].value)
            changed << i;
    }
    // Each replaced value lays the bars out again; beyond a few, building anew is cheaper.
    if (changed.size() > PaletteSize)
        return false;
    for (const int i : changed)
        sets[i % PaletteSize]->replace(i, double(points[i].value));
    return true;
}

void StatisticsChart::rebuildBars(const QList<ChartPoint> &points)
{
    Series1->clear();
    const int n = int(points.size());
    // A bar set has one colour, and every set holds a bar item for every column. One set per
    // palette colour, holding values only in that colour's columns, keeps each bar in its own
    // colour at full width with at most PaletteSize × n items (a set per bar would give n × n).
    const int sets = std::min(n, PaletteSize);
    // Each set holds n values with zeros outside its own columns: for 40 points there are 16 sets,
    // and point 17 appears only in set 1.
    QList<QList<qreal>> values(sets, QList<qreal>(n, 0.0));
    for (int i = 0; i < n; ++i)
        values[i % PaletteSize][i] = double(points[i].value);
    QList<QBarSet *> barSets;
    for (int c = 0; c < sets; ++c) {
        auto *set = new QBarSet(QString());
        set->append(values[c]);
        set->setColor(barColor(c));
        set->setPen(Qt::NoPen);
        barSets << set;
    }
    Series1->append(barSets);
}

void StatisticsChart::relabel()
{
    const int n = int(m_points.size());
    if (n == 0) {
        // An axis without categories keeps drawing its old labels; one blank one clears them.
        setCategories({ QStringLiteral(" ") });
        return;
    }
    const QFontMetrics metrics(m_axisX->labelsFont());
    // 70 pixels are kept for the y axis and margins, with a floor of 40.
    const int plotWidth = std::max(40, width() - 70);
    // The width per bar less 4, but never narrower than one U+4E00 character. An 870-pixel view
    // with 20 bars gives 800 / 20 - 4 = 36.
    const int slot = std::max(metrics.horizontalAdvance(QChar(0x4E00)), plotWidth / n - 4);
    QStringList labels;
    QSet<QString> taken;
    for (int i = 0; i < n; ++i) {
        // Each label keeps within its bar's width (the axis drops labels that overlap) and
        // neighbours alternate in height so that they read apart.
        QString label = wrapLabel(m_points[i].label, metrics, slot - 4);
        // Odd labels start with a blank line, so they sit one line lower than their neighbours.
        if (i % 2 == 1)
            label = QStringLiteral("<br>") + label;
        // Uniqueness is checked after wrapping, on the final label text.
        labels << uniqueLabel(label, taken);
    }
    setCategories(labels);
}

void StatisticsChart::setCategories(const QStringList &labels)
{
    // The axis measures every label anew on each change, even to the same labels.
    if (m_axisX->categories() != labels)
        m_axisX->setCategories(labels);
}

void StatisticsChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    // The label width depends on the view's width, so a resize wraps them again.
    relabel();
}

bool StatisticsChart::savePicture(const QString &path)
{
    // The chart lays itself out lazily; bring it up to date before rendering it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Renders the view into a white image of its own size.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter is closed by the end of its block before the image is saved.
        QPainter painter(&image);
        render(&painter);
    }
    // Saved as BMP; returns whether the save succeeded.
    return image.save(path, "BMP");
}
