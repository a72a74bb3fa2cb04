/*
 * Runs a Qt Test suite that drives QVoiceClipPlot through real mouse input on a shown widget.
 * LoadedPlot builds a 1000×300 plot with a generated waveform and gives helpers that map
 * milliseconds to pixels and find the three straight-line items and the text label. ranges() turns
 * recorded signal_change_clipduration emissions into (start, end) pairs in milliseconds. Each test
 * builds its own LoadedPlot, moves the mouse with QTest or WidgetInput, and then checks the
 * emitted signals, the line coordinates and the label.
 */
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include "customplot/QVoiceClipPlot.h"
#include "tst_widget_input.h"

namespace {

// A shown clip plot loaded the way the clip page loads a recording.
struct LoadedPlot
{
    QVoiceClipPlot plot;
    // Keys are in seconds and cover the recording evenly. With 60000 ms and 4000 points, key i is
    // i*60/4000, so i=2000 gives 30 s and the last key is 59.985 s. The order matters: the
    // duration is set and a replot done before initData(). The widget is then shown and replotted
    // again, so pixel mapping uses the real exposed size.
    explicit LoadedPlot(qint64 durationMs, int points = 4000)
    {
        plot.resize(1000, 300);
        QVector<double> keys(points), values(points);
        for (int i = 0; i < points; ++i) {
            keys[i] = i * (durationMs / 1000.0) / points;
            // The factor (i%97)/97 rises from 0 to just under 1 and then repeats, so peaks range
            // from 8000 to nearly 16000.
            values[i] = qSin(i * 0.05) * (1 + (i % 97) / 97.0) * 8000;
        }
        QCPGraph *graph = plot.addGraph();
        // The graph is made unselectable; the plot's only interaction is item selection, as
        // loadedPlotSpansRecording checks.
        graph->setSelectable(QCP::stNone);
        graph->setData(keys, values, true);
        plot.rescaleAxes();
        plot.setClipVisible(true);
        plot.setVoiceDuration(durationMs);
        plot.replot();
        plot.initData();
        plot.show();
        QTest::qWaitForWindowExposed(&plot);
        plot.replot();
    }
    QPoint at(double ms) const
    {
        // The x axis is in seconds, so 20000 ms maps to coordinate 20.0. The y value is the axis
        // rect's centre, so every press lands inside the plot area.
        return QPoint(qRound(plot.xAxis->coordToPixel(ms / 1000.0)), plot.axisRect()->center().y());
    }
    // Inverse of at(), without rounding. Tests truncate its result to whole milliseconds to
    // predict what the plot reports for a pixel.
    double msAt(int x) const { return 1000.0 * plot.xAxis->pixelToCoord(x); }
    QCPItemStraightLine *line(int index) const
    {
        // Created in this order: play line, start line, end line.
        QList<QCPItemStraightLine *> lines;
        // Relies on item creation order. Index 0 is the play line, 1 the start line and 2 the end
        // line; at() fails if there are fewer lines.
        for (int i = 0; i < plot.itemCount(); ++i)
            if (auto *l = qobject_cast<QCPItemStraightLine *>(plot.item(i)))
                lines << l;
        return lines.at(index);
    }
    QCPItemText *label() const
    {
        // Returns the first text item, or nullptr if the plot has none.
        for (int i = 0; i < plot.itemCount(); ++i)
            if (auto *t = qobject_cast<QCPItemText *>(plot.item(i)))
                return t;
        return nullptr;
    }
};

using Range = QPair<qint64, qint64>;

// Each spy entry holds the arguments of one emission; the first two are read as start and end in
// milliseconds.
QList<Range> ranges(const QSignalSpy &spy)
{
    QList<Range> out;
    for (const QList<QVariant> &args : spy)
        out << Range(args.at(0).toLongLong(), args.at(1).toLongLong());
    return out;
}

} // namespace

// Slots run in declared order. Each one builds its own plot, so no state carries over between
// them.
class TestClipPlot : public QObject
{
    Q_OBJECT

private slots:
    void formatTime_data();
    void formatTime();
    void loadedPlotSpansRecording();
    void dragClipLines_data();
    void dragClipLines();
    void startLineStopsAtMinimumAndComesBack();
    void shortRecordingCannotBeClipped();
    void settersCheckRange();
    void playLine();
    void overlappingLinesGrabStart();
    void rightButtonAndOutsideMovesDoNothing();
    void labelFlipsNearRightEdge();
};

void TestClipPlot::formatTime_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // The format is hours:minutes:seconds. Milliseconds are truncated, so 59999 gives 59 s. Whole
    // days are dropped, so one day plus 3661000 ms shows 01:01:01.
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("1h2m3s") << qint64(3723000) << "01:02:03";
    QTest::newRow("truncated") << qint64(59999) << "00:00:59";
    QTest::newRow("day dropped") << qint64(86400000 + 3661000) << "01:01:01";
    QTest::newRow("day less 1 ms") << qint64(86399999) << "23:59:59";
    QTest::newRow("ten hours") << qint64(36000000) << "10:00:00";
}

void TestClipPlot::formatTime()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QVoiceClipPlot plot;
    QCOMPARE(plot.formatTime(ms), text);
}

void TestClipPlot::loadedPlotSpansRecording()
{
    // Freshly loaded, the start line sits at 0 s and the end line at 60 s, spanning the full y
    // range. The label shows the start time.
    LoadedPlot p(60000);
    QCOMPARE(p.line(1)->point1->coords().x(), 0.0);
    QCOMPARE(p.line(2)->point1->coords().x(), 60.0);
    QCOMPARE(p.line(2)->point1->coords().y(), p.plot.yAxis->range().lower);
    QCOMPARE(p.line(2)->point2->coords().y(), p.plot.yAxis->range().upper);
    QCOMPARE(p.label()->text(), QStringLiteral("00:00:00"));
    QVERIFY(p.label()->visible());
    QCOMPARE(p.plot.interactions(), QCP::Interactions(QCP::iSelectItems));
    QVERIFY(qSharedPointerDynamicCast<QCPAxisTickerTime>(p.plot.xAxis->ticker()));
}

void TestClipPlot::dragClipLines_data()
{
    QTest::addColumn<int>("lineIndex");
    QTest::addColumn<double>("fromMs");
    QTest::addColumn<double>("toMs");
    QTest::newRow("start line right") << 1 << 0.0 << 20000.0;
    QTest::newRow("end line left") << 2 << 60000.0 << 35000.0;
}

void TestClipPlot::dragClipLines()
{
    QFETCH(int, lineIndex);
    QFETCH(double, fromMs);
    QFETCH(double, toMs);
    LoadedPlot p(60000);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    QSignalSpy seek(&p.plot, &QVoiceClipPlot::signal_change_playtime);
    int presses = 0;
    connect(&p.plot, &QCustomPlot::mousePress, this, [&presses] { ++presses; });
    const QPoint to = p.at(toMs);
    // The press lands one pixel inside the clip (right of the start line, left of the end line),
    // followed by 10 move steps.
    WidgetInput::drag(&p.plot, p.at(fromMs) + QPoint(lineIndex == 2 ? -1 : 1, 0), to, 10);

    QCOMPARE(presses, 1);
    QVERIFY(clip.count() >= 5);
    QCOMPARE(seek.count(), 0);
    const Range last = ranges(clip).last();
    // The final pixel's time, truncated, must match both the last emitted range and the line
    // position.
    const qint64 expected = static_cast<qint64>(p.msAt(to.x()));
    if (lineIndex == 1)
        QCOMPARE(last, Range(expected, 60000));
    else
        QCOMPARE(last, Range(0, expected));
    // No emitted range may bring start and end within 10000 ms of each other.
    for (const Range &r : ranges(clip))
        QVERIFY(r.second - r.first > 10000);
    QCOMPARE(p.line(lineIndex)->point1->coords().x(), expected / 1000.0);
    QCOMPARE(p.label()->text(), p.plot.formatTime(expected));
    // Released over the line: it is deselected again.
    QVERIFY(!p.line(lineIndex)->selected());
    p.plot.replot();
    WidgetInput::saveShot(&p.plot, QStringLiteral("clipplot_%1").arg(lineIndex == 1 ? "start" : "end"));
}

void TestClipPlot::startLineStopsAtMinimumAndComesBack()
{
    LoadedPlot p(60000);
    // With the end at 40000, the start may not pass 30000. Moves come every 2000 ms, so the last
    // accepted one lands in the 28000–30000 band; 100 ms allows for pixel rounding.
    p.plot.setClipEndTime(40000);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    const QPoint from = p.at(0) + QPoint(1, 0);
    QTest::mousePress(&p.plot, Qt::LeftButton, Qt::NoModifier, from);
    for (int ms = 2000; ms <= 38000; ms += 2000)
        WidgetInput::moveHeld(&p.plot, p.at(ms));
    QVERIFY(!clip.isEmpty());
    const qint64 stopped = ranges(clip).last().first;
    QVERIFY(stopped < 30000);
    QVERIFY(stopped >= 28000 - 100);
    QCOMPARE(p.line(1)->point1->coords().x(), stopped / 1000.0);
    const int beyond = clip.count();
    WidgetInput::moveHeld(&p.plot, p.at(39000));
    // A move past the limit emits nothing and leaves the line where it stopped.
    QCOMPARE(clip.count(), beyond);

    WidgetInput::moveHeld(&p.plot, p.at(15000));
    // Coming back inside the allowed span emits again straight away.
    QCOMPARE(clip.count(), beyond + 1);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, Qt::NoModifier, p.at(15000));
    QCOMPARE(ranges(clip).last(), Range(static_cast<qint64>(p.msAt(p.at(15000).x())), 40000));
    for (const Range &r : ranges(clip))
        QVERIFY(r.second - r.first > 10000);
}

void TestClipPlot::shortRecordingCannotBeClipped()
{
    // An 8 s recording can never keep a 10 s gap, so neither line moves and nothing is emitted.
    LoadedPlot p(8000);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    WidgetInput::drag(&p.plot, p.at(0) + QPoint(1, 0), p.at(4000));
    WidgetInput::drag(&p.plot, p.at(8000) - QPoint(1, 0), p.at(3000));
    QCOMPARE(clip.count(), 0);
    QCOMPARE(p.line(1)->point1->coords().x(), 0.0);
    QCOMPARE(p.line(2)->point1->coords().x(), 8.0);
}

void TestClipPlot::settersCheckRange()
{
    LoadedPlot p(60000);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    // Start times below 0 or above the duration, and end times above it, are ignored without any
    // emission.
    p.plot.setClipStartTime(-1);
    p.plot.setClipStartTime(60001);
    p.plot.setClipEndTime(60001);
    QCOMPARE(clip.count(), 0);
    // Setters skip the minimum-gap rule. They select the moved line and refresh the label.
    p.plot.setClipStartTime(55000); // closer than the minimum: the caller's duty
    QCOMPARE(ranges(clip), QList<Range>({Range(55000, 60000)}));
    QVERIFY(p.line(1)->selected());
    QCOMPARE(p.label()->text(), QStringLiteral("00:00:55"));
    p.plot.setClipEndTime(58000);
    QCOMPARE(ranges(clip).last(), Range(55000, 58000));
}

void TestClipPlot::playLine()
{
    LoadedPlot p(60000);
    QSignalSpy seek(&p.plot, &QVoiceClipPlot::signal_change_playtime);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    // setPlayTime takes seconds, while signal_change_playtime reports milliseconds.
    p.plot.setPlayTime(12);
    QCOMPARE(p.line(0)->point1->coords().x(), 12.0);

    // A plain click asks to seek to where the line already is.
    QTest::mouseClick(&p.plot, Qt::LeftButton, Qt::NoModifier, p.at(12000));
    QCOMPARE(seek.count(), 1);
    QCOMPARE(seek.last().at(0).toLongLong(), qint64(12000));

    // During a drag the player's position updates are ignored.
    const QPoint from = p.at(12000);
    QTest::mousePress(&p.plot, Qt::LeftButton, Qt::NoModifier, from);
    // Between the moves, setPlayTime(13) mimics player updates. The line keeps following the
    // mouse, and no seek is emitted until release.
    for (int ms = 14000; ms <= 30000; ms += 2000) {
        WidgetInput::moveHeld(&p.plot, p.at(ms));
        p.plot.setPlayTime(13);
    }
    QCOMPARE(seek.count(), 1);
    const QPoint to = p.at(30000);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, Qt::NoModifier, to);
    const qint64 expected = static_cast<qint64>(p.msAt(to.x()));
    QCOMPARE(seek.count(), 2);
    QCOMPARE(seek.last().at(0).toLongLong(), expected);
    QCOMPARE(p.line(0)->point1->coords().x(), expected / 1000.0);
    QCOMPARE(clip.count(), 0);
    // Once released, player updates move the line again.
    p.plot.setPlayTime(13);
    QCOMPARE(p.line(0)->point1->coords().x(), 13.0);
}

void TestClipPlot::overlappingLinesGrabStart()
{
    LoadedPlot p(60000);
    // The play line overlaps the start line at 0. The drag must move the start line, emit clip
    // ranges and leave the play line at 0 without seeking.
    p.plot.setPlayTime(0);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    QSignalSpy seek(&p.plot, &QVoiceClipPlot::signal_change_playtime);
    WidgetInput::drag(&p.plot, p.at(0) + QPoint(1, 0), p.at(20000));
    QVERIFY(!clip.isEmpty());
    QCOMPARE(seek.count(), 0);
    QCOMPARE(p.line(0)->point1->coords().x(), 0.0);
}

void TestClipPlot::rightButtonAndOutsideMovesDoNothing()
{
    LoadedPlot p(60000);
    QSignalSpy clip(&p.plot, &QVoiceClipPlot::signal_change_clipduration);
    QSignalSpy seek(&p.plot, &QVoiceClipPlot::signal_change_playtime);
    // A right-button drag from the start line emits neither signal.
    WidgetInput::drag(&p.plot, p.at(0) + QPoint(1, 0), p.at(20000), 8, Qt::RightButton);
    QCOMPARE(clip.count() + seek.count(), 0);

    // A clip line selected by a setter stays selected after a right click on it.
    p.plot.setClipStartTime(5000);
    clip.clear();
    QTest::mouseClick(&p.plot, Qt::RightButton, Qt::NoModifier, p.at(5000));
    QVERIFY(p.line(1)->selected());

    // Moves below the axis rectangle are ignored.
    const QPoint from = p.at(5000);
    // The y position is 15 px below the axis rect, which is outside the plot area.
    const int below = p.plot.axisRect()->bottom() + 15;
    QTest::mousePress(&p.plot, Qt::LeftButton, Qt::NoModifier, from);
    WidgetInput::moveHeld(&p.plot, QPoint(p.at(20000).x(), below));
    QCOMPARE(clip.count(), 0);
    QTest::mouseRelease(&p.plot, Qt::LeftButton, Qt::NoModifier, QPoint(p.at(20000).x(), below));
    // The start line stays at 5 s after the outside move and release.
    QCOMPARE(p.line(1)->point1->coords().x(), 5.0);
}

void TestClipPlot::labelFlipsNearRightEdge()
{
    LoadedPlot p(60000);
    p.plot.setClipEndTime(60000);
    // With the end line at the right edge, the label's x offset is negative and its y is 6. After
    // a replot, its right edge stays at or left of the 60 s pixel.
    QVERIFY(p.label()->position->coords().x() < 0);
    QCOMPARE(p.label()->position->coords().y(), 6.0);
    p.plot.replot();
    QVERIFY(p.label()->right->pixelPosition().x() <= p.at(60000).x());
    WidgetInput::saveShot(&p.plot, QStringLiteral("clipplot_label_left"));
    p.plot.setClipStartTime(10000);
    // With the start at 10 s, the offset becomes (3, 6) and the label shows the new start time.
    QCOMPARE(p.label()->position->coords(), QPointF(3, 6));
    QCOMPARE(p.label()->text(), QStringLiteral("00:00:10"));
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestClipPlot)
#include "tst_clipplot.moc"
