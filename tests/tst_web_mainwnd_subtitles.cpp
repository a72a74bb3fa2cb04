// The subtitle windows as the main window makes them: hidden at start, the
// strip floating at the bottom of the screen, and each window's close button
// taking it away.
#define QTEST_QPA_MOUSE_HANDLING
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "frmFullScreen.h"
#include "frmSubtitle.h"

#include <QApplication>
#include <QPushButton>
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
    void windowsStartHiddenAndCloseThemselves();
};

void TestMainWndSubtitles::windowsStartHiddenAndCloseThemselves()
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

    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    clickClose(host);
    QVERIFY(!host->isVisible());

    full->showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(full));
    clickClose(full);
    QVERIFY(!full->isVisible());
    QVERIFY(!host->isVisible());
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
