/*
 * Exercises the plot add-ons through a real, shown widget: a size-handle manager that attaches
 * handles to items and lets them be moved, resized and outlined, a Bézier path generator, and the
 * curve and bar plottables drawn with it. Each test builds its own plot and replots. It then
 * either reads item coordinates back after simulated mouse drags or counts pixels of one chosen
 * colour in a grab of the widget. RectPlot gives the shared fixture of fixed axes and one
 * rectangle, so pixel positions can be computed from plot coordinates. Drag results are compared
 * with a tolerance through near.
 */
#include <QTest>

#include "customplot/QCPPlot.h"
#include "customplot/QCPSizeHandle.h"
#include "customplot/QCPSizeHandleManager.h"
#include "customplot/QCPSmoothCurve.h"
#include "customplot/QCPTextBars.h"
#include "customplot/SmoothCurveGenerator.h"
#include "tst_widget_input.h"

namespace {

// Counts pixels exactly equal to colour inside area, both ends inclusive, so QRect(x, y, 1, 1)
// checks a single pixel. Because the match must be exact, blended antialiased edge pixels never
// count; the tests therefore look for large solid regions, or the outline test turns antialiasing
// off.
int pixelsOf(const QImage &image, const QColor &colour, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

// Pixel rounding of a drag moves coordinates by a few thousandths.
bool near(double actual, double expected)
{
    return qAbs(actual - expected) < 0.05;
}

// Gathers the plot's items that are QCPSizeHandle, in the plot's item order; qobject_cast yields
// null for other item types, so those are skipped. The tests use it to count the handles the
// manager created and to reach the one added last.
QList<QCPSizeHandle *> handlesOf(QCustomPlot &plot)
{
    QList<QCPSizeHandle *> handles;
    for (int i = 0; i < plot.itemCount(); ++i)
        if (auto *h = qobject_cast<QCPSizeHandle *>(plot.item(i)))
            handles << h;
    return handles;
}

// A shown plot on 0..10 x 0..10 with a managed rectangle from (2, 8) to (5, 4).
struct RectPlot
{
    QCPPlot plot;
    // Created with the plot as parent, so the plot owns and deletes it; outlineIsDrawn removes it
    // early through the plot while the manager still knows it.
    QCPItemRect *rect;
    RectPlot()
    {
        plot.resize(500, 400);
        plot.setInteractions(QCP::iSelectItems);
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 10);
        rect = new QCPItemRect(&plot);
        rect->topLeft->setCoords(2, 8);
        rect->bottomRight->setCoords(5, 4);
        rect->setBrush(QColor(200, 220, 255));
        // The widget is shown and exposed before the first replot, so the axis rect has its final
        // on-screen geometry and coordToPixel maps to the pixels the mouse events hit.
        plot.show();
        QTest::qWaitForWindowExposed(&plot);
        plot.replot();
    }
    // Maps plot coordinates to widget pixels, rounded to the nearest pixel; for example pixel(3,
    // 6) lands inside the rectangle, which spans x 2..5 and y 4..8, and is used to grab its body.
    QPoint pixel(double x, double y) const
    {
        return QPoint(qRound(plot.xAxis->coordToPixel(x)), qRound(plot.yAxis->coordToPixel(y)));
    }
};

} // namespace

class TestClipPlotItems : public QObject
{
    Q_OBJECT

private slots:
    void managerAcceptsItems();
    void dragMovesAndHandleResizes();
    void outlineIsDrawn();
    void smoothCurveGeneratorPassesThroughPoints();
    void smoothCurveDrawsAndFills();
    void channelFillNeedsSmoothPartner();
    void textBarsWriteValues();
};

// The test expects addItem to refuse null, the manager itself and one of its own handles, and to
// accept the rectangle on both calls while leaving two handles. A text item adds one more handle
// that stays hidden, and removeItem drops that handle again. At the rectangle's body the manager's
// own selectTest reports -1, i.e. no hit.
void TestClipPlotItems::managerAcceptsItems()
{
    RectPlot p;
    QCPSizeHandleManager *manager = p.plot.sizeHandleManager();
    QVERIFY(!manager->addItem(nullptr));
    QVERIFY(!manager->addItem(manager));
    QVERIFY(manager->addItem(p.rect));
    QVERIFY(manager->addItem(p.rect));
    const QList<QCPSizeHandle *> handles = handlesOf(p.plot);
    QCOMPARE(handles.size(), 2);
    QVERIFY(!manager->addItem(handles.first()));
    QCOMPARE(handles.first()->attachItem(), p.rect);

    auto *text = new QCPItemText(&p.plot);
    QVERIFY(manager->addItem(text));
    QCOMPARE(handlesOf(p.plot).size(), 3);
    QVERIFY(!handlesOf(p.plot).last()->visible());

    manager->removeItem(text);
    QCOMPARE(handlesOf(p.plot).size(), 2);
    QCOMPARE(manager->selectTest(p.pixel(3, 6), false), -1.0);
}

void TestClipPlotItems::dragMovesAndHandleResizes()
{
    RectPlot p;
    QCPSizeHandleManager *manager = p.plot.sizeHandleManager();
    manager->addItem(p.rect);
    // Replot before the first drag so the handles have been laid out at the rectangle's corners
    // and can be hit-tested.
    p.plot.replot();

    // Dragging the body moves the whole rectangle by one unit right and down.
    WidgetInput::drag(&p.plot, p.pixel(3, 6), p.pixel(4, 5));
    // Trace: the move is +1 in x and -1 in y, so topLeft (2, 8) becomes (3, 7) and bottomRight (5,
    // 4) becomes (6, 3).
    QVERIFY(near(p.rect->topLeft->coords().x(), 3));
    QVERIFY(near(p.rect->topLeft->coords().y(), 7));
    QVERIFY(near(p.rect->bottomRight->coords().x(), 6));
    QVERIFY(near(p.rect->bottomRight->coords().y(), 3));

    // Dragging the bottom-right handle moves only that corner.
    p.plot.replot();
    // The handle now sits at the new corner (6, 3); dragging it to (8, 1) must leave topLeft at
    // (3, 7).
    WidgetInput::drag(&p.plot, p.pixel(6, 3), p.pixel(8, 1));
    QVERIFY(near(p.rect->topLeft->coords().x(), 3));
    QVERIFY(near(p.rect->topLeft->coords().y(), 7));
    QVERIFY(near(p.rect->bottomRight->coords().x(), 8));
    QVERIFY(near(p.rect->bottomRight->coords().y(), 1));

    // A fixed item stays where it is.
    manager->setItemMovable(p.rect, false);
    manager->setItemResizable(p.rect, false);
    p.plot.replot();
    WidgetInput::drag(&p.plot, p.pixel(5, 5), p.pixel(1, 9));
    WidgetInput::drag(&p.plot, p.pixel(8, 1), p.pixel(9, 0.5));
    QVERIFY(near(p.rect->topLeft->coords().x(), 3));
    QVERIFY(near(p.rect->bottomRight->coords().x(), 8));
}

void TestClipPlotItems::outlineIsDrawn()
{
    RectPlot p;
    QCPSizeHandleManager *manager = p.plot.sizeHandleManager();
    // With no brush or pen of its own, the rectangle cannot produce magenta; only the manager's
    // outline can. Without antialiasing the outline pixels carry exactly that colour, which
    // pixelsOf requires.
    p.rect->setBrush(Qt::NoBrush);
    p.rect->setPen(Qt::NoPen);
    p.plot.setNotAntialiasedElements(QCP::aeAll);
    manager->addItem(p.rect);
    const QColor outline(255, 0, 255);
    manager->setLinePen(p.rect, QPen(outline, 1));
    p.plot.replot();
    // Setting the pen alone must draw nothing; the outline appears only after setLineVisible.
    QCOMPARE(pixelsOf(p.plot.grab().toImage(), outline, p.plot.rect()), 0);
    manager->setLineVisible(p.rect, true);
    p.plot.replot();
    const QImage image = p.plot.grab().toImage();
    const int top = p.pixel(2, 8).y();
    // Two thin probe strips: one 3 rows tall around the top edge, starting at x = 3 inside the
    // edge's span 2..5; one 3 columns wide around the right edge at x = 5, running downward from y
    // = 6.
    QVERIFY(pixelsOf(image, outline, QRect(p.pixel(3, 8).x(), top - 1, 20, 3)) > 0);
    QVERIFY(pixelsOf(image, outline, QRect(p.pixel(5, 6).x() - 1, p.pixel(5, 6).y(), 3, 20)) > 0);
    WidgetInput::saveShot(&p.plot, QStringLiteral("qcpplot_outline"));

    p.plot.removeItem(p.rect); // records of deleted items are skipped
    p.plot.replot();
}

void TestClipPlotItems::smoothCurveGeneratorPassesThroughPoints()
{
    const QVector<QPointF> points = {{0, 0}, {10, 20}, {20, 5}, {30, 25}, {40, 0}};
    const QPainterPath path = SmoothCurveGenerator::generateSmoothCurve(points);
    QCOMPARE(path.elementAt(0).x, 0.0);
    // Five points give four cubic segments. Each cubicTo adds three elements (two controls and an
    // end point) after the single moveTo, so 1 + 3 * 4 = 13 elements, and segment i ends at
    // element 3i.
    QCOMPARE(path.elementCount(), 1 + 3 * 4);
    for (int i = 1; i < points.size(); ++i) {
        const QPainterPath::Element end = path.elementAt(3 * i);
        QCOMPARE(QPointF(end.x, end.y), points.at(i));
    }
    // Smooth: the control points around an inner knot lie on one line through it.
    const QPointF before(path.elementAt(5).x, path.elementAt(5).y);
    const QPointF after(path.elementAt(7).x, path.elementAt(7).y);
    QCOMPARE((before + after) / 2, points.at(2));

    const QPainterPath two = SmoothCurveGenerator::generateSmoothCurve({{0, 0}, {30, 30}});
    // With only two points the controls fall at the thirds of the chord: (10, 10) and (20, 20) on
    // the way from (0, 0) to (30, 30), giving a straight line.
    QCOMPARE(QPointF(two.elementAt(1).x, two.elementAt(1).y), QPointF(10, 10));
    QCOMPARE(QPointF(two.elementAt(2).x, two.elementAt(2).y), QPointF(20, 20));

    QPainterPath base;
    base.moveTo(-5, -5);
    // The overload appends to an existing path: after base's moveTo(-5, -5) the first point is
    // joined by a line, and an empty point list leaves base at its one element.
    const QPainterPath joined = SmoothCurveGenerator::generateSmoothCurve(base, points);
    QCOMPARE(joined.elementAt(1).type, QPainterPath::LineToElement);
    QCOMPARE(SmoothCurveGenerator::generateSmoothCurve(base, {}).elementCount(), 1);
}

void TestClipPlotItems::smoothCurveDrawsAndFills()
{
    QCustomPlot plot;
    plot.resize(500, 300);
    auto *curve = new QCPSmoothCurve(plot.xAxis, plot.yAxis);
    const QColor line(0, 0, 255), fill(255, 200, 0);
    curve->setPen(QPen(line, 3));
    curve->setBrush(fill);
    curve->setData({0, 1, 2, 3, 4, 5}, {1, 5, 2, 6, 3, 4});
    plot.xAxis->setRange(0, 5);
    plot.yAxis->setRange(0, 7);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    QImage image = plot.grab().toImage();
    // A 3-pixel solid pen and a filled area under the curve give far more matching pixels than
    // these floors, which only rule out nothing drawn.
    QVERIFY(pixelsOf(image, line, plot.rect()) > 200);
    QVERIFY(pixelsOf(image, fill, plot.rect()) > 5000);
    WidgetInput::saveShot(&plot, QStringLiteral("smoothcurve"));

    // Through the point (1, 5): the curve reaches that pixel's row.
    const QPoint knot(qRound(plot.xAxis->coordToPixel(1)), qRound(plot.yAxis->coordToPixel(5)));
    // A 5 × 5 box centred on the pixel of data point (1, 5) must contain line colour, showing the
    // smoothed path still passes through its data.
    QVERIFY(pixelsOf(image, line, QRect(knot - QPoint(2, 2), QSize(5, 5))) > 0);

    // The straight-segment mode must still draw the line and the fill.
    curve->setSmooth(false);
    plot.replot();
    image = plot.grab().toImage();
    QVERIFY(pixelsOf(image, line, plot.rect()) > 200);
    QVERIFY(pixelsOf(image, fill, plot.rect()) > 5000);
}

void TestClipPlotItems::channelFillNeedsSmoothPartner()
{
    QCustomPlot plot;
    plot.resize(400, 300);
    plot.xAxis->setRange(0, 4);
    plot.yAxis->setRange(0, 10);
    auto *upper = new QCPSmoothCurve(plot.xAxis, plot.yAxis);
    upper->setData({0, 1, 2, 3, 4}, {8, 9, 7, 9, 8});
    const QColor fill(0, 200, 100);
    upper->setBrush(fill);
    auto *lower = new QCPSmoothCurve(plot.xAxis, plot.yAxis);
    // The lower curve starts at key 1 while the upper starts at key 0, so the channel can only
    // span keys 1..4.
    lower->setData({1, 2, 3, 4}, {2, 3, 1, 2});
    upper->setChannelFillGraph(lower);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    const QImage image = plot.grab().toImage();
    // The channel lies between keys 1 and 4 only.
    const int midY = qRound(plot.yAxis->coordToPixel(5));
    // At key 2 the lower curve is at 3 and the upper at 7, so y = 5 lies inside the channel; at
    // key 0.5 there is no lower partner, so that pixel must stay unfilled.
    QVERIFY(pixelsOf(image, fill, QRect(qRound(plot.xAxis->coordToPixel(2)), midY, 1, 1)) == 1);
    QCOMPARE(pixelsOf(image, fill, QRect(qRound(plot.xAxis->coordToPixel(0.5)), midY, 1, 1)), 0);
    WidgetInput::saveShot(&plot, QStringLiteral("smoothcurve_channel"));

    auto *plain = plot.addGraph();
    plain->setData({0, 4}, {1, 1});
    upper->setChannelFillGraph(plain);
    // ignoreMessage hides this debug line and makes QTest fail the test if the line never comes;
    // with a plain QCPGraph as partner no fill may be drawn at all.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ChannelFillGraph must be QCPSmoothCurve"));
    plot.replot();
    QCOMPARE(pixelsOf(plot.grab().toImage(), fill, plot.rect()), 0);
}

void TestClipPlotItems::textBarsWriteValues()
{
    QCustomPlot plot;
    plot.resize(400, 300);
    auto *bars = new QCPTextBars(plot.xAxis, plot.yAxis);
    bars->setData({1, 2, 3}, {2.5, 7.25, 4});
    bars->setPen(QPen(Qt::black));
    bars->setBrush(QColor(180, 180, 180));
    plot.xAxis->setRange(0, 4);
    plot.yAxis->setRange(0, 10);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    // Bar at key 2 has value 7.25, the tallest of the three; the probe area is 30 px wide and ends
    // 5 px above its top, clear of the bar's black outline.
    const int barTop = qRound(plot.yAxis->coordToPixel(7.25));
    const int x = qRound(plot.xAxis->coordToPixel(2));
    const QRect above(x - 15, barTop - 30, 30, 25);
    // Before text is switched on nothing black may appear above the bar; afterwards the value
    // label must put more than 10 black pixels there.
    QCOMPARE(pixelsOf(plot.grab().toImage(), Qt::black, above), 0);
    bars->setTextVisible(true);
    plot.replot();
    QVERIFY(pixelsOf(plot.grab().toImage(), Qt::black, above) > 10);
    WidgetInput::saveShot(&plot, QStringLiteral("textbars"));
}

QTEST_MAIN(TestClipPlotItems)
#include "tst_clipplot_items.moc"
