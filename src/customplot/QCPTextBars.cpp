/*
 * Draws bars as QCPBars does and, when text is on, writes each bar's value beside the bar's end
 * facing away from the key axis, using the set font, alignment and spacing. Unselected bars use
 * the graph's own pen and brush, selected ones the selection decorator's, and the decorator's
 * extra decoration is drawn last.
 */
#include "customplot/QCPTextBars.h"

QCPTextBars::QCPTextBars(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPBars(keyAxis, valueAxis)
{
}

void QCPTextBars::setTextAlignment(Qt::Alignment alignment)
{
    mTextAlignment = alignment;
}

void QCPTextBars::setTextVisible(bool visible)
{
    mTextVisible = visible;
}

void QCPTextBars::setSpacing(double spacing)
{
    mSpacing = spacing;
}

void QCPTextBars::setFont(const QFont &font)
{
    mFont = font;
}

void QCPTextBars::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return;
    }
    if (mDataContainer->isEmpty())
        return;

    QCPBarsDataContainer::const_iterator visibleBegin, visibleEnd;
    getVisibleDataBounds(visibleBegin, visibleEnd);
    QList<QCPDataRange> selectedSegments, unselectedSegments, allSegments;
    getDataSegments(selectedSegments, unselectedSegments);
    // Unselected segments come first, so any index at or past their count is a selected segment,
    // and selected bars paint over unselected ones.
    allSegments << unselectedSegments << selectedSegments;
    for (int i = 0; i < allSegments.size(); ++i) {
        const bool selectedSegment = i >= unselectedSegments.size();
        QCPBarsDataContainer::const_iterator begin = visibleBegin;
        QCPBarsDataContainer::const_iterator end = visibleEnd;
        // Restricts the loop to bars that are both visible and inside this segment.
        mDataContainer->limitIteratorsToDataRange(begin, end, allSegments.at(i));
        for (auto it = begin; it != end; ++it) {
            if (selectedSegment && mSelectionDecorator) {
                mSelectionDecorator->applyBrush(painter);
                mSelectionDecorator->applyPen(painter);
            } else {
                painter->setBrush(mBrush);
                painter->setPen(mPen);
            }
            applyDefaultAntialiasingHint(painter);
            const QRectF barRect = getBarRect(it->key, it->value);
            painter->drawPolygon(QPolygonF(barRect));
            if (mTextVisible)
                drawText(painter, it->key, it->value, barRect);
        }
    }
    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}

void QCPTextBars::drawText(QCPPainter *painter, double key, double value, const QRectF &barRect)
{
    Q_UNUSED(key)
    painter->setFont(mFont);
    const int flags = static_cast<int>(mTextAlignment) | Qt::TextDontClip;
    // Two significant digits: 3.14159 shows as "3.1" and 1234 as "1.2e+03".
    const QString text = QString::number(value, 'g', 2);
    // Only the text's size matters here; the rectangle is moved next to the bar below.
    QRectF textRect = painter->fontMetrics().boundingRect(QRect(), flags, text);
    if (mKeyAxis.data()->orientation() == Qt::Horizontal) {
        // On a horizontal key axis the label goes below the bar when the axis is at the top,
        // otherwise above it, mSpacing pixels away. It takes the bar's width, so the alignment
        // flags position it across the bar.
        if (mKeyAxis.data()->axisType() == QCPAxis::atTop)
            textRect.moveTopLeft(barRect.bottomLeft() + QPointF(0, mSpacing));
        else
            textRect.moveBottomLeft(barRect.topLeft() - QPointF(0, mSpacing));
        textRect.setWidth(barRect.width());
    } else {
        // On a vertical key axis the label goes right of the bar when the axis is on the left,
        // otherwise left of it, spanning the bar's height.
        if (mKeyAxis.data()->axisType() == QCPAxis::atLeft)
            textRect.moveTopLeft(barRect.topRight() + QPointF(mSpacing, 0));
        else
            textRect.moveTopRight(barRect.topLeft() - QPointF(mSpacing, 0));
        textRect.setHeight(barRect.height());
    }
    painter->drawText(textRect, flags, text);
}
