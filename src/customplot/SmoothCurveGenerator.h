#ifndef SMOOTHCURVEGENERATOR_H
#define SMOOTHCURVEGENERATOR_H

#include <QPainterPath>
#include <QVector>

// Builds a smooth curve through points from cubic Bezier segments whose
// control points keep the first and second derivatives continuous.
class SmoothCurveGenerator
{
public:
    static QPainterPath generateSmoothCurve(const QVector<QPointF> &points);
    static QPainterPath generateSmoothCurve(const QPainterPath &basePath, const QVector<QPointF> &points);

private:
    static void calculateControlPoints(const QVector<QPointF> &knots, QVector<QPointF> *firstControlPoints,
                                       QVector<QPointF> *secondControlPoints);
    static QVector<double> calculateFirstControlPoints(const QVector<double> &rhs, int n);
    static void appendSegments(QPainterPath &path, const QVector<QPointF> &points);
};

#endif // SMOOTHCURVEGENERATOR_H
