/*
 * Turns left-button drags into moves and resizes through the size-handle manager. A press that
 * selects an item skips the base press handling. Each move passes the manager the pixel step since
 * the previous event. A release deselects the item under the cursor.
 */
#include "customplot/QCPPlot.h"

#include "customplot/QCPSizeHandle.h"
#include "customplot/QCPSizeHandleManager.h"

QCPPlot::QCPPlot(QWidget *parent)
    : QCustomPlot(parent)
    , mSizeHandleManager(new QCPSizeHandleManager(this))
{
}

QCPSizeHandleManager *QCPPlot::sizeHandleManager() const
{
    return mSizeHandleManager;
}

void QCPPlot::mousePressEvent(QMouseEvent *event)
{
    mMousePressPos = event->pos();
    mMouseHasMoved = false;
    mLastMousePos = event->localPos();
    if (event->button() == Qt::LeftButton) {
        // Once any item is selected, the press stops here and does not reach QCustomPlot's own
        // press handling.
        processPointSelection(event);
        if (!selectedItems().isEmpty()) {
            emit mousePress(event);
            replot(QCustomPlot::rpQueuedReplot);
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void QCPPlot::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    // Items follow the mouse only after the base handler has marked the press as moved, and only
    // while the left button is held.
    if (!mMouseHasMoved || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = event->localPos() - mLastMousePos;
    const QList<QCPAbstractItem *> selected = selectedItems();
    for (QCPAbstractItem *item : selected) {
        // A selected handle resizes the item it is attached to; any other selected item moves
        // whole.
        if (auto *handle = qobject_cast<QCPSizeHandle *>(item))
            mSizeHandleManager->onItemResize(handle, delta);
        else
            mSizeHandleManager->onItemMove(item, delta);
    }
    // Deltas are steps between events: moving from (10, 10) to (13, 12) passes (3, 2).
    mLastMousePos = event->localPos();
    if (!selected.isEmpty())
        replot(QCustomPlot::rpQueuedReplot);
}

void QCPPlot::mouseReleaseEvent(QMouseEvent *event)
{
    QCustomPlot::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (QCPAbstractItem *item = itemAt(event->pos(), true)) {
        item->setSelected(false);
        replot(QCustomPlot::rpQueuedReplot);
    }
}
