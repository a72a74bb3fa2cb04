// Real mouse events through the window system layer, so drags carry buttons.
#define QTEST_QPA_MOUSE_HANDLING
#include "framelesscore/FramelessDialog.h"
#include "framelesscore/FramelessMainWindow.h"
#include "framelesscore/FramelessWidget.h"

#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Drives each frameless window base through real pointer input. Hovering near an edge must set a
// resize cursor, dragging inside must move the window, and dragging an edge or corner must resize
// it. All of this must stop when switched off, while maximised, or when the result would fall
// below the minimum size. Window builds one window of a given kind at (200, 200) sized 400x300
// with a 300x200 minimum, which is where the expected rectangles in the data rows start from. Each
// test makes its own Window and waits for it to be exposed before sending any input. Title bar,
// switches and padding are reached by name through the meta-object, so a base lacking one of those
// methods makes the call return false at run time instead of failing to build.
const QSize kSize(400, 300);
// The title strip spans the full width at the top, so a press at window y 15 away from the side
// bands lands on the title widget rather than on plain content.
const int kTitleHeight = 30;

// One window of each frameless base, with a plain content area and a title bar.
struct Window
{
    // Owns the window; its deletion at the end of each test also deletes the content and title
    // widgets, which are its descendants.
    QScopedPointer<QWidget> win;
    QWidget *content = nullptr;
    QWidget *title = nullptr;

    // For "main" a fresh widget becomes the central widget; "dialog" picks FramelessDialog, any
    // other kind FramelessWidget, and then the window itself is the content.
    explicit Window(const QString &kind)
    {
        if (kind == QLatin1String("main")) {
            auto *main = new FramelessMainWindow;
            content = new QWidget;
            main->setCentralWidget(content);
            win.reset(main);
        } else {
            // The cast gives both branches of the conditional the same type, QWidget pointer.
            win.reset(kind == QLatin1String("dialog") ? static_cast<QWidget *>(new FramelessDialog)
                                                      : new FramelessWidget);
            content = win.data();
        }
        title = new QWidget(content);
        title->setGeometry(0, 0, kSize.width(), kTitleHeight);
        // Called by name because the three bases share no shown common type that declares
        // setTitleBar.
        QMetaObject::invokeMethod(win.data(), "setTitleBar", Q_ARG(QWidget *, title));
        // The "below minimum" rows rely on this: pressing the left band and moving 120 right would
        // leave a width of 280, under 300, so the geometry must stay as it was.
        win->setMinimumSize(300, 200);
        win->setGeometry(200, 200, kSize.width(), kSize.height());
    }

    bool show()
    {
        win->show();
        // The result goes to QVERIFY in every test, since input sent before exposure would not
        // reach the window.
        return QTest::qWaitForWindowExposed(win.data());
    }

    // Both switches are set together; bandPressWithResizeOffDoesNothing turns off only resizing.
    void setSwitches(bool on)
    {
        QMetaObject::invokeMethod(win.data(), "setMoveEnable", Q_ARG(bool, on));
        QMetaObject::invokeMethod(win.data(), "setResizeEnable", Q_ARG(bool, on));
    }

    // Press at a window point, move the pointer by `delta` on the screen and
    // release where the pointer then is.
    void drag(const QPoint &at, const QPoint &delta, Qt::MouseButton button = Qt::LeftButton)
    {
        // The screen point is taken before the press, so the release can be aimed at the same
        // screen spot even after the window has followed the pointer.
        QWidget *w = win.data();
        const QPoint global = w->mapToGlobal(at);
        QTest::mousePress(w, button, {}, at);
        QTest::mouseMove(w, w->mapFromGlobal(global + delta));
        // Mapped again after the move: a window that moved by the delta now places that screen
        // point elsewhere. For example, moving from (150, 150) by (30, 20) releases at window
        // point (150, 150).
        QTest::mouseRelease(w, button, {}, w->mapFromGlobal(global + delta));
    }

    // A move with no button held, which lets the window pick its cursor for that point.
    void hover(const QPoint &at) { QTest::mouseMove(win.data(), at); }
};

} // namespace

class TestFrameless : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the window kind, the press point in window coordinates, the pointer delta on
    // screen, the geometry expected after release, and the cursor expected while hovering the
    // press point. Presses 2 to 3 pixels from an edge fall in the resize band; the others move the
    // window.
    void edgeBandDrags_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<int>("cursor");
        // Must match the geometry Window sets, since every expected rectangle is derived from it.
        const QRect g(200, 200, kSize.width(), kSize.height());
        const int W = kSize.width();
        const int H = kSize.height();
        for (const char *kind : {"main", "dialog", "widget"}) {
            // Prefixes each row name with its kind and fills the kind column, so the eleven rows
            // stay unique across all three kinds.
            auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", kind, name) << QString::fromLatin1(kind); };
            row("move from inside") << QPoint(150, 150) << QPoint(30, 20) << g.translated(30, 20)
                                    << int(Qt::ArrowCursor);
            row("move from title") << QPoint(150, 15) << QPoint(-25, 40) << g.translated(-25, 40)
                                   << int(Qt::ArrowCursor);
            row("right edge") << QPoint(W - 3, 150) << QPoint(40, 10) << g.adjusted(0, 0, 40, 0)
                              << int(Qt::SizeHorCursor);
            row("bottom edge") << QPoint(150, H - 2) << QPoint(5, 25) << g.adjusted(0, 0, 0, 25)
                               << int(Qt::SizeVerCursor);
            row("left edge wider") << QPoint(2, 150) << QPoint(-20, 0) << g.adjusted(-20, 0, 0, 0)
                                   << int(Qt::SizeHorCursor);
            // The whole resize is refused rather than clamped: the expected geometry is g itself,
            // not a window 300 wide.
            row("left edge below minimum") << QPoint(2, 150) << QPoint(120, 0) << g
                                           << int(Qt::SizeHorCursor);
            row("top edge") << QPoint(150, 3) << QPoint(0, -30) << g.adjusted(0, -30, 0, 0)
                            << int(Qt::SizeVerCursor);
            // Moving the top band down by 150 would leave a height of 150, under the 200 minimum,
            // so nothing changes.
            row("top edge below minimum") << QPoint(150, 3) << QPoint(0, 150) << g
                                          << int(Qt::SizeVerCursor);
            row("bottom-right corner") << QPoint(W - 2, H - 2) << QPoint(30, 40)
                                       << g.adjusted(0, 0, 30, 40) << int(Qt::SizeFDiagCursor);
            row("top-left corner") << QPoint(2, 2) << QPoint(-10, -20) << g.adjusted(-10, -20, 0, 0)
                                   << int(Qt::SizeFDiagCursor);
            // The top-right corner grows up and right at once: the top rises by 15 and the right
            // edge moves out by 15.
            row("top-right corner") << QPoint(W - 2, 2) << QPoint(15, -15) << g.adjusted(0, -15, 15, 0)
                                    << int(Qt::SizeBDiagCursor);
        }
    }
    void edgeBandDrags()
    {
        QFETCH(QString, kind);
        QFETCH(QPoint, press);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QFETCH(int, cursor);
        Window w(kind);
        QVERIFY(w.show());
        w.hover(press);
        // Polled, because the cursor change follows the hover event through the event loop.
        QTRY_COMPARE(int(w.win->cursor().shape()), cursor);
        w.drag(press, delta);
        QTRY_COMPARE(w.win->geometry(), expected);
        // The arrow is expected right after release, even though the pointer may still sit in the
        // band. In the right edge row the pointer is pressed 3 pixels from the edge and moved 40,
        // and the edge moved 40 with it.
        QCOMPARE(int(w.win->cursor().shape()), int(Qt::ArrowCursor));
    }

    void otherButtonsDragToo_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }
    // Right and middle buttons move and resize just as the left one does, checked on the main
    // window only.
    void otherButtonsDragToo()
    {
        QFETCH(int, button);
        Window w(QStringLiteral("main"));
        QVERIFY(w.show());
        const QRect g = w.win->geometry();
        w.drag(QPoint(150, 150), QPoint(10, 10), Qt::MouseButton(button));
        QTRY_COMPARE(w.win->pos(), g.topLeft() + QPoint(10, 10));
        w.drag(QPoint(kSize.width() - 2, 150), QPoint(20, 0), Qt::MouseButton(button));
        QTRY_COMPARE(w.win->width(), kSize.width() + 20);
    }

    // With both switches off, hovering the band keeps the arrow and no drag changes anything.
    // Minimising and then restoring emits windowStateChange with true and then false, and after
    // that both moving and resizing work again.
    void switchesOffUntilNormalState()
    {
        Window w(QStringLiteral("main"));
        QVERIFY(w.show());
        QSignalSpy stateChanges(w.win.data(), SIGNAL(windowStateChange(bool)));
        w.setSwitches(false);
        const QRect g = w.win->geometry();

        w.hover(QPoint(kSize.width() - 3, 150));
        w.drag(QPoint(150, 150), QPoint(30, 30));
        w.drag(QPoint(kSize.width() - 3, 150), QPoint(30, 0));
        // Nothing is expected to happen, so one pass over the pending events stands in for polling
        // before the geometry is compared.
        QCoreApplication::processEvents();
        QCOMPARE(w.win->geometry(), g);
        QCOMPARE(int(w.win->cursor().shape()), int(Qt::ArrowCursor));

        w.win->showMinimized();
        w.win->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(w.win.data()));
        // Exactly two emissions: one when minimised and one on the return to the normal state.
        QCOMPARE(stateChanges.count(), 2);
        QCOMPARE(stateChanges.at(0).at(0).toBool(), true);
        QCOMPARE(stateChanges.at(1).at(0).toBool(), false);

        w.drag(QPoint(150, 150), QPoint(30, 30));
        QTRY_COMPARE(w.win->pos(), g.topLeft() + QPoint(30, 30));
        w.drag(QPoint(kSize.width() - 3, 150), QPoint(25, 0));
        QTRY_COMPARE(w.win->width(), kSize.width() + 25);
    }

    // A maximised window keeps the arrow in its edge band and ignores both moving and resizing
    // drags.
    void maximisedNeitherMovesNorResizes()
    {
        Window w(QStringLiteral("main"));
        QVERIFY(w.show());
        QSignalSpy stateChanges(w.win.data(), SIGNAL(windowStateChange(bool)));
        w.win->showMaximized();
        QTRY_COMPARE(stateChanges.count(), 1);
        QCOMPARE(stateChanges.at(0).at(0).toBool(), true);
        QCoreApplication::processEvents();
        const QRect g = w.win->geometry();
        // The band is located from the maximised width, which differs from the 400 the window was
        // built with.
        w.hover(QPoint(g.width() - 3, 150));
        QCoreApplication::processEvents();
        QCOMPARE(int(w.win->cursor().shape()), int(Qt::ArrowCursor));
        w.drag(QPoint(150, 150), QPoint(30, 30));
        w.drag(QPoint(g.width() - 3, 150), QPoint(-30, 0));
        QCoreApplication::processEvents();
        QCOMPARE(w.win->geometry(), g);
    }

    // Resizing off: a press in the band marks the edge, so the window
    // neither moves nor resizes until the release.
    void bandPressWithResizeOffDoesNothing()
    {
        Window w(QStringLiteral("widget"));
        QVERIFY(w.show());
        QMetaObject::invokeMethod(w.win.data(), "setResizeEnable", Q_ARG(bool, false));
        const QRect g = w.win->geometry();
        // The drag starts in the band with resizing off; the following plain drag then moves the
        // window, showing that the band press left no lasting state behind.
        w.drag(QPoint(kSize.width() - 3, 150), QPoint(30, 30));
        QCoreApplication::processEvents();
        QCOMPARE(w.win->geometry(), g);
        w.drag(QPoint(150, 150), QPoint(30, 30));
        QTRY_COMPARE(w.win->geometry(), g.translated(30, 30));
    }

    // After setPadding(20), the band does not widen at once: 15 pixels from the right edge still
    // gives the arrow. Once the window is resized to 401 wide, point 386 (also 15 pixels from the
    // new edge) gives the horizontal resize cursor.
    void paddingTakesEffectAtNextResize()
    {
        Window w(QStringLiteral("dialog"));
        QVERIFY(w.show());
        QMetaObject::invokeMethod(w.win.data(), "setPadding", Q_ARG(int, 20));
        w.hover(QPoint(kSize.width() - 15, 150));
        QCoreApplication::processEvents();
        QCOMPARE(int(w.win->cursor().shape()), int(Qt::ArrowCursor));
        // A change of one pixel is enough to count as the next resize.
        w.win->resize(kSize.width() + 1, kSize.height());
        QTRY_COMPARE(w.win->width(), kSize.width() + 1);
        w.hover(QPoint(kSize.width() - 14, 151));
        QTRY_COMPARE(int(w.win->cursor().shape()), int(Qt::SizeHorCursor));
    }

    void titleDoubleClick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("main") << "main";
        QTest::newRow("dialog") << "dialog";
        QTest::newRow("widget") << "widget";
    }
    // A double click on the title emits titleDblClick once; one on the content adds no emission.
    // Neither changes the geometry.
    void titleDoubleClick()
    {
        QFETCH(QString, kind);
        Window w(kind);
        QVERIFY(w.show());
        QSignalSpy dbl(w.win.data(), SIGNAL(titleDblClick()));
        const QRect g = w.win->geometry();
        // Sent to the title widget itself, in its own coordinates, not to the window.
        QTest::mouseDClick(w.title, Qt::LeftButton, {}, QPoint(200, 15));
        QTRY_COMPARE(dbl.count(), 1);
        QTest::mouseDClick(w.content, Qt::LeftButton, {}, QPoint(200, 150));
        QCoreApplication::processEvents();
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(w.win->geometry(), g);
    }

    // The flag and the attribute must already be set after construction, before the window is
    // shown.
    void framelessAndTranslucent()
    {
        Window w(QStringLiteral("main"));
        QVERIFY(w.win->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w.win->testAttribute(Qt::WA_TranslucentBackground));
    }
};

// QTEST_MAIN creates the widget application that every Window needs.
QTEST_MAIN(TestFrameless)
#include "tst_frameless.moc"
