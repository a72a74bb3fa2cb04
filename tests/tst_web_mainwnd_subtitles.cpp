// The subtitle windows as the main window makes them: hidden at start, the
// strip floating at the bottom of the screen; the live page's radios choose
// where live text goes, and each window's close button switches subtitles
// off.
#define QTEST_QPA_MOUSE_HANDLING
#include "CMainWnd.h"
#include "LabelSubtitle.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "frmFullScreen.h"
#include "frmSubtitle.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

namespace {

const Qt::WindowFlags kFloating = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

// The strip lives in a window of its own, outside the main window.
QWidget *stripHost()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->findChild<frmSubtitle *>(QString(), Qt::FindDirectChildrenOnly))
            return top;
    }
    return nullptr;
}

void clickClose(QWidget *window)
{
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnSubTitleClose")), Qt::LeftButton);
}

} // namespace

class TestMainWndSubtitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void windowsStartHidden();
    void theLivePageRadiosRouteTheText();
    void fullScreenCoversTheScreen();
};

void TestMainWndSubtitles::windowsStartHidden()
{
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    QVERIFY(fx.openWindow());
    QWidget *host = stripHost();
    auto *full = fx.window()->findChild<frmFullScreen *>();
    QVERIFY(host && full);
    QVERIFY(!host->isVisible());
    QVERIFY(!full->isVisible());

    const QRect area = QGuiApplication::screens().first()->availableGeometry();
    QCOMPARE(host->size(), QSize(1900, 160));
    QCOMPARE(host->pos(), QPoint(10, area.height() - 160 - 2));
    for (QWidget *window : {host, static_cast<QWidget *>(full)}) {
        QCOMPARE(window->windowFlags() & kFloating, kFloating);
        QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
    }

}

void TestMainWndSubtitles::theLivePageRadiosRouteTheText()
{
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    QVERIFY(fx.openWindow());
    QWidget *host = stripHost();
    auto *full = fx.window()->findChild<frmFullScreen *>();
    auto *strip = host->findChild<frmSubtitle *>();
    auto *off = fx.find<QRadioButton>("radRealTimeConfStartClose");
    auto *stripRadio = fx.find<QRadioButton>("radRealTimeConfStartSubtitle");
    auto *fullRadio = fx.find<QRadioButton>("radRealTimeConfStartFullScreen");
    QVERIFY(off->isChecked());

    // Off: texts are dropped and nothing shows.
    QMetaObject::invokeMethod(fx.window(), "showSubtitle", Q_ARG(QString, "丢弃"), Q_ARG(bool, false));
    QVERIFY(!host->isVisible() && !full->isVisible());

    stripRadio->setChecked(true);
    QTRY_VERIFY(host->isVisible());
    QMetaObject::invokeMethod(fx.window(), "showSubtitle", Q_ARG(QString, "第一句"), Q_ARG(bool, false));
    QCOMPARE(strip->findChild<LabelSubtitle *>()->toPlainText(), QStringLiteral("第一句"));

    fullRadio->setChecked(true);
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(full->isVisible());

    // The full-screen window's own close button switches subtitles off.
    clickClose(full);
    QVERIFY(off->isChecked());
    QVERIFY(!full->isVisible() && !host->isVisible());

    // So does the strip's.
    stripRadio->setChecked(true);
    QVERIFY(QTest::qWaitForWindowExposed(host));
    clickClose(host);
    QVERIFY(off->isChecked());
    QVERIFY(!host->isVisible());

    // With subtitles off, a close report changes nothing.
    clickClose(host);
    QVERIFY(off->isChecked());
}

// No window manager runs on the test display: the full-screen window covers
// the main window's screen by itself, its content with it.
void TestMainWndSubtitles::fullScreenCoversTheScreen()
{
    MainWndFixture fx;
    QVERIFY(fx.isReady());
    QVERIFY(fx.openWindow());
    auto *full = fx.window()->findChild<frmFullScreen *>();
    fx.find<QRadioButton>("radRealTimeConfStartFullScreen")->setChecked(true);
    QVERIFY(QTest::qWaitForWindowExposed(full));
    const QRect screen = fx.window()->screen()->geometry();
    QCOMPARE(screen.size(), QSize(1920, 1080));
    QTRY_COMPARE(full->frameGeometry(), screen);
    QCOMPARE(full->findChild<QWidget *>(QStringLiteral("fullscreen_centralwidget"))->geometry(),
             QRect(QPoint(0, 0), screen.size()));
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndSubtitles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_subtitles.moc"
