/*
 * Keeps one record per managed item, holding that item's handles and drag and outline options. It
 * applies the pixel deltas that QCPPlot passes in to the item's positions. As a plot item itself,
 * its draw paints the outlines of items whose lines are switched on.
 */
#include "customplot/QCPSizeHandleManager.h"

#include "customplot/QCPSizeHandle.h"

QCPSizeHandleManager::QCPSizeHandleManager(QCustomPlot *parentPlot)
    : QCPAbstractItem(parentPlot)
{
    setLayer(QStringLiteral("overlay"));
}

QSharedPointer<QCPSizeHandleManager::ItemData> QCPSizeHandleManager::record(QCPAbstractItem *item) const
{
    const QSharedPointer<ItemData> data = mItems.value(item);
    // A record whose item has been deleted counts as missing, so every setter and drag handler
    // ignores it.
    return data && data->item ? data : QSharedPointer<ItemData>();
}

bool QCPSizeHandleManager::addItem(QCPAbstractItem *item)
{
    // Handles are refused so a handle never gets handles of its own; an item that is already
    // managed returns true and gets no new handles.
    if (!item || item->positions().isEmpty() || qobject_cast<QCPSizeHandle *>(item))
        return false;
    if (record(item))
        return true;
    auto data = QSharedPointer<ItemData>::create();
    data->item = item;
    for (QCPItemPosition *itemPosition : item->positions()) {
        auto *handle = new QCPSizeHandle(mParentPlot, item);
        // One handle per position, appended in positions() order and anchored at zero offset so it
        // sits exactly on that position; onItemResize relies on this order to map a handle back to
        // its position.
        handle->position->setParentAnchor(itemPosition);
        handle->position->setCoords(0, 0);
        data->handles << handle;
    }
    // A single-position item keeps an invisible handle and can only be moved, not resized.
    if (data->handles.size() == 1)
        data->handles.first()->setVisible(false);
    data->resizable = data->handles.size() > 1;
    mItems.insert(item, data);
    return true;
}

void QCPSizeHandleManager::removeItem(QCPAbstractItem *item)
{
    const QSharedPointer<ItemData> data = mItems.take(item);
    // Handles of an item no longer managed would only mislead the user.
    if (data && mParentPlot) {
        for (QCPSizeHandle *handle : data->handles)
            mParentPlot->removeItem(handle);
    }
}

void QCPSizeHandleManager::setLineVisible(QCPAbstractItem *item, bool visible)
{
    if (auto data = record(item))
        data->lineVisible = visible;
}

void QCPSizeHandleManager::setLinePen(QCPAbstractItem *item, const QPen &pen)
{
    if (auto data = record(item))
        data->linePen = pen;
}

void QCPSizeHandleManager::setItemMovable(QCPAbstractItem *item, bool movable)
{
    if (auto data = record(item))
        data->movable = movable;
}

void QCPSizeHandleManager::setItemResizable(QCPAbstractItem *item, bool resizable)
{
    if (auto data = record(item))
        data->resizable = resizable && data->handles.size() > 1;
}

double QCPSizeHandleManager::selectTest(const QPointF &pos, bool onlySelectable, QVariant *details) const
{
    Q_UNUSED(pos)
    Q_UNUSED(onlySelectable)
    Q_UNUSED(details)
    return -1;
}

void QCPSizeHandleManager::onItemMove(QCPAbstractItem *item, const QPointF &delta)
{
    const auto data = record(item);
    if (!data || !data->movable)
        return;
    for (QCPItemPosition *position : item->positions())
        position->setPixelPosition(position->pixelPosition() + delta);
}

void QCPSizeHandleManager::onItemResize(QCPSizeHandle *handle, const QPointF &delta)
{
    if (!handle)
        return;
    const auto data = record(handle->attachItem());
    if (!data || !data->resizable)
        return;
    // The handle's index in the record equals the index of the position it was anchored to.
    const int index = data->handles.indexOf(handle);
    if (index < 0 || index >= data->item->positions().size())
        return;
    QCPItemPosition *position = data->item->positions().at(index);
    position->setPixelPosition(position->pixelPosition() + delta);
}

void QCPSizeHandleManager::draw(QCPPainter *painter)
{
    for (const QSharedPointer<ItemData> &data : qAsConst(mItems)) {
        if (data->item && data->lineVisible && data->handles.size() > 1)
            drawOutline(painter, *data);
    }
}

void QCPSizeHandleManager::drawOutline(QCPPainter *painter, const ItemData &data) const
{
    painter->setPen(data.linePen);
    painter->setBrush(Qt::NoBrush);
    QPointF topLeft, bottomRight;
    bool hasTopLeft = false, hasBottomRight = false;
    QVector<QPointF> points;
    for (QCPSizeHandle *handle : data.handles) {
        const QPointF point = handle->position->pixelPosition();
        points << point;
        const auto *anchor = dynamic_cast<QCPItemPosition *>(handle->position->parentAnchor());
        if (!anchor)
            continue;
        // An item with positions named topLeft and bottomRight gets a closed rectangle through all
        // four corners.
        if (anchor->name() == QLatin1String("topLeft")) {
            topLeft = point;
            hasTopLeft = true;
        } else if (anchor->name() == QLatin1String("bottomRight")) {
            bottomRight = point;
            hasBottomRight = true;
        }
    }
    if (hasTopLeft && hasBottomRight) {
        const QPointF outline[] = {topLeft, QPointF(bottomRight.x(), topLeft.y()), bottomRight,
                                   QPointF(topLeft.x(), bottomRight.y()), topLeft};
        painter->drawPolyline(outline, 5);
        return;
    }
    // Otherwise handles are joined in pairs, 0 to 1, then 2 to 3 and so on; with three handles
    // only one line is drawn.
    for (int i = 0; i + 1 < points.size(); i += 2)
        painter->drawLine(points.at(i), points.at(i + 1));
}
