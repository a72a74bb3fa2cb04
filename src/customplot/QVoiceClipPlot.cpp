/*
 * Drives the clip-editing plot. The constructor styles the axes with an h:m:s time ticker and
 * creates the play line, the left and right clip lines, a time label and a shaded rectangle.
 * Public setters and mouse drags both update the stored millisecond times. placeLine then converts
 * them to axis seconds, fitRect stretches the rectangle between the clip lines, and attachLabel
 * with placeLabel hangs the label on the line just moved. A drag keeps the left line at least
 * m_VoiceClipOffset ms before the right one and emits signal_change_clipduration. Releasing a
 * dragged play line emits signal_change_playtime, and setPlayTime is ignored during that drag.
 */
#include "customplot/QVoiceClipPlot.h"

namespace {

QPen linePen(const QColor &color, int width, Qt::PenStyle style)
{
    return QPen(QBrush(color), width, style, Qt::SquareCap, Qt::BevelJoin);
}

// Two digits for values below ten, plain decimal otherwise.
QString twoDigits(qint64 value)
{
    // Pads to two characters, so 7 becomes "07" and 12 stays "12".
    return value > 9 ? QString::number(value) : QStringLiteral("0") + QString::number(value);
}

} // namespace

QVoiceClipPlot::QVoiceClipPlot(QWidget *parent)
    : QCustomPlot(parent)
{
    // initLook must run first, because initItems hands the pens it sets to makeLine.
    initLook();
    initItems();
}

void QVoiceClipPlot::initLook()
{
    // Each "Sel" pen is a line's normal pen and each "Seled" pen its selected pen, as makeLine
    // passes them; the play line is thinner than the clip lines.
    m_VoiceClipPlaySelPen = linePen(Qt::red, 2, Qt::SolidLine);
    m_VoiceClipPlaySeledPen = linePen(QColor(35, 255, 10), 2, Qt::DashLine);
    m_VoiceClipSelPen = linePen(QColor(250, 190, 25), 3, Qt::SolidLine);
    m_VoiceClipSeledPen = linePen(QColor(35, 255, 100), 3, Qt::DashLine);

    // Only item selection is enabled, so dragging does not pan the axes and the wheel does not
    // zoom them; drags reach mouseMoveEvent to move lines.
    setInteractions(QCP::iSelectItems);
    plotLayout()->setMargins(QMargins(30, 0, 30, 0));
    plotLayout()->setColumnSpacing(0);
    plotLayout()->setRowSpacing(0);

    xAxis->grid()->setSubGridVisible(true);
    yAxis->grid()->setSubGridVisible(true);
    const QPen axisPen(QBrush(Qt::black), 1, Qt::SolidLine);
    xAxis->setBasePen(axisPen);
    xAxis->setTickPen(axisPen);
    xAxis->setSubTickPen(axisPen);
    xAxis->setTickLabelColor(Qt::darkCyan);
    const QCPLineEnding arrow(QCPLineEnding::esSpikeArrow, 8, 10);
    xAxis->setUpperEnding(arrow);
    yAxis->setUpperEnding(arrow);

    // The ticker reads x coordinates as seconds, which is why every stored millisecond time is
    // multiplied by 0.001 before it is placed.
    QSharedPointer<QCPAxisTickerTime> ticker(new QCPAxisTickerTime);
    ticker->setTimeFormat(QStringLiteral("%h:%m:%s"));
    ticker->setTickCount(10);
    ticker->setTickStepStrategy(QCPAxisTicker::tssReadability);
    xAxis->setTicker(ticker);
}

void QVoiceClipPlot::initItems()
{
    m_VoiceClipPlayLine = makeLine(m_VoiceClipPlaySelPen, m_VoiceClipPlaySeledPen);
    m_VoiceClipLeftLine = makeLine(m_VoiceClipSelPen, m_VoiceClipSeledPen);
    m_VoiceClipRightLine = makeLine(m_VoiceClipSelPen, m_VoiceClipSeledPen);

    // Shown only through setClipVisible; not selectable, so a click on it never selects it instead
    // of a line.
    m_VoiceClipTracerLabel = new QCPItemText(this);
    m_VoiceClipTracerLabel->setLayer(QStringLiteral("overlay"));
    m_VoiceClipTracerLabel->setText(QStringLiteral("00:00:00"));
    m_VoiceClipTracerLabel->setPen(QPen(Qt::red));
    m_VoiceClipTracerLabel->setBrush(QBrush(Qt::white));
    m_VoiceClipTracerLabel->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_VoiceClipTracerLabel->setPadding(QMargins(16, 10, 16, 10));
    m_VoiceClipTracerLabel->setSelectable(false);
    m_VoiceClipTracerLabel->setVisible(false);

    // Stays on the default layer so the waveform added later draws over it.
    m_VoiceClipRect = new QCPItemRect(this);
    // The border is the fill colour with alpha 120.
    m_VoiceClipRect->setBrush(QBrush(QColor(250, 230, 175)));
    m_VoiceClipRect->setPen(QPen(QColor(250, 230, 175, 120)));
    m_VoiceClipRect->setVisible(false);
    m_VoiceClipRect->setSelectable(false);
}

QCPItemStraightLine *QVoiceClipPlot::makeLine(const QPen &pen, const QPen &selectedPen)
{
    // Both points start at (0,0) until placeLine gives the line its time; with clipping off, the
    // line can draw outside the axis rect.
    auto *line = new QCPItemStraightLine(this);
    line->setLayer(QStringLiteral("overlay"));
    line->setClipToAxisRect(false);
    line->point1->setCoords(0, 0);
    line->point2->setCoords(0, 0);
    line->setPen(pen);
    line->setSelectedPen(selectedPen);
    line->setSelectable(true);
    return line;
}

void QVoiceClipPlot::setVoiceDuration(qint64 duration)
{
    // Only the stored times change here; initData moves the items to match.
    m_VoiceClipDuration = duration;
    m_VoiceClipLeftTime = 0;
    m_VoiceClipRightTime = duration;
}

void QVoiceClipPlot::initData()
{
    // Resets the clip to the whole recording and redraws the lines and rectangle.
    m_VoiceClipLeftTime = 0;
    m_VoiceClipRightTime = m_VoiceClipDuration;
    if (m_VoiceClipLeftLine)
        placeLine(m_VoiceClipLeftLine, m_VoiceClipLeftTime);
    if (m_VoiceClipRightLine)
        placeLine(m_VoiceClipRightLine, m_VoiceClipRightTime);
    fitRect();
    replot(QCustomPlot::rpRefreshHint);
}

void QVoiceClipPlot::setClipStartTime(qint64 startTime)
{
    moveClipLine(m_VoiceClipLeftLine, &m_VoiceClipLeftTime, startTime);
}

void QVoiceClipPlot::setClipEndTime(qint64 endTime)
{
    moveClipLine(m_VoiceClipRightLine, &m_VoiceClipRightTime, endTime);
}

void QVoiceClipPlot::moveClipLine(QCPItemStraightLine *line, qint64 *stored, qint64 ms)
{
    // Times outside [0, duration] are dropped, e.g. 70000 with a duration of 60000; unlike a drag,
    // no minimum gap to the other line is checked.
    if (!line || ms < 0 || ms > m_VoiceClipDuration)
        return;
    *stored = ms;
    // Selecting the line draws it with its selected pen.
    line->setSelected(true);
    placeLine(line, ms);
    attachLabel(line);
    // The text is set before placeLabel so that the width it measures fits the new text.
    m_VoiceClipTracerLabel->setText(formatTime(ms));
    placeLabel(line);
    fitRect();
    emit signal_change_clipduration(m_VoiceClipLeftTime, m_VoiceClipRightTime);
    // A queued replot merges rapid calls into one redraw.
    replot(QCustomPlot::rpQueuedReplot);
}

void QVoiceClipPlot::setPlayTime(qint64 playTime)
{
    // The user's drag owns the play line until the button is released.
    if (m_VoiceClipPlayMove)
        return;
    // Seconds become milliseconds, e.g. 12 becomes 12000.
    m_VoiceClipPlayTime = playTime * 1000;
    if (m_VoiceClipPlayLine)
        placeLine(m_VoiceClipPlayLine, m_VoiceClipPlayTime);
    replot(QCustomPlot::rpRefreshHint);
}

void QVoiceClipPlot::setClipVisible(bool visible)
{
    m_VoiceClipTracerLabel->setVisible(visible);
    m_VoiceClipRect->setVisible(visible);
    m_VoiceClipPlayLine->setVisible(visible);
    m_VoiceClipLeftLine->setVisible(visible);
    m_VoiceClipRightLine->setVisible(visible);
    // This resets the label to a fixed offset; the next placeLabel overwrites it.
    m_VoiceClipTracerLabel->position->setCoords(0, 6);
}

QString QVoiceClipPlot::formatTime(qint64 ms) const
{
    // Worked example: 3725000 ms gives hours 1, minutes 125000/60000 = 2 and seconds 5000/1000 =
    // 5, so "01:02:05". Milliseconds are dropped, and times wrap every 24 hours.
    const qint64 inDay = ms % 86400000;
    const qint64 hours = inDay / 3600000;
    const qint64 minutes = (inDay % 3600000) / 60000;
    const qint64 seconds = (inDay % 60000) / 1000;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

void QVoiceClipPlot::placeLine(QCPItemStraightLine *line, qint64 ms)
{
    // The line spans the y range as it is at this call.
    const double x = 0.001 * ms;
    line->point1->setCoords(x, yAxis->range().lower);
    line->point2->setCoords(x, yAxis->range().upper);
}

void QVoiceClipPlot::fitRect()
{
    // Spans the clip horizontally and the whole value range vertically.
    m_VoiceClipRect->topLeft->setCoords(0.001 * m_VoiceClipLeftTime, yAxis->range().upper);
    m_VoiceClipRect->bottomRight->setCoords(0.001 * m_VoiceClipRightTime, yAxis->range().lower);
}

void QVoiceClipPlot::attachLabel(QCPItemStraightLine *line)
{
    // Passing false makes the old coordinates count as offsets from the new anchor; placeLabel
    // then sets them.
    m_VoiceClipTracerLabel->position->setParentAnchor(line->point2, false);
}

QCPItemStraightLine *QVoiceClipPlot::labelLine() const
{
    // Finds the line the label hangs on by matching its parent anchor; this returns nullptr before
    // the first attachLabel.
    const QCPItemAnchor *anchor = m_VoiceClipTracerLabel->position->parentAnchor();
    for (QCPItemStraightLine *line : {m_VoiceClipPlayLine, m_VoiceClipLeftLine, m_VoiceClipRightLine}) {
        if (line && anchor == line->point2)
            return line;
    }
    return nullptr;
}

void QVoiceClipPlot::placeLabel(QCPItemStraightLine *line)
{
    // Near the right edge the label would be cut off: hang it on the left.
    const double labelWidth = m_VoiceClipTracerLabel->right->pixelPosition().x()
                              - m_VoiceClipTracerLabel->left->pixelPosition().x();
    const double lineX = line->point2->pixelPosition().x();
    // Example: lineX 700 and labelWidth 90 against a right edge of 760 give 790 ≥ 760, so the
    // label sits at -93 px, left of the line.
    if (lineX + labelWidth >= axisRect()->left() + axisRect()->width())
        m_VoiceClipTracerLabel->position->setCoords(static_cast<int>(-(labelWidth + 3)), 6);
    else
        m_VoiceClipTracerLabel->position->setCoords(3, 6);
}

void QVoiceClipPlot::mousePressEvent(QMouseEvent *event)
{
    // This resets the base class's press state, since the base handler is skipped when an item is
    // hit.
    mMousePressPos = event->pos();
    mMouseHasMoved = false;
    if (event->button() == Qt::LeftButton) {
        processPointSelection(event);
        // When a line was hit, the base press handler is skipped, so QCustomPlot does not run its
        // own selection handling for this press.
        if (!selectedItems().isEmpty()) {
            emit mousePress(event);
            replot(QCustomPlot::rpQueuedReplot);
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void QVoiceClipPlot::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    // Acts only after the base handler has marked the pointer as moved since the press, and only
    // while the left button is held.
    if (!mMouseHasMoved || !(event->buttons() & Qt::LeftButton))
        return;
    // Pointer x in axis seconds, converted to milliseconds.
    const double t = 1000.0 * xAxis->pixelToCoord(event->pos().x());
    const QRect area = axisRect()->rect();
    const bool inside = event->pos().x() >= area.left() && event->pos().x() <= area.left() + area.width()
                        && event->pos().y() >= area.top() && event->pos().y() <= area.top() + area.height();
    if (!inside || m_VoiceClipDuration <= 0)
        return;
    // Off the recording, the gap checks still run but no line moves.
    const bool onRecording = t >= 0 && t <= m_VoiceClipDuration;

    bool labelDue = false;
    if (m_VoiceClipLeftLine->selected()) {
        // Example: with the right line at 40000 and an offset of 10000, the left line stops before
        // 30000. Returning here also skips the right-line and play-line handling.
        if (t >= m_VoiceClipRightTime - m_VoiceClipOffset) {
            replot(QCustomPlot::rpQueuedReplot);
            return;
        }
        labelDue = true;
        if (onRecording) {
            m_VoiceClipLeftTime = static_cast<qint64>(t);
            placeLine(m_VoiceClipLeftLine, m_VoiceClipLeftTime);
            attachLabel(m_VoiceClipLeftLine);
        }
    }
    if (m_VoiceClipRightLine->selected()) {
        if (t <= m_VoiceClipLeftTime + m_VoiceClipOffset) {
            replot(QCustomPlot::rpQueuedReplot);
            return;
        }
        labelDue = true;
        if (onRecording) {
            m_VoiceClipRightTime = static_cast<qint64>(t);
            placeLine(m_VoiceClipRightLine, m_VoiceClipRightTime);
            attachLabel(m_VoiceClipRightLine);
        }
    }
    if (labelDue)
        emit signal_change_clipduration(m_VoiceClipLeftTime, m_VoiceClipRightTime);
    if (m_VoiceClipPlayLine->selected() && onRecording) {
        // Set before the line moves; setPlayTime stays blocked until release clears it.
        m_VoiceClipPlayMove = true;
        m_VoiceClipPlayTime = static_cast<qint64>(t);
        placeLine(m_VoiceClipPlayLine, m_VoiceClipPlayTime);
    }
    if (labelDue) {
        // The label shows the pointer time, which can differ from the stored time when the pointer
        // is off the recording.
        m_VoiceClipTracerLabel->setText(formatTime(static_cast<qint64>(t)));
        if (QCPItemStraightLine *line = labelLine())
            placeLabel(line);
    }
    fitRect();
    if (!selectedItems().isEmpty())
        replot(QCustomPlot::rpQueuedReplot);
}

void QVoiceClipPlot::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release runs first, so its own click handling finishes before the play time is
    // emitted.
    QCustomPlot::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_VoiceClipPlayLine->selected()) {
        // The play time is emitted in milliseconds, while setPlayTime takes seconds.
        emit signal_change_playtime(m_VoiceClipPlayTime);
        m_VoiceClipPlayMove = false;
    }
    // Deselects the selectable item under the pointer, so it returns to its normal pen.
    if (QCPAbstractItem *item = itemAt(event->pos(), true)) {
        item->setSelected(false);
        replot(QCustomPlot::rpQueuedReplot);
    }
}
