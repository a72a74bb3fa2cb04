/*
 * Builds a smooth QPainterPath through a list of points. generateSmoothCurve starts a new path, or
 * extends a given one, at the first point. appendSegments asks calculateControlPoints for two
 * control points per gap and adds one cubic segment per gap. The first control points come from a
 * tridiagonal system solved separately for x and for y, and each second control point is derived
 * from them.
 */
#include "customplot/SmoothCurveGenerator.h"

QPainterPath SmoothCurveGenerator::generateSmoothCurve(const QVector<QPointF> &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    // An empty path would start the curve from the origin.
    path.moveTo(points.first());
    // A single point yields a path holding only the moveTo.
    if (points.size() > 1)
        appendSegments(path, points);
    return path;
}

QPainterPath SmoothCurveGenerator::generateSmoothCurve(const QPainterPath &basePath, const QVector<QPointF> &points)
{
    QPainterPath path = basePath;
    if (points.isEmpty())
        return path;
    // The base path's current point joins the first point with a straight segment.
    path.lineTo(points.first());
    if (points.size() > 1)
        appendSegments(path, points);
    return path;
}

void SmoothCurveGenerator::appendSegments(QPainterPath &path, const QVector<QPointF> &points)
{
    QVector<QPointF> first, second;
    calculateControlPoints(points, &first, &second);
    for (int i = 0; i + 1 < points.size(); ++i)
        path.cubicTo(first.at(i), second.at(i), points.at(i + 1));
}

void SmoothCurveGenerator::calculateControlPoints(const QVector<QPointF> &knots,
                                                  QVector<QPointF> *firstControlPoints,
                                                  QVector<QPointF> *secondControlPoints)
{
    // n is the number of segments; callers pass at least two knots, so n ≥ 1.
    const int n = knots.size() - 1;
    firstControlPoints->resize(n);
    secondControlPoints->resize(n);
    if (n == 1) {
        // Two points: the curve is the straight line between them.
        const QPointF first = (2 * knots.at(0) + knots.at(1)) / 3;
        (*firstControlPoints)[0] = first;
        (*secondControlPoints)[0] = 2 * first - knots.at(0);
        return;
    }

    QVector<double> rhs(n);
    for (int i = 1; i < n - 1; ++i)
        rhs[i] = 4 * knots.at(i).x() + 2 * knots.at(i + 1).x();
    rhs[0] = knots.at(0).x() + 2 * knots.at(1).x();
    rhs[n - 1] = (8 * knots.at(n - 1).x() + knots.at(n).x()) / 2.0;
    const QVector<double> xs = calculateFirstControlPoints(rhs, n);

    for (int i = 1; i < n - 1; ++i)
        rhs[i] = 4 * knots.at(i).y() + 2 * knots.at(i + 1).y();
    rhs[0] = knots.at(0).y() + 2 * knots.at(1).y();
    rhs[n - 1] = (8 * knots.at(n - 1).y() + knots.at(n).y()) / 2.0;
    const QVector<double> ys = calculateFirstControlPoints(rhs, n);

    for (int i = 0; i < n; ++i) {
        (*firstControlPoints)[i] = QPointF(xs.at(i), ys.at(i));
        if (i < n - 1)
            (*secondControlPoints)[i] = 2 * knots.at(i + 1) - QPointF(xs.at(i + 1), ys.at(i + 1));
        else
            (*secondControlPoints)[i] = (knots.at(n) + QPointF(xs.at(n - 1), ys.at(n - 1))) / 2;
    }
}

QVector<double> SmoothCurveGenerator::calculateFirstControlPoints(const QVector<double> &rhs, int n)
{
    // Tridiagonal solve: 1 beside the diagonal, 2 / 4 ... 4 / 3.5 on it.
    QVector<double> x(n), tmp(n);
    // A forward sweep keeps the 1/b factors in tmp; the back-substitution loop below uses them.
    double b = 2.0;
    x[0] = rhs.at(0) / b;
    for (int i = 1; i < n; ++i) {
        tmp[i] = 1 / b;
        b = (i < n - 1 ? 4.0 : 3.5) - tmp.at(i);
        x[i] = (rhs.at(i) - x.at(i - 1)) / b;
    }
    for (int i = 1; i < n; ++i)
        x[n - i - 1] -= tmp.at(n - i) * x.at(n - i);
    return x;
}
