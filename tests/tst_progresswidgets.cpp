/*
 * Tests the spinner, ring, rounded bar, captcha label and toast widgets. Geometry is read through
 * the widgets' own accessors after a layout is forced without showing anything, and colours are
 * sampled from grabbed images at computed angles. Timers and deferred hiding are waited on with
 * QTRY. A subclass that counts paint events shows whether a setter repaints.
 */
#include "Loading.h"
#include "RadiusProgressBar.h"
#include "RingsProgressbar.h"
#include "Toast.h"
#include "ToastDlg.h"
#include "VertCodeLabel.h"

#include <QApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QtMath>
#include <QtTest>

namespace {

// On a hidden widget, resize() only marks a resize as pending; sending the event directly makes
// the widget lay itself out now, without being shown.
void layOut(QWidget &w, const QSize &size)
{
    w.resize(size);
    QResizeEvent event(size, QSize());
    QCoreApplication::sendEvent(&w, &event);
}

// Colour of the disc at an angle measured clockwise from twelve o'clock.
QColor ringColour(const QImage &image, double degrees, double radius)
{
    const double a = qDegreesToRadians(degrees);
    const QPointF c(image.width() / 2.0, image.height() / 2.0);
    return image.pixelColor(QPoint(qRound(c.x() + radius * std::sin(a)), qRound(c.y() - radius * std::cos(a))));
}

bool isSector(const QColor &c)
{
    // The sector colour test accepts strong red with little green.
    return c.red() > 230 && c.green() < 140;
}

bool isDisc(const QColor &c)
{
    // The disc colour test allows each channel to differ from (97, 117, 118) by at most 11.
    return qAbs(c.red() - 97) < 12 && qAbs(c.green() - 117) < 12 && qAbs(c.blue() - 118) < 12;
}

// Counts paint events and then draws as usual, so a test can tell whether a setter triggered a
// repaint.
class CountingRings : public RingsProgressbar
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        RingsProgressbar::paintEvent(event);
    }
};

} // namespace

class TestProgressWidgets : public QObject
{
    Q_OBJECT

private slots:
    // At 100 by 100 the spinner is expected to use 20 dots, with radii falling from 15 to 2.5 in
    // equal steps of 12.5/19. Dot 0 sits at 50 + 34 = 84 on the x axis. Dot 5 is 5 × 18 = 90
    // degrees on, at (50, 84), below the centre because y grows downward.
    void spinnerDefaults()
    {
        Loading spinner;
        layOut(spinner, QSize(100, 100));
        QCOMPARE(spinner.squareWidth(), 100.0f);
        QCOMPARE(spinner.centerDistance(), 34.0f);
        QCOMPARE(spinner.radii().size(), 20);
        QCOMPARE(spinner.radii().at(0), 15.0f);
        QVERIFY(qFuzzyCompare(spinner.radii().at(1), 15.0f - 12.5f / 19));
        QVERIFY(qFuzzyCompare(spinner.radii().at(19), 2.5f));
        // Dot 0 at three o'clock, then clockwise on screen in steps of 18 degrees.
        QVERIFY(qFuzzyCompare(spinner.locations().at(0).x, 84.0f));
        QVERIFY(qFuzzyCompare(spinner.locations().at(0).y, 50.0f));
        QVERIFY(qAbs(spinner.locations().at(5).x - 50.0f) < 1e-4f);
        QVERIFY(qFuzzyCompare(spinner.locations().at(5).y, 84.0f));
        // First frame: dot 0 is the largest, dot 1 the smallest.
        QCOMPARE(spinner.nextRadius(0), 15.0f);
        QVERIFY(qFuzzyCompare(spinner.nextRadius(1), 2.5f));
    }

    // With 10 dots and diameters from 10 down to 2, the radii fall from 5 to 1 in steps of 4/9.
    // Both tests' distances equal half the width minus the largest radius minus one: 50 − 15 − 1 =
    // 34 and 25 − 5 − 1 = 19.
    void spinnerAsPlacedByTheWindows()
    {
        Loading spinner;
        spinner.setDotCount(10);
        spinner.setMaxDiameter(10);
        spinner.setMinDiameter(2);
        layOut(spinner, QSize(50, 50));
        QCOMPARE(spinner.centerDistance(), 19.0f);
        QCOMPARE(spinner.radii().size(), 10);
        QCOMPARE(spinner.radii().first() * 2, 10.0f);
        QVERIFY(qFuzzyCompare(spinner.radii().last() * 2, 2.0f));
        QVERIFY(qFuzzyCompare(spinner.radii().at(0) - spinner.radii().at(1), 4.0f / 9));
        // 36 degrees clockwise from dot 0.
        QVERIFY(qFuzzyCompare(spinner.locations().at(1).x, float(25 + 19 * std::cos(qDegreesToRadians(36.0)))));
        QVERIFY(qFuzzyCompare(spinner.locations().at(1).y, float(25 + 19 * std::sin(qDegreesToRadians(36.0)))));

        // Each frame moves the head one dot clockwise; ten frames bring it back.
        for (int frame = 0; frame < 10; ++frame) {
            QCOMPARE(spinner.nextRadius(frame), 5.0f);
            // Each grab paints one frame, which moves the largest dot on by one place, so the next
            // index checked is the new head.
            spinner.grab();
        }
        QCOMPARE(spinner.nextRadius(0), 5.0f);
    }

    // Layout uses the smaller side as the square, and every dot must stay inside the left 50 by 50
    // square.
    void spinnerInAWideWidgetStaysLeft()
    {
        Loading spinner;
        layOut(spinner, QSize(200, 50));
        QCOMPARE(spinner.squareWidth(), 50.0f);
        for (const Loading::Location &l : spinner.locations()) {
            QVERIFY(l.x <= 50.0f);
            QVERIFY(l.y <= 50.0f);
        }
    }

    // Grabs before any layout, and after a dot count change made without a new layout, must
    // complete. After a new layout with one dot, the radii list is expected to be empty.
    void spinnerNeverReadsBeyondItsLayout()
    {
        Loading spinner;
        spinner.grab(); // before any layout
        layOut(spinner, QSize(60, 60));
        spinner.setDotCount(40);
        spinner.grab(); // count changed after the layout
        spinner.setDotCount(1);
        layOut(spinner, QSize(61, 61));
        QVERIFY(spinner.radii().isEmpty());
        spinner.grab();
    }

    // Once started, the timer is expected to move the head away from dot 0 within QTRY's default
    // wait.
    void spinnerTimer()
    {
        Loading spinner;
        layOut(spinner, QSize(50, 50));
        spinner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&spinner));
        const float head = spinner.nextRadius(0);
        spinner.startLoading();
        QTRY_VERIFY(spinner.nextRadius(0) != head);
        spinner.stopLoading();
    }

    // Angles, in degrees clockwise from twelve o'clock, where the sector or the bare disc should
    // appear at radius 90. The rows fit 3.6 degrees per percent: 40 percent ends at 144, so 139 is
    // sector and 149 is disc, and 99 percent ends at 356.4, so 358.5 is disc.
    void ringSectors_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QList<double>>("sector");
        QTest::addColumn<QList<double>>("disc");
        QTest::newRow("0") << 0 << QList<double>{} << QList<double>{1.5, 90, 180, 358};
        QTest::newRow("1") << 1 << QList<double>{1.5} << QList<double>{6, 90, 358};
        QTest::newRow("40") << 40 << QList<double>{5, 72, 139} << QList<double>{149, 200, 355};
        QTest::newRow("99") << 99 << QList<double>{5, 180, 353} << QList<double>{358.5};
        QTest::newRow("100") << 100 << QList<double>{5, 180, 359} << QList<double>{};
    }
    void ringSectors()
    {
        QFETCH(int, percent);
        QFETCH(QList<double>, sector);
        QFETCH(QList<double>, disc);
        RingsProgressbar rings;
        rings.resize(200, 200);
        rings.setPersent(percent);
        const QImage image = rings.grab().toImage();
        for (double a : sector)
            QVERIFY2(isSector(ringColour(image, a, 90)), qPrintable(QString::number(a)));
        for (double a : disc)
            QVERIFY2(isDisc(ringColour(image, a, 90)), qPrintable(QString::number(a)));
        // The ring is 20 pixels wide: inside it the window colour shows.
        QCOMPARE(ringColour(image, 45, 70), rings.palette().window().color());
    }

    // The first paints from showing are flushed before the counter is reset. Setting 40 gives one
    // paint, and setting 40 again is expected to give none.
    void ringRepaintsOnlyOnChange()
    {
        CountingRings rings;
        rings.resize(100, 100);
        rings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rings));
        QCoreApplication::processEvents();
        rings.paints = 0;
        rings.setPersent(40);
        QTRY_COMPARE(rings.paints, 1);
        rings.setPersent(40);
        QCoreApplication::processEvents();
        QCOMPARE(rings.paints, 1);
    }

    // Defaults are checked first; then at 50 percent on a 300-pixel bar, x = 100 lies in the
    // filled half and x = 250 in the empty half.
    void radiusBarFillsByValue()
    {
        RadiusProgressBar bar;
        QCOMPARE(bar.minimum(), 0);
        QCOMPARE(bar.maximum(), 100);
        QCOMPARE(bar.value(), 0);
        bar.resize(300, 40);
        bar.setValue(50);
        const QImage image = bar.grab().toImage();
        const QColor filled = image.pixelColor(100, 10);
        const QColor empty = image.pixelColor(250, 10);
        QVERIFY2(filled.red() > 180 && filled.green() < 100, qPrintable(filled.name()));
        QVERIFY2(filled != empty, qPrintable(empty.name()));
    }

    // 30000 draws must all be four digits within 1010 to 9979, and the extremes must come near
    // both ends, so a narrowed range fails.
    void captchaRange()
    {
        int low = 10000;
        int high = 0;
        for (int i = 0; i < 30000; ++i) {
            const QString code = VertCodeLabel::makeCaptcha();
            QCOMPARE(code.size(), 4);
            low = qMin(low, code.toInt());
            high = qMax(high, code.toInt());
        }
        QVERIFY(low >= 1010);
        QVERIFY(high <= 9979);
        QVERIFY(low < 1100 && high > 9900);
    }

    void captchaChangesOnAnyPress_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    void captchaChangesOnAnyPress()
    {
        QFETCH(int, button);
        VertCodeLabel label;
        label.resize(90, 30);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        // A new draw may repeat the old code (1 in 8970): allow one more press.
        QString before = label.getCaptcha();
        QTest::mousePress(&label, Qt::MouseButton(button));
        if (label.getCaptcha() == before)
            QTest::mousePress(&label, Qt::MouseButton(button));
        QVERIFY(label.getCaptcha() != before);

        before = label.getCaptcha();
        // Release and move must leave the code as it is; only a press draws a new one.
        QTest::mouseRelease(&label, Qt::MouseButton(button));
        QTest::mouseMove(&label, QPoint(10, 10));
        QCOMPARE(label.getCaptcha(), before);
    }

    // Two paints differ because the noise is redrawn each time, while the code itself stays the
    // same.
    void captchaNoiseChangesDigitsStay()
    {
        VertCodeLabel label;
        label.resize(90, 30);
        const QString code = label.getCaptcha();
        const QImage first = label.grab().toImage();
        const QImage second = label.grab().toImage();
        QVERIFY(first != second);
        QCOMPARE(label.getCaptcha(), code);
    }

    // The toast singleton is expected to show a top-level ToastDlg. Each level sets its own
    // colour: INFO #636363, WARN #fcdb90, and the out-of-range level 7 #f9865a. The dialog stays
    // on top and is expected to hide itself within 6 seconds.
    void toastLevelsAndHiding()
    {
        Toast::instance().show(Toast::INFO, QStringLiteral("已保存"));
        ToastDlg *dlg = nullptr;
        // Keeps the first ToastDlg found among the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            dlg = dlg ? dlg : qobject_cast<ToastDlg *>(w);
        QVERIFY(dlg);
        auto *label = dlg->findChild<QLabel *>();
        QVERIFY(dlg->isVisible());
        QCOMPARE(label->text(), QStringLiteral("已保存"));
        QVERIFY(label->styleSheet().contains(QLatin1String("#636363")));
        QCOMPARE(label->height(), 45);

        Toast::instance().show(Toast::WARN, QStringLiteral("注意"));
        QCOMPARE(label->text(), QStringLiteral("注意"));
        QVERIFY(label->styleSheet().contains(QLatin1String("#fcdb90")));
        Toast::instance().show(Toast::Level(7), QStringLiteral("失败"));
        QVERIFY(label->styleSheet().contains(QLatin1String("#f9865a")));
        QVERIFY(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 6000);
    }
};

// Builds the application and runs the slots in declaration order; the moc include serves the
// Q_OBJECT class declared here.
QTEST_MAIN(TestProgressWidgets)
#include "tst_progresswidgets.moc"
