#ifndef QCPPLOT_H
#define QCPPLOT_H

#include <qcustomplot.h>

class QCPSizeHandleManager;

// A plot on which the user drags items and resizes them by their handles.
class QCPPlot : public QCustomPlot
{
    Q_OBJECT
public:
    explicit QCPPlot(QWidget *parent = nullptr);

    QCPSizeHandleManager *sizeHandleManager() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QCPSizeHandleManager *mSizeHandleManager;
    QPointF mLastMousePos;
};

#endif // QCPPLOT_H
