/*
 * Paints a five-row number drum and turns mouse drags and wheel turns into whole-value steps.
 * Input handlers only record the pointer's row (`m_mousePos`) and a pixel offset (`m_offset`) and
 * ask for a repaint. `paintEvent` turns an offset of a full row into one step of `m_value`, then
 * draws the value and its neighbours at their shifted heights. Every paint emits
 * `signal_valueChanged`, so listeners also hear about repaints that left the value unchanged.
 */
#include "DateTime/TimeScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TimeScrollBar::TimeScrollBar(QWidget *parent)
    : QWidget(parent)
{
    // The colour table is filled before any paint reads it through `DateTime::color()`.
    DateTime::MapInsert::initColor();
    if (parent)
        setFixedSize(parent->size());
}

void TimeScrollBar::setValue(int value)
{
    m_value = value;
    update();
}

int TimeScrollBar::value() const
{
    return m_value;
}

// Only `setRang` clamps the value into the range; `setValue` stores what it is given.
void TimeScrollBar::setRang(int min, int max)
{
    m_min = min;
    m_max = max;
    m_value = qMax(min, qMin(max, m_value));
}

// Example: a height of 200 over the 5 rows of `m_device` gives rows of 40 px.
int TimeScrollBar::rowHeight() const
{
    return height() / m_device;
}

void TimeScrollBar::mousePressEvent(QMouseEvent *event)
{
    m_mousePos = event->pos().y();
    update();
}

void TimeScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    const int pos = event->pos().y();
    // Nothing lies beyond either end of the range, so the drum does not move there.
    if ((m_value == m_min && pos >= m_mousePos) || (m_value == m_max && pos <= m_mousePos))
        return;
    const int row = rowHeight();
    // The offset is kept within one row either way, because `stepByOffset` steps the value at most
    // once per paint.
    m_offset = qBound(-row, pos - m_mousePos, row);
    update();
}

void TimeScrollBar::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    // A drag that ends past half a row completes the step, a shorter one springs back.
    const int half = height() / (2 * m_device);
    const int row = rowHeight();
    if (m_offset >= half)
        m_offset = row;
    else if (m_offset <= -half)
        m_offset = -row;
    else
        m_offset = 0;
    update();
}

void TimeScrollBar::wheelEvent(QWheelEvent *event)
{
    // `angleDelta` is in eighths of a degree. A usual notch of 120 gives 120 / 8 / 15 = 1 step,
    // while a smaller delta such as 60 gives 0 steps through integer division.
    const int steps = event->angleDelta().y() / 8 / 15;
    m_offset = steps * rowHeight();
    update();
}

void TimeScrollBar::stepByOffset()
{
    const int row = rowHeight();
    int offset = m_offset;
    // A drag downward (positive offset) shows smaller values, so it decreases the value. Moving
    // `m_mousePos` by a row lets the same drag carry on from the new value without jumping.
    if (offset >= row && m_value > m_min) {
        m_mousePos += row;
        offset -= row;
        setValue(m_value - m_step);
    } else if (offset <= -row && m_value < m_max) {
        m_mousePos -= row;
        offset += row;
        setValue(m_value + m_step);
    }
    // At either end the leftover offset is dropped, so the drum never slides past the first or
    // last value.
    if (m_value == m_max || m_value == m_min)
        offset = 0;
    m_offset = offset;
}

void TimeScrollBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A range holding one value draws nothing and emits nothing.
    if (m_min == m_max)
        return;
    stepByOffset();
    const int row = rowHeight();
    paintBackground(painter);
    paintLine(painter);
    paintText(painter, m_value, m_offset, 15);
    int pointSize = 15;
    // With 5 rows this runs for i = 1 and 2. Neighbours one row away are drawn at 13 pt and those
    // two rows away at 11 pt; values outside the range leave their rows empty.
    for (int i = 1; i <= m_device / 2; ++i) {
        pointSize -= 2;
        if (m_value - m_step * i >= m_min)
            paintText(painter, m_value - m_step * i, m_offset - row * i, pointSize);
        if (m_value + m_step * i <= m_max)
            paintText(painter, m_value + m_step * i, m_offset + row * i, pointSize);
    }
    emit signal_valueChanged(value());
}

void TimeScrollBar::paintBackground(QPainter &painter)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(DateTime::color().value(DateTime::BACK_CROUND));
    painter.drawRect(rect());
    painter.restore();
}

void TimeScrollBar::paintLine(QPainter &painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(DateTime::color().value(DateTime::LINE), 1);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The two lines frame the middle of five rows.
    const int fifth = height() / 5;
    painter.drawLine(0, fifth * 2, width(), fifth * 2);
    painter.drawLine(0, fifth * 3, width(), fifth * 3);
    painter.restore();
}

void TimeScrollBar::paintText(QPainter &painter, int value, int offset, int pointSize)
{
    painter.save();
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSize(pointSize);
    painter.setFont(font);
    // Only a value resting exactly in the middle row is drawn dark.
    const int colorKey = offset == 0 ? DateTime::CURRENT_TEXT : DateTime::DISABLE_TEXT;
    painter.setPen(DateTime::color().value(colorKey));
    // Values up to 9 get a leading zero, so 7 is shown as "07".
    const QString text = value <= 9 ? QStringLiteral("0%1").arg(value) : QString::number(value);
    const int lineHeight = painter.fontMetrics().height();
    // The text box is centred on the widget's middle and moved by the offset, which is how dragged
    // numbers follow the pointer.
    const QRect box(0, height() / 2 + offset - lineHeight / 2, width(), lineHeight);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}
