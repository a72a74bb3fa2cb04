/*
 * Declares QCPSmoothCurve, which overrides QCPGraph's draw, drawFill and drawLinePlot. It keeps
 * private caches that prepareCaches fills and clearCaches empties within each draw call. The const
 * fill and line overrides only read those caches.
 */
#ifndef QCPSMOOTHCURVE_H
#define QCPSMOOTHCURVE_H

#include <qcustomplot.h>

// A graph whose line (style lsLine) is drawn as a smooth curve through the
// data points, with fills that follow the curve.
class QCPSmoothCurve : public QCPGraph
{
    Q_OBJECT
public:
    QCPSmoothCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);

    bool smooth() const;
    void setSmooth(bool smooth);

protected:
    void draw(QCPPainter *painter) override;
    void drawFill(QCPPainter *painter, QVector<QPointF> *lines) const override;
    void drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const override;

private:
    // True only for mSmooth together with lsLine; every smooth-specific path checks this.
    bool smoothing() const;
    void prepareCaches();
    void clearCaches();
    void drawChannelFill(QCPPainter *painter, QVector<QPointF> *lines,
                         const QVector<QCPDataRange> &segments) const;
    QPainterPath getSmoothFillPath(const QVector<QPointF> *lines, const QCPDataRange &segment,
                                   QPainterPath *clipPath) const;
    QPainterPath getSmoothChannelFillPath(const QVector<QPointF> *thisData, const QCPDataRange &thisSegment,
                                          const QVector<QPointF> *otherData,
                                          const QCPDataRange &otherSegment) const;
    QPainterPath getLinesClipPath(const QPolygonF &polygon) const;
    QPainterPath cutToCommonKeys(const QPainterPath &path, const QVector<QPointF> &thisPoints,
                                 const QVector<QPointF> &otherPoints) const;

    // Defaults to true, so a new curve with lsLine draws smooth.
    bool mSmooth = true;
    // Parallel caches: mSmoothPaths[i] is the curve through the points of mLines that mSegments[i]
    // indexes.
    QVector<QPainterPath> mSmoothPaths;
    QVector<QCPDataRange> mSegments;
    QVector<QPointF> mLines;
};

#endif // QCPSMOOTHCURVE_H
