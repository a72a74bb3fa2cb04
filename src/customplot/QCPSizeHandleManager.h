#ifndef QCPSIZEHANDLEMANAGER_H
#define QCPSIZEHANDLEMANAGER_H

#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <qcustomplot.h>

class QCPSizeHandle;

// Keeps the size handles of the items a user may move and resize on a
// QCPPlot, and draws their outlines. It is never hit by the mouse itself.
class QCPSizeHandleManager : public QCPAbstractItem
{
    Q_OBJECT
public:
    struct ItemData
    {
        QPointer<QCPAbstractItem> item;
        bool lineVisible = false;
        bool movable = true;
        bool resizable = true;
        QPen linePen = QPen(QBrush(Qt::blue), 1, Qt::DashLine);
        QList<QCPSizeHandle *> handles;
    };

    explicit QCPSizeHandleManager(QCustomPlot *parentPlot);

    bool addItem(QCPAbstractItem *item);
    void removeItem(QCPAbstractItem *item);
    void setLineVisible(QCPAbstractItem *item, bool visible);
    void setLinePen(QCPAbstractItem *item, const QPen &pen);
    void setItemMovable(QCPAbstractItem *item, bool movable);
    void setItemResizable(QCPAbstractItem *item, bool resizable);

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;

public slots:
    void onItemMove(QCPAbstractItem *item, const QPointF &delta);
    void onItemResize(QCPSizeHandle *handle, const QPointF &delta);

protected:
    void draw(QCPPainter *painter) override;

private:
    QSharedPointer<ItemData> record(QCPAbstractItem *item) const;
    void drawOutline(QCPPainter *painter, const ItemData &data) const;

    // Keyed by address; each record guards its item so deleted items are skipped.
    QMap<QCPAbstractItem *, QSharedPointer<ItemData>> mItems;
};

#endif // QCPSIZEHANDLEMANAGER_H
