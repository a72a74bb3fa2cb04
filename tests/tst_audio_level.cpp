/*
 * Checks that AudioLevel paints the right pixels in two modes, keeps its height within bounds and
 * repaints only when its level changes. Recording mode paints a fill from the left whose width
 * follows the level inside a red outline. Idle mode paints a grey face inside the same outline
 * whatever the level. Pixel checks use a 204×30 bar, whose outline is the rectangle (0, 0, 200,
 * 26).
 */
#include "Speech/AudioLevel.h"

#include <QImage>
#include <QtTest>

namespace {

// Counts the repaints a widget receives.
class PaintCounter : public QObject
{
public:
    // The test sets this back to zero after the bar's first paints, so only later repaints are
    // counted.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint still reach the widget, so the filter only watches.
        return false;
    }
};

// These pixel values are compared exactly, so any colour change in the widget must be made here
// too.
const QRgb kRed = qRgb(0xfd, 0x00, 0x00);
const QRgb kFill = qRgb(0xfd, 0x6d, 0x6d);
const QRgb kIdle = qRgb(0xef, 0xef, 0xef);

// The toolkit's own window colour is that light grey too: give the bar a
// white background so its painted face stands out.
void whiteBackground(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

class TestAudioLevel : public QObject
{
    Q_OBJECT

private slots:
    void recordingFillsFromTheLeft_data();
    void recordingFillsFromTheLeft();
    void idleShowsGreyFace();
    void heightStaysInBounds();
    void onlyChangedLevelsRepaint();
};

// Expected fill widths for a 204-wide bar: 3.0 gives the same 197 as 1.0, so levels above full are
// held at full, and 0.0 gives no fill.
void TestAudioLevel::recordingFillsFromTheLeft_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("fillWidth");
    QTest::newRow("half") << 0.5 << 100;
    QTest::newRow("full") << 1.0 << 197;
    QTest::newRow("above full") << 3.0 << 197;
    QTest::newRow("silent") << 0.0 << 0;
}

void TestAudioLevel::recordingFillsFromTheLeft()
{
    QFETCH(double, level);
    QFETCH(int, fillWidth);
    AudioLevel bar;
    whiteBackground(&bar);
    bar.resize(204, 30);
    bar.setRecord(true);
    bar.setLevel(level);
    const QImage image = bar.grab().toImage();
    // Fill: from (2, 2), fillWidth wide and 23 high.
    if (fillWidth > 0) {
        QCOMPARE(image.pixel(2, 2), kFill);
        QCOMPARE(image.pixel(1 + fillWidth, 24), kFill);
    }
    // The first column past the fill must differ, so the width is pinned on both sides.
    QVERIFY(image.pixel(2 + fillWidth, 12) != kFill);
    QVERIFY(image.pixel(10, 25) != kFill);
    // Outline: the rectangle (0, 0, 200, 26).
    QCOMPARE(image.pixel(0, 0), kRed);
    QCOMPARE(image.pixel(200, 13), kRed);
    QCOMPARE(image.pixel(100, 26), kRed);
    QVERIFY(image.pixel(202, 13) != kRed);
    QVERIFY(image.pixel(100, 28) != kRed);
}

void TestAudioLevel::idleShowsGreyFace()
{
    AudioLevel bar;
    whiteBackground(&bar);
    bar.resize(204, 30);
    bar.setLevel(0.8);
    const QImage image = bar.grab().toImage();
    QCOMPARE(image.pixel(3, 3), kIdle);
    QCOMPARE(image.pixel(197, 23), kIdle);
    QVERIFY(image.pixel(198, 13) != kIdle);
    QCOMPARE(image.pixel(0, 13), kRed);
    QCOMPARE(image.pixel(200, 26), kRed);
}

void TestAudioLevel::heightStaysInBounds()
{
    AudioLevel bar;
    bar.resize(100, 5);
    // Asked for 5 and then 80, the widget gives 15 and 50, so it keeps its height between these
    // bounds.
    QCOMPARE(bar.height(), 15);
    bar.resize(100, 80);
    QCOMPARE(bar.height(), 50);
}

void TestAudioLevel::onlyChangedLevelsRepaint()
{
    AudioLevel bar;
    bar.resize(204, 30);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    bar.installEventFilter(&counter);
    // Lets the paints from showing the window run out before the count is set back to zero.
    QCoreApplication::processEvents();
    counter.paints = 0;

    bar.setRecord(true);
    QTest::qWait(50);
    // Switching to recording alone must not repaint.
    QCOMPARE(counter.paints, 0);
    bar.setLevel(0.25);
    // Two equal levels lead to a single paint.
    bar.setLevel(0.25);
    QTRY_COMPARE(counter.paints, 1);
    QTest::qWait(50);
    bar.setLevel(0.25);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 1);
    bar.setLevel(qQNaN()); // a NaN differs from everything, itself included
    QTRY_COMPARE(counter.paints, 2);
    // Going from NaN back to 0.25 counts as a change too.
    bar.setLevel(0.25);
    QTRY_COMPARE(counter.paints, 3);
}

QTEST_MAIN(TestAudioLevel)
#include "tst_audio_level.moc"
