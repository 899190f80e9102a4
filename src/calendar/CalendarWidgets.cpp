/*
 * Small painted widgets for the month calendar window. DayCell draws a stack of coloured
 * single-line texts in a grid cell and emits hover and press signals that carry the cell itself.
 * YearSpinBox turns its arrows and step keys around and signals Enter after the spin box has
 * handled the key. PanelStatusBar paints fixed-width sunken panels, each showing its text or drawn
 * by a callback. ClickLabel signals a left click released inside it, and ElidedLabel paints its
 * text cut short with an ellipsis to fit its width.
 */
#include "calendar/CalendarWidgets.h"

#include "ui/StatusBarRole.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
constexpr int CellPadding = 4;

QFont cellFont(int pixelSize)
{
    QFont font;
    font.setFamilies({ QStringLiteral("新細明體"), QStringLiteral("PMingLiU"),
        QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC") });
    font.setPixelSize(pixelSize);
    return font;
}

// CJK fonts carry a tall line gap; the cell's three lines use a tighter one so that they
// fit into its 70 pixels.
int lineAdvance(int pixelSize)
{
    // Worked numbers: the 19 px day number advances 22 px and each 16 px amount 19 px (19.2
    // truncated), so three lines starting at 2 px end at 62, inside the 70 px cell.
    return pixelSize * 6 / 5;
}
} // namespace

DayCell::DayCell(QWidget *parent)
    : QWidget(parent)
    , m_background(Qt::white)
{
    // Without tracking, mouseMoveEvent would come only while a button is held, and hovered would
    // not follow the bare pointer.
    setMouseTracking(true);
    setFont(cellFont(19));
}

void DayCell::clear()
{
    // An already empty cell is not repainted, so refilling a page does not repaint its blank cells
    // again.
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    update();
}

void DayCell::addLine(const Line &line)
{
    m_lines.append(line);
    update();
}

QString DayCell::text() const
{
    // An empty result means the cell has no lines; the calendar uses that to tell a blank cell
    // from a day.
    QStringList texts;
    for (const Line &line : m_lines)
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

void DayCell::setBackground(const QColor &color)
{
    if (m_background == color)
        return;
    m_background = color;
    update();
}

void DayCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    // A faint rule on the right and bottom edges marks the grid without boxing each day.
    painter.setPen(QColor(0xE4, 0xE8, 0xEC));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);

    // Lines stack downward from 2 px; each box is as tall as its line's advance, and any line
    // below the cell's bottom is simply cut off by the widget.
    int top = 2;
    for (const Line &line : m_lines) {
        const int advance = lineAdvance(line.pixelSize);
        painter.setFont(cellFont(line.pixelSize));
        painter.setPen(line.color);
        const QRect box(CellPadding, top, width() - 2 * CellPadding, advance);
        // The line's own horizontal alignment is kept, and it is centred vertically in its box.
        painter.drawText(
            box, int(line.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line.text);
        top += advance;
    }
}

void DayCell::mouseMoveEvent(QMouseEvent *event)
{
    emit hovered(this);
    QWidget::mouseMoveEvent(event);
}

void DayCell::mousePressEvent(QMouseEvent *event)
{
    // Accepting keeps the press from passing on to the window beneath.
    event->accept();
    emit pressed(this);
}

YearSpinBox::YearSpinBox(QWidget *parent)
    : QSpinBox(parent)
{ }

void YearSpinBox::stepBy(int steps)
{
    // Negated, so the up arrow, Page Up or the wheel moves to an earlier year and down to a later
    // one.
    QSpinBox::stepBy(-steps);
}

QAbstractSpinBox::StepEnabled YearSpinBox::stepEnabled() const
{
    // Must stay in step with stepBy: at 9999 the base class disables up, but up now lowers the
    // year, so it is down that gets disabled.
    const StepEnabled natural = QSpinBox::stepEnabled();
    StepEnabled swapped = StepNone;
    if (natural & StepUpEnabled)
        swapped |= StepDownEnabled;
    if (natural & StepDownEnabled)
        swapped |= StepUpEnabled;
    return swapped;
}

void YearSpinBox::keyPressEvent(QKeyEvent *event)
{
    // Read before the base class handles the key, so the typed year is taken in first and only
    // then is enterPressed emitted.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QSpinBox::keyPressEvent(event);
    if (enter)
        emit enterPressed();
}

// One text and one owner-drawn flag per panel, all starting as plain empty text.
PanelStatusBar::PanelStatusBar(const QList<int> &widths, QWidget *parent)
    : QWidget(parent)
    , m_widths(widths)
    , m_texts(widths.size())
    , m_ownerDrawn(widths.size(), false)
{
    presentAsStatusBar(this);
}

void PanelStatusBar::setPanelText(int panel, const QString &text)
{
    // Out-of-range panels are ignored; an unchanged text causes no repaint.
    if (panel < 0 || panel >= panelCount() || m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    update();
}

void PanelStatusBar::setOwnerDrawn(int panel, bool ownerDrawn)
{
    if (panel < 0 || panel >= panelCount() || m_ownerDrawn[panel] == ownerDrawn)
        return;
    m_ownerDrawn[panel] = ownerDrawn;
    update();
}

QRect PanelStatusBar::panelRect(int panel) const
{
    // Left edge is the sum of earlier widths: with widths 200, 200, 82, 50 the third panel starts
    // at 400, and the last spans from 482 to the bar's right edge.
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += m_widths[i];
    // The last panel reaches the right edge, as status bars do.
    const int width = panel == panelCount() - 1 ? this->width() - left : m_widths.value(panel);
    return QRect(left, 0, width, height());
}

void PanelStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawLine(0, 0, width() - 1, 0);
    for (int i = 0; i < panelCount(); ++i) {
        const QRect box = panelRect(i).adjusted(1, 2, -2, -1);
        // A sunken frame per panel, as status bars have.
        painter.setPen(palette().mid().color());
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(palette().light().color());
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
        // Inside the sunken frame; clipping keeps both the callback's drawing and long text within
        // the panel.
        const QRect inner = box.adjusted(1, 1, 0, 0);
        painter.save();
        painter.setClipRect(inner);
        // The callback is used only when the panel is flagged and a callback is set; otherwise the
        // panel's text is drawn.
        if (m_ownerDrawn[i] && m_draw) {
            m_draw(painter, i, inner);
        } else {
            painter.setPen(palette().windowText().color());
            painter.drawText(
                inner.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, m_texts[i]);
        }
        painter.restore();
    }
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the label, after dragging away, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

QString ElidedLabel::shownText() const
{
    // Cut to the contents width, so isElided tells whether the whole text shows.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::isElided() const
{
    return shownText() != text();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Replaces QLabel's own drawing, so the shortened text is what appears, with the label's
    // alignment.
    painter.drawText(contentsRect(), int(alignment()), shownText());
}
