// The subtitle strip and the full-screen subtitle window as the user sees
// them: placement, texts and their colours (sampled from what is painted),
// dragging and locking, closing, and the full-screen options kept in
// data/config.ini.
#define QTEST_QPA_MOUSE_HANDLING
#include "LabelSubtitle.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "frmFullScreen.h"
#include "frmSubtitle.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Frameless tool window that stays on top; the strip's host and the window in
// fullScreenMovesBackAndCloses both take these flags, as the floating windows are made.
const Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

// True when red, green and blue each differ by at most the tolerance; alpha is not compared. E.g.
// #FB8E18 (251, 142, 24) against (240, 150, 30) differs by 11, 8 and 6, so it passes even at 12.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether any painted pixel of the widget has (nearly) the colour: glyphs
// are anti-aliased, but their strokes carry the text colour itself.
bool paints(QWidget *widget, const QColor &colour)
{
    // The colours come from what the widget actually paints, not from its palette or style sheet,
    // so a style rule that overrides the palette is seen here.
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A tolerance of 12, tighter than the default 24, so anti-aliased edge pixels blended
            // toward the background match less readily; the scan stops at the first match, and a
            // miss costs a full pass over every pixel.
            if (near(image.pixelColor(x, y), colour, 12))
                return true;
        }
    }
    // Also the answer for an empty grab (zero width or height), since neither loop runs.
    return false;
}

// Presses at a point of a widget, moves the pointer by an offset and lets go,
// as a user drags.
void drag(QWidget *widget, const QPoint &at, const QPoint &offset)
{
    // The end point is fixed in global coordinates before anything moves. Each later step maps it
    // back through the widget's current position, so if the window follows the pointer the release
    // still lands where the user's pointer would be, not an offset further on.
    const QPoint start = widget->mapToGlobal(at);
    // The pointer is placed on the widget before the press, as a real pointer would already be
    // there.
    QTest::mouseMove(widget, at);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(widget, widget->mapFromGlobal(start + offset));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFromGlobal(start + offset));
}

// The strip in its host, made as the main window makes it.
struct Strip
{
    // The width is the virtual desktop's less 20, e.g. 1920 gives 1900, which the placement and
    // drag tests expect. The strip is fixed to that size with resizing off, and setWidget hands it
    // the host it is to place and move.
    Strip()
        : host(new QWidget)
    {
        const int width = QGuiApplication::primaryScreen()->virtualGeometry().width() - 20;
        host->setAttribute(Qt::WA_TranslucentBackground);
        host->setWindowFlags(kFloatingFlags);
        host->setMinimumSize(width, 160);
        host->resize(width, 160);
        // The strip is a Qt child of the host, and the host is owned by the unique_ptr, so
        // destroying a Strip deletes host, strip and label together. The two raw pointers are not
        // owned.
        strip = new frmSubtitle(host.get());
        strip->setWidget(host.get());
        strip->setFixedSize(width, 160);
        strip->setResizeEnable(false);
        // Found by object name, so the spelling must match the form's; it is null when no such
        // child exists.
        label = strip->findChild<LabelSubtitle *>(QStringLiteral("labSubtilteMsg"));
    }

    // A failing QVERIFY inside this void helper records the failure and returns from show only;
    // the calling test goes on.
    void show()
    {
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    // Gives nullptr when no button of that name is under the strip.
    QPushButton *button(const char *name) const { return strip->findChild<QPushButton *>(QLatin1String(name)); }

    // Declared first, so it is built before the strip that is parented to it.
    std::unique_ptr<QWidget> host;
    frmSubtitle *strip = nullptr;
    LabelSubtitle *label = nullptr;
};

// Clicks a button of the window as the user does: the window is on screen.
void click(QWidget *window, const char *button)
{
    // The window is shown only when it is not already visible, so it stays on screen after the
    // first click and later clicks skip the wait for exposure.
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    QTest::mouseClick(window->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

QString configPath()
{
    // Resolved against the current directory at each call, under the data folder that init creates
    // for each test.
    return QDir::current().filePath(QStringLiteral("data/config.ini"));
}

QVariant stored(const QString &key)
{
    // A new QSettings is opened on each call, so the value is read from the file as it stands now
    // rather than from the window's own settings object. A missing key gives an invalid QVariant,
    // whose toInt is 0 and toBool false.
    return QSettings(configPath(), QSettings::IniFormat).value(key);
}

QColor finalTextColour(frmFullScreen *window)
{
    // Reads the Text colour of the Disabled group of plainSubtilteMsg's palette. The tests compare
    // this colour against the one the window picks for final text.
    return window->findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"))
        ->palette()
        .color(QPalette::Disabled, QPalette::Text);
}

} // namespace

// init and cleanup give each test function, and each data row, a working directory of its own with
// a data folder, so data/config.ini never carries over from one test to the next.
class TestSubtitleWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripStandsAtTheBottomCentre();
    void stripShowsTextAsWritten_data();
    void stripShowsTextAsWritten();
    void stripColoursInterimAndFinal();
    void stripDragsUnlessLockedOrOnTheEdge_data();
    void stripDragsUnlessLockedOrOnTheEdge();
    void stripCloseOnlyReports();

    void fullScreenStartsWithDefaults();
    void fullScreenOptionsPersistOwnerOnly_data();
    void fullScreenOptionsPersistOwnerOnly();
    void fullScreenKeepsAnUnknownStoredColour();
    void fullScreenRunsFinalsOnAndShowsInterimBelow();
    void fullScreenShowingAgainClearsFinalText();
    void fullScreenMovesBackAndCloses();

private:
    // Null between tests; holds the working directory of the test that is running.
    std::unique_ptr<TestWorkDir> m_work;
};

void TestSubtitleWindows::initTestCase()
{
    UiHelper::SetChinese();
    UiHelper::SetStyle(QStringLiteral("red"));
}

void TestSubtitleWindows::init()
{
    // cleanup has already dropped the previous directory, so exactly one TestWorkDir lives while
    // each test runs.
    m_work.reset(new TestWorkDir);
    // The full-screen options are stored in data/config.ini, so the folder is made here for that
    // file to be created in.
    QVERIFY(QDir::current().mkpath(QStringLiteral("data")));
}

void TestSubtitleWindows::cleanup()
{
    m_work.reset();
}

void TestSubtitleWindows::stripStandsAtTheBottomCentre()
{
    Strip strip;
    const QRect area = QGuiApplication::screens().first()->availableGeometry();
    // 1900 takes a virtual desktop 1920 pixels wide (1920 − 20).
    QCOMPARE(strip.host->size(), QSize(1900, 160));
    // x = 10 leaves 10 pixels on each side of a 1900-wide strip. y puts the strip's bottom 2
    // pixels above the bottom of the available area, e.g. an available height of 1040 gives 1040 −
    // 160 − 2 = 878.
    QCOMPARE(strip.host->pos(), QPoint(10, area.height() - 160 - 2));
    QVERIFY(strip.host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A second host is ignored: the strip stays where it was.
    QWidget other;
    other.resize(300, 100);
    // Only the first host counts: passing a second widget moves neither the strip's host nor the
    // new widget.
    strip.strip->setWidget(&other);
    QCOMPARE(strip.host->pos(), QPoint(10, area.height() - 160 - 2));
    QCOMPARE(other.pos(), QPoint(0, 0));
    // isVisibleTo the strip, so the button counts as hidden within the strip itself, whether or
    // not the strip is on screen.
    QVERIFY(!strip.button("btnSubTitleArt")->isVisibleTo(strip.strip));
}

void TestSubtitleWindows::stripShowsTextAsWritten_data()
{
    // Each row gives the raw text and the lines the label must hold once its plain text is split
    // at line feeds.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // Tags and ampersands are shown as literal characters, not read as rich text.
    QTest::newRow("markup") << QStringLiteral("<b>x</b> & <i>y</i>") << QStringList{QStringLiteral("<b>x</b> & <i>y</i>")};
    // Entities stay unresolved, and neither <br/> nor <p> ends a line.
    QTest::newRow("entity and other break tags")
        << QStringLiteral("a&lt;<br/><p>b</p>") << QStringList{QStringLiteral("a&lt;<br/><p>b</p>")};
    // Only a plain <br> makes a line break, here at the start, so the first line is empty. The
    // full-width spaces and the trailing unclosed <b> stay as they were written.
    QTest::newRow("own line break") << QStringLiteral("<br>　　第十二句<b>")
                                    << QStringList{QString(), QStringLiteral("　　第十二句<b>")};
}

void TestSubtitleWindows::stripShowsTextAsWritten()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    Strip strip;
    strip.strip->setMessage(text, false);
    QCOMPARE(strip.label->toPlainText().split(QLatin1Char('\n')), lines);
    // The block count matching the line count shows the break is a real paragraph of the document,
    // not a line-feed character inside a single block.
    QCOMPARE(strip.label->document()->blockCount(), lines.size());
}

void TestSubtitleWindows::stripColoursInterimAndFinal()
{
    Strip strip;
    strip.show();
    const QColor orange(QStringLiteral("#FB8E18"));
    strip.strip->setMessage(QStringLiteral("董事长讲话正在识别"), true);
    // QTRY_ polls because painting happens on a later turn of the event loop; the check that no
    // white is painted shows that interim text is orange only.
    QTRY_VERIFY(paints(strip.label, orange));
    QVERIFY(!paints(strip.label, Qt::white));

    strip.strip->setMessage(QStringLiteral("董事长讲话。"), false);
    // A final sentence replaces the interim one, and it switches colour: now white only, with no
    // orange left.
    QTRY_VERIFY(paints(strip.label, Qt::white));
    QVERIFY(!paints(strip.label, orange));
    QCOMPARE(strip.label->toPlainText(), QStringLiteral("董事长讲话。"));

    // Hidden and shown again, the strip keeps its last sentence.
    strip.host->hide();
    strip.show();
    // The text is checked right after showing again, so hiding does not clear it.
    QCOMPARE(strip.label->toPlainText(), QStringLiteral("董事长讲话。"));
}

void TestSubtitleWindows::stripDragsUnlessLockedOrOnTheEdge_data()
{
    // Rows: a drag started on the text moves the host; a drag started on the edge band, or any
    // drag while locked, leaves it where it was.
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("onEdge");
    QTest::addColumn<bool>("moves");
    QTest::newRow("on the text") << false << false << true;
    QTest::newRow("on the edge band") << false << true << false;
    QTest::newRow("locked") << true << false << false;
}

void TestSubtitleWindows::stripDragsUnlessLockedOrOnTheEdge()
{
    QFETCH(bool, locked);
    QFETCH(bool, onEdge);
    QFETCH(bool, moves);
    Strip strip;
    strip.show();
    QPushButton *lock = strip.button("btnSubTitleLock");
    if (locked) {
        QTest::mouseClick(lock, Qt::LeftButton);
        // The lock state is read from the image the button's style sheet names.
        QVERIFY(lock->styleSheet().contains(QStringLiteral("btn_subtitle_locked_normal.png")));
    }
    const QPoint before = strip.host->pos();
    // x = 3 lies in the host's edge band, where a drag would be a resize if resizing were on; with
    // resizing off it must neither resize nor move the host.
    if (onEdge)
        drag(strip.host.get(), QPoint(3, 80), QPoint(-40, -30));
    else
        drag(strip.label, strip.label->rect().center(), QPoint(-40, -30));
    // When it moves, the host shifts by the exact offset, e.g. from (10, 878) to (−30, 848).
    QTRY_COMPARE(strip.host->pos(), moves ? before + QPoint(-40, -30) : before);
    QCOMPARE(strip.host->size(), QSize(1900, 160));
    // No resize cursor is left behind after a drag, including one from the edge band.
    QCOMPARE(strip.host->cursor().shape(), Qt::ArrowCursor);

    if (locked) {
        // A second click unlocks the strip, and the same drag on the text then moves the host
        // again.
        QTest::mouseClick(lock, Qt::LeftButton);
        QVERIFY(lock->styleSheet().contains(QStringLiteral("btn_subtitle_unlock_normal.png")));
        drag(strip.label, strip.label->rect().center(), QPoint(-40, -30));
        QTRY_COMPARE(strip.host->pos(), before + QPoint(-40, -30));
    }
}

void TestSubtitleWindows::stripCloseOnlyReports()
{
    Strip strip;
    strip.show();
    // Closing only emits signal_parent_close once; hiding the host is left to whoever is connected
    // to it.
    QSignalSpy closed(strip.strip, &frmSubtitle::signal_parent_close);
    QTest::mouseClick(strip.button("btnSubTitleClose"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(strip.host->isVisible());
}

void TestSubtitleWindows::fullScreenStartsWithDefaults()
{
    frmFullScreen window;
    QCOMPARE(window.windowTitle(), QStringLiteral("全屏字幕"));
    QCOMPARE(finalTextColour(&window), QColor(QStringLiteral("#FF6600")));
    const QFont font = window.findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"))->font();
    QCOMPARE(font.pointSize(), 30);
    QVERIFY(font.bold());
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnSubTitleOrange"))->styleSheet().contains(
        QStringLiteral("#ff0000")));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnSubTitleWhite"))->styleSheet().contains(
        QStringLiteral("#efefef")));
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("btnSubTitleDisableBg"))->toolTip(),
             QStringLiteral("显示背景"));
    // Constructing the window with nothing stored writes no file.
    QVERIFY(!QFile::exists(configPath()));

    // The size steps, starting after the default 30, which is not a step.
    QList<int> sizes;
    // Each click stores the new size at once, so every step can be read back from the file. The
    // sizes run 35, 40, 45, 50 and then wrap to 28 and on to 35; the default of 30 is never
    // reached again.
    for (int i = 0; i < 6; ++i) {
        click(&window, "btnSubTitleSize");
        sizes << stored(QStringLiteral("FullScreenTextSize")).toInt();
    }
    QCOMPARE(sizes, (QList<int>{35, 40, 45, 50, 28, 35}));
}

void TestSubtitleWindows::fullScreenOptionsPersistOwnerOnly_data()
{
    // Either the file already exists with a login and owner-only rights, or the window's options
    // are the first thing written to it.
    QTest::addColumn<bool>("loginStored");
    QTest::newRow("beside a stored login") << true;
    QTest::newRow("first options in a new file") << false;
}

void TestSubtitleWindows::fullScreenOptionsPersistOwnerOnly()
{
    QFETCH(bool, loginStored);
    if (loginStored) {
        QSettings login(configPath(), QSettings::IniFormat);
        login.setValue(QStringLiteral("userlogin/userid"), 1);
        login.sync();
        // The file is made owner-only before the window writes to it, so the later check covers
        // both an existing file and a new one.
        QVERIFY(QFile::setPermissions(configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    {
        // The window is destroyed at the closing brace, so the values read back below were written
        // during its lifetime, not when it closed.
        frmFullScreen window;
        click(&window, "btnSubTitleSize");
        click(&window, "btnSubTitleWhite");
        click(&window, "btnSubTitleDisableBg");
        QCOMPARE(finalTextColour(&window), QColor(Qt::white));
    }
    // One size click goes from 30 to 35; white is stored as colour 1, and the background switch as
    // true.
    QCOMPARE(stored(QStringLiteral("FullScreenTextSize")).toInt(), 35);
    QCOMPARE(stored(QStringLiteral("FullScreenColor")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("FullScreenDisableBg")).toBool(), true);
    // Owner-only: nothing for the group or others.
    const QFileDevice::Permissions permissions = QFile::permissions(configPath());
    QVERIFY(permissions.testFlag(QFileDevice::ReadOwner) && permissions.testFlag(QFileDevice::WriteOwner));
    // Qt's permission bits for group (0x00F0) and others (0x000F) lie within 0x00FF, so every one
    // of them must be clear.
    QCOMPARE(int(permissions & 0x00FF), 0);
    if (loginStored)
        QCOMPARE(stored(QStringLiteral("userlogin/userid")).toInt(), 1);

    // A new window comes back with the stored choices.
    frmFullScreen again;
    // A fresh window reads back every stored option: the colour, the size, which colour button is
    // marked, the tooltip of the background switch, and the background image.
    QCOMPARE(finalTextColour(&again), QColor(Qt::white));
    QCOMPARE(again.findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"))->font().pointSize(), 35);
    // The colour button in use is marked with #ff0000 in its style sheet, as the orange one is by
    // default.
    QVERIFY(again.findChild<QPushButton *>(QStringLiteral("btnSubTitleWhite"))->styleSheet().contains(
        QStringLiteral("#ff0000")));
    QCOMPARE(again.findChild<QPushButton *>(QStringLiteral("btnSubTitleDisableBg"))->toolTip(),
             QStringLiteral("隐藏背景"));
    QVERIFY(again.findChild<QWidget *>(QStringLiteral("fullscreen_centralwidget"))->styleSheet().contains(
        QStringLiteral("screenbg.png")));
    // The size steps on from the stored 35 to 40, not from the default 30.
    click(&again, "btnSubTitleSize");
    QCOMPARE(stored(QStringLiteral("FullScreenTextSize")).toInt(), 40);
}

void TestSubtitleWindows::fullScreenKeepsAnUnknownStoredColour()
{
    {
        QSettings settings(configPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("FullScreenColor"), 7);
    }
    frmFullScreen window;
    QCOMPARE(window.windowTitle(), QStringLiteral("全屏字幕"));
    // An unknown stored colour index of 7 is shown as the default orange.
    QCOMPARE(finalTextColour(&window), QColor(QStringLiteral("#FF6600")));
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("btnSubTitleOrange"))->styleSheet().contains(
        QStringLiteral("#ff0000")));
    click(&window, "btnSubTitleSize");
    // Writing another option leaves the unknown colour in the file as it was.
    QCOMPARE(stored(QStringLiteral("FullScreenColor")).toInt(), 7);

    click(&window, "btnSubTitleBlack");
    QCOMPARE(finalTextColour(&window), QColor(QStringLiteral("#445cec")));
    // Picking black replaces it, with colour #445cec stored as 2.
    QCOMPARE(stored(QStringLiteral("FullScreenColor")).toInt(), 2);
}

void TestSubtitleWindows::fullScreenRunsFinalsOnAndShowsInterimBelow()
{
    frmFullScreen window;
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *finals = window.findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"));
    auto *interim = window.findChild<QLabel *>(QStringLiteral("labelSubtilteMsg"));

    // Interim text goes to the label, with its markup kept as given, and is painted in #ecbb44.
    window.showMessage(QStringLiteral("<b>正在</b>"), true);
    QCOMPARE(interim->text(), QStringLiteral("<b>正在</b>"));
    QTRY_VERIFY(paints(interim, QColor(QStringLiteral("#ecbb44"))));

    window.showMessage(QStringLiteral("<b>第一句。</b>"), false);
    // A final sentence clears the interim label.
    QVERIFY(interim->text().isEmpty());
    window.showMessage(QStringLiteral("<br>　　第二句。"), false);
    window.showMessage(QStringLiteral("第三句。"), false);
    // Finals are appended with their markup shown literally. The second one's leading <br> does
    // not start a new line, so it joins the first; the third, given without one, starts a line of
    // its own.
    QCOMPARE(finals->toPlainText(), QStringLiteral("<b>第一句。</b>　　第二句。\n第三句。"));
    QTRY_VERIFY(paints(finals, QColor(QStringLiteral("#FF6600"))));

    // A text that outgrows the room is cut to it and shows its end.
    for (int i = 0; i < 200; ++i)
        window.showMessage(QStringLiteral("很长的一句话一直在说下去。"), false);
    // 200 long finals more than fill the window.
    auto *wrap = window.findChild<QWidget *>(QStringLiteral("fullscreen_wrapwidget"));
    // The final-text box is held to the room left in the wrap widget above the interim label; it
    // does not grow past it.
    QCOMPARE(finals->height(), wrap->height() - interim->height());
    // The cursor at the end keeps the newest sentence in view.
    QVERIFY(finals->textCursor().atEnd());
}

void TestSubtitleWindows::fullScreenShowingAgainClearsFinalText()
{
    frmFullScreen window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMessage(QStringLiteral("第一句。"), false);
    window.showMessage(QStringLiteral("还在说"), true);
    window.hide();
    window.show();
    // Hiding and showing again clears the final text, while the interim label keeps its last text.
    QVERIFY(window.findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"))->toPlainText().isEmpty());
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("labelSubtilteMsg"))->text(), QStringLiteral("还在说"));
}

void TestSubtitleWindows::fullScreenMovesBackAndCloses()
{
    frmFullScreen window;
    window.setWindowFlags(kFloatingFlags);
    // Resizing is turned off so that a press at (300, 400) can only start a move.
    window.setResizeEnable(false);
    window.resize(1000, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window starts at the origin, and the move-back button is disabled while it sits there.
    QCOMPARE(window.pos(), QPoint(0, 0));
    auto *moveBack = window.findChild<QPushButton *>(QStringLiteral("btnSubTitleMove"));
    QVERIFY(!moveBack->isEnabled());

    drag(&window, QPoint(300, 400), QPoint(50, 40));
    // A drag of (50, 40) from (0, 0) leaves the window at exactly (50, 40), and enables move-back.
    QTRY_COMPARE(window.pos(), QPoint(50, 40));
    QVERIFY(moveBack->isEnabled());

    QTest::mouseClick(moveBack, Qt::LeftButton);
    // Move-back returns the window to (0, 0) and disables itself again.
    QTRY_COMPARE(window.pos(), QPoint(0, 0));
    QVERIFY(!moveBack->isEnabled());

    // Locked, the window stays put.
    click(&window, "btnSubTitleLock");
    // Once locked, the same drag leaves the window at the origin.
    drag(&window, QPoint(300, 400), QPoint(50, 40));
    QTRY_COMPARE(window.pos(), QPoint(0, 0));

    QSignalSpy closed(&window, &frmFullScreen::signal_parent_close);
    click(&window, "btnSubTitleClose");
    QCOMPARE(closed.count(), 1);
    // As with the strip, closing only emits the signal, once, and the window stays on screen.
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestSubtitleWindows)
#include "tst_subtitle_windows.moc"
