#ifndef QCPSIZEHANDLE_H
#define QCPSIZEHANDLE_H

#include <qcustomplot.h>

// A small square drawn on one position of another item; dragging it moves
// that position (see QCPSizeHandleManager).
class QCPSizeHandle : public QCPAbstractItem
{
    Q_OBJECT
public:
    QCPSizeHandle(QCustomPlot *parentPlot, QCPAbstractItem *attachItem);

    void setBrush(const QBrush &brush);
    void setSelectedBrush(const QBrush &brush);
    void setHoveredBrush(const QBrush &brush);
    void setSize(double size);
    QCPAbstractItem *attachItem() const;

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;

    QCPItemPosition *const position;

protected:
    void draw(QCPPainter *painter) override;

private:
    QRectF square() const;

    bool mHovered = false;
    double mSize = 8;
    QBrush mBrush;
    QBrush mSelectedBrush;
    QBrush mHoveredBrush;
    QCPAbstractItem *mAttachItem;
};

#endif // QCPSIZEHANDLE_H
