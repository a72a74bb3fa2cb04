/*
 * A square marker of mSize pixels centred on its position, hit-tested as a rectangle and painted
 * in one of three brushes depending on its state. It remembers the item it is attached to, so a
 * drag on it can be turned into a resize of that item.
 */
#include "customplot/QCPSizeHandle.h"

QCPSizeHandle::QCPSizeHandle(QCustomPlot *parentPlot, QCPAbstractItem *attachItem)
    : QCPAbstractItem(parentPlot)
    , position(createPosition(QStringLiteral("position")))
    , mBrush(QColor(QStringLiteral("#436EEE")))
    , mSelectedBrush(QColor(QStringLiteral("#3A5FCD")))
    , mHoveredBrush(QColor(QStringLiteral("#1C86EE")))
    , mAttachItem(attachItem)
{
    // Placed on the overlay layer so the handle is painted over the items it sits on.
    setLayer(QStringLiteral("overlay"));
}

void QCPSizeHandle::setBrush(const QBrush &brush)
{
    mBrush = brush;
}

void QCPSizeHandle::setSelectedBrush(const QBrush &brush)
{
    mSelectedBrush = brush;
}

void QCPSizeHandle::setHoveredBrush(const QBrush &brush)
{
    mHoveredBrush = brush;
}

void QCPSizeHandle::setSize(double size)
{
    mSize = size;
}

QCPAbstractItem *QCPSizeHandle::attachItem() const
{
    return mAttachItem;
}

QRectF QCPSizeHandle::square() const
{
    const QPointF center = position->pixelPosition();
    // With the default size 8 and a centre at (100, 50), the square spans (96, 46) to (104, 54).
    return QRectF(center.x() - mSize / 2, center.y() - mSize / 2, mSize, mSize);
}

double QCPSizeHandle::selectTest(const QPointF &pos, bool onlySelectable, QVariant *details) const
{
    Q_UNUSED(details)
    if (onlySelectable && !mSelectable)
        return -1;
    // A visibly filled square counts as hit anywhere inside; an unfilled one only near its border.
    const bool filled = mBrush.style() != Qt::NoBrush && mBrush.color().alpha() != 0;
    return rectDistance(square(), pos, filled);
}

void QCPSizeHandle::draw(QCPPainter *painter)
{
    const QRectF rect = square();
    if (!rect.intersects(clipRect()))
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(mSelected ? mSelectedBrush : (mHovered ? mHoveredBrush : mBrush));
    painter->drawRect(rect);
}
