/*
 * Renders a graph's plain line style as smooth curves. draw() builds per-pass caches: the pixel
 * points of all data, their non-NaN segments and one SmoothCurveGenerator path per segment. It
 * then runs QCPGraph::draw and clears the caches. QCPGraph::draw calls the overridden drawFill and
 * drawLinePlot once per selection segment. These paint the cached curves clipped to that segment's
 * key range, so selected stretches take the selection pen and brush. Channel fills work only
 * against another QCPSmoothCurve and are smoothed when either side smooths.
 */
#include "customplot/QCPSmoothCurve.h"

#include "customplot/SmoothCurveGenerator.h"

namespace {

QVector<QPointF> segmentPoints(const QVector<QPointF> *lines, const QCPDataRange &segment)
{
    // Copies the run of points a segment indexes; begin 4 with size 3 gives points 4, 5 and 6.
    return lines->mid(segment.begin(), segment.size());
}

bool paints(const QPen &pen)
{
    // A pen with no style or a fully transparent color paints nothing, so line drawing is skipped
    // for it.
    return pen.style() != Qt::NoPen && pen.color().alpha() != 0;
}

bool fills(const QBrush &brush)
{
    return brush.style() != Qt::NoBrush && brush.color().alpha() != 0;
}

} // namespace

QCPSmoothCurve::QCPSmoothCurve(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPGraph(keyAxis, valueAxis)
{
}

bool QCPSmoothCurve::smooth() const
{
    return mSmooth;
}

void QCPSmoothCurve::setSmooth(bool smooth)
{
    mSmooth = smooth;
}

bool QCPSmoothCurve::smoothing() const
{
    // Smoothing needs both the flag and lsLine; with any other line style the graph draws as a
    // plain QCPGraph and the caches stay empty.
    return mSmooth && mLineStyle == lsLine;
}

void QCPSmoothCurve::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return;
    }
    // A zero-width key range or empty data leaves nothing to draw.
    if (mKeyAxis.data()->range().size() <= 0 || mDataContainer->isEmpty())
        return;
    if (mLineStyle == lsNone && mScatterStyle.isNone())
        return;
    if (smoothing()) {
        prepareCaches();
        qDebug() << "smooth curve caches:" << mLines.size() << mSegments.size() << mSmoothPaths.size();
    }
    QCPGraph::draw(painter);
    // mSmoothPaths is only ever appended to, so clearing after every pass keeps the next
    // prepareCaches from adding to old curves.
    clearCaches();
}

void QCPSmoothCurve::prepareCaches()
{
    // One smooth path per non-NaN stretch of the whole line, built once per
    // pass; the line and fill drawing of each selection segment clip it.
    getLines(&mLines, QCPDataRange(0, dataCount()));
    // Splitting at NaN values makes a gap in the data start a new smooth path instead of being
    // bridged.
    mSegments = getNonNanSegments(&mLines, mKeyAxis.data()->orientation());
    mSmoothPaths.reserve(mSegments.size());
    for (const QCPDataRange &segment : qAsConst(mSegments))
        mSmoothPaths << SmoothCurveGenerator::generateSmoothCurve(segmentPoints(&mLines, segment));
}

void QCPSmoothCurve::clearCaches()
{
    mSmoothPaths.clear();
    mSegments.clear();
    mLines.clear();
}

void QCPSmoothCurve::drawLinePlot(QCPPainter *painter, const QVector<QPointF> &lines) const
{
    if (!paints(painter->pen()))
        return;
    if (!smoothing()) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    applyDefaultAntialiasingHint(painter);
    // On a horizontal key axis, a segment whose points span x 100 to 200 yields a clip band from x
    // 100 to 200 across the value axis's full pixel range. Only that stretch of the whole cached
    // curve shows.
    const QPainterPath clip = getLinesClipPath(QPolygonF(lines));
    painter->save();
    painter->setClipPath(clip, Qt::IntersectClip);
    const QRectF clipRect = clip.boundingRect();
    for (const QPainterPath &path : mSmoothPaths) {
        // Curves whose area misses the band are not drawn at all.
        if (path.intersects(clipRect))
            painter->drawPath(path);
    }
    painter->restore();
}

void QCPSmoothCurve::drawFill(QCPPainter *painter, QVector<QPointF> *lines) const
{
    // Impulse graphs and brushes that paint nothing get no fill.
    if (mLineStyle == lsImpulse || !fills(painter->brush()))
        return;
    applyFillAntialiasingHint(painter);
    const QVector<QCPDataRange> segments = getNonNanSegments(lines, keyAxis()->orientation());
    if (mChannelFillGraph) {
        drawChannelFill(painter, lines, segments);
        return;
    }
    for (const QCPDataRange &segment : segments) {
        if (!smoothing()) {
            painter->drawPolygon(getFillPolygon(lines, segment));
            continue;
        }
        QPainterPath clip;
        // getSmoothFillPath closes every cached curve, so the clip is what limits each fill to
        // this segment's keys.
        const QPainterPath fill = getSmoothFillPath(lines, segment, &clip);
        painter->save();
        painter->setClipPath(clip, Qt::IntersectClip);
        painter->drawPath(fill);
        painter->restore();
    }
}

void QCPSmoothCurve::drawChannelFill(QCPPainter *painter, QVector<QPointF> *lines,
                                     const QVector<QCPDataRange> &segments) const
{
    auto *other = qobject_cast<QCPSmoothCurve *>(mChannelFillGraph.data());
    if (!other) {
        qDebug() << Q_FUNC_INFO << "ChannelFillGraph must be QCPSmoothCurve";
        return;
    }
    QVector<QPointF> otherLines;
    other->getLines(&otherLines, QCPDataRange(0, other->dataCount()));
    if (otherLines.isEmpty())
        return;
    const QVector<QCPDataRange> otherSegments = getNonNanSegments(&otherLines, other->keyAxis()->orientation());
    const auto pairs = getOverlappingSegments(segments, lines, otherSegments, &otherLines);
    // The fill is smooth only if both graphs use lsLine and at least one smooths; otherwise it is
    // QCPGraph's straight channel polygon.
    const bool smoothPair = mLineStyle == lsLine && other->lineStyle() == lsLine && (mSmooth || other->mSmooth);
    for (const auto &pair : pairs) {
        if (smoothPair)
            painter->drawPath(getSmoothChannelFillPath(lines, pair.first, &otherLines, pair.second));
        else
            painter->drawPolygon(getChannelFillPolygon(lines, pair.first, &otherLines, pair.second));
    }
}

QPainterPath QCPSmoothCurve::getSmoothFillPath(const QVector<QPointF> *lines, const QCPDataRange &segment,
                                               QPainterPath *clipPath) const
{
    QPainterPath result;
    // Fewer than two points enclose no area.
    if (segment.size() < 2)
        return result;
    *clipPath = getLinesClipPath(getFillPolygon(lines, segment));
    for (int i = 0; i < mSmoothPaths.size() && i < mSegments.size(); ++i) {
        const QCPDataRange &cached = mSegments.at(i);
        if (cached.isEmpty())
            continue;
        const QPointF first = mLines.at(cached.begin());
        const QPointF last = mLines.at(cached.end() - 1);
        QPainterPath closed = mSmoothPaths.at(i);
        // The curve is closed down to the fill base and back. With a base at pixel y 200, a curve
        // from (10, 50) to (90, 40) continues to (90, 200), (10, 200) and (10, 50).
        closed.lineTo(getFillBasePoint(last));
        closed.lineTo(getFillBasePoint(first));
        closed.lineTo(first);
        result.addPath(closed);
    }
    return result;
}

QPainterPath QCPSmoothCurve::getSmoothChannelFillPath(const QVector<QPointF> *thisData,
                                                      const QCPDataRange &thisSegment,
                                                      const QVector<QPointF> *otherData,
                                                      const QCPDataRange &otherSegment) const
{
    auto *other = qobject_cast<QCPSmoothCurve *>(mChannelFillGraph.data());
    if (!other) {
        qDebug() << Q_FUNC_INFO << "ChannelFillGraph must be QCPSmoothCurve";
        return QPainterPath();
    }
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return QPainterPath();
    }
    if (!other->keyAxis() || other->keyAxis()->orientation() != keyAxis()->orientation()) {
        qDebug() << Q_FUNC_INFO << "channel fill target key axis invalid";
        return QPainterPath();
    }
    if (thisSegment.isEmpty())
        return QPainterPath();

    const QVector<QPointF> thisPoints = segmentPoints(thisData, thisSegment);
    QVector<QPointF> otherPoints = segmentPoints(otherData, otherSegment);
    // Reversing the other side lets the path run forward along this curve and back along the
    // other, enclosing the band between them.
    std::reverse(otherPoints.begin(), otherPoints.end());

    QPainterPath path;
    if (mSmooth) {
        path = SmoothCurveGenerator::generateSmoothCurve(thisPoints);
    } else {
        path.addPolygon(QPolygonF(thisPoints));
    }
    if (other->mSmooth && other->lineStyle() == lsLine) {
        // The two-argument generator receives the path built so far along with the reversed
        // points.
        path = SmoothCurveGenerator::generateSmoothCurve(path, otherPoints);
    } else {
        for (const QPointF &point : qAsConst(otherPoints))
            path.lineTo(point);
    }
    return cutToCommonKeys(path, thisPoints, otherPoints);
}

QPainterPath QCPSmoothCurve::cutToCommonKeys(const QPainterPath &path, const QVector<QPointF> &thisPoints,
                                             const QVector<QPointF> &otherPoints) const
{
    if (thisPoints.isEmpty() || otherPoints.isEmpty())
        return path;
    const bool horizontal = keyAxis()->orientation() == Qt::Horizontal;
    auto key = [horizontal](const QPointF &p) { return horizontal ? p.x() : p.y(); };
    // Keys are pixel coordinates here, and each side's range is taken from its two end points.
    const double thisLow = qMin(key(thisPoints.first()), key(thisPoints.last()));
    const double thisHigh = qMax(key(thisPoints.first()), key(thisPoints.last()));
    const double otherLow = qMin(key(otherPoints.first()), key(otherPoints.last()));
    const double otherHigh = qMax(key(otherPoints.first()), key(otherPoints.last()));
    // Disjoint key ranges leave the path as it is.
    if (qMax(thisLow, otherLow) > qMin(thisHigh, otherHigh))
        return path;

    const double valueA = valueAxis()->coordToPixel(valueAxis()->range().lower);
    const double valueB = valueAxis()->coordToPixel(valueAxis()->range().upper);
    auto band = [&](double keyA, double keyB) {
        QPainterPath cut;
        const QRectF rect = horizontal ? QRectF(QPointF(keyA, valueA), QPointF(keyB, valueB))
                                       : QRectF(QPointF(valueA, keyA), QPointF(valueB, keyB));
        cut.addRect(rect.normalized());
        return cut;
    };
    // Whatever lies beyond the other segment's first or last key is no channel.
    QPainterPath result = path;
    // Example: this side spanning keys 0 to 100 and the other 20 to 80 loses the bands 0–20 and
    // 80–100, keeping the fill over 20–80.
    if (thisLow != otherLow)
        result = result.subtracted(band(qMin(thisLow, otherLow), qMax(thisLow, otherLow)));
    if (thisHigh != otherHigh)
        result = result.subtracted(band(qMin(thisHigh, otherHigh), qMax(thisHigh, otherHigh)));
    return result;
}

QPainterPath QCPSmoothCurve::getLinesClipPath(const QPolygonF &polygon) const
{
    QPainterPath clip;
    const QRectF bounds = polygon.boundingRect();
    // The bounds are null only when all points coincide; an empty path is returned then.
    if (bounds.isNull())
        return clip;
    const double valueA = valueAxis()->coordToPixel(valueAxis()->range().lower);
    const double valueB = valueAxis()->coordToPixel(valueAxis()->range().upper);
    // The clip is the polygon's key extent crossed with the full pixel range of the value axis.
    const QRectF rect = keyAxis()->orientation() == Qt::Horizontal
                            ? QRectF(QPointF(bounds.left(), valueA), QPointF(bounds.right(), valueB))
                            : QRectF(QPointF(valueA, bounds.top()), QPointF(valueB, bounds.bottom()));
    clip.addRect(rect.normalized());
    return clip;
}
