// The program's own windows under the application style sheet: the login
// window, a message box and the main window (work page and home page). Each
// is saved to the build folder's "screenshots" for a human look, and the
// frame colours that make the product's look are checked on the pixels.
#include "CMainWnd.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "frmMessageBox.h"
#include "frmUserLogin.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

const QColor kFrameRed(0xe3, 0x1e, 0x28);

QString screenshotDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return dir;
}

QImage shoot(QWidget *w, const QString &name)
{
    const QImage image = w->grab().toImage();
    image.save(screenshotDir() + QLatin1Char('/') + name);
    return image;
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child named %s", name);
    return found;
}

} // namespace

class TestStyleSheetWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loginWindow();
    void messageBox();
    void mainWindowWorkPage();
    void mainWindowHomePage();
};

void TestStyleSheetWindows::initTestCase()
{
    UiHelper::SetChinese();
    UiHelper::SetStyle(QStringLiteral("red"));
}

void TestStyleSheetWindows::loginWindow()
{
    TestWorkDir dir;
    frmUserLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    const QImage image = shoot(&login, QStringLiteral("login.png"));
    // A dark window with a lighter panel behind the form.
    const QColor outside = image.pixelColor(200, 400);
    QVERIFY2(outside.lightness() < 100, qPrintable(outside.name()));
}

void TestStyleSheetWindows::messageBox()
{
    frmMessageBox box;
    box.SetMessage(QStringLiteral("确定要删除选中的记录吗？"), 1, false);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    shoot(&box, QStringLiteral("messagebox.png"));
}

void TestStyleSheetWindows::mainWindowWorkPage()
{
    TestWorkDir dir;
    CMainWnd window;
    window.resize(1480, 850);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The page logic disables the button of the page shown.
    QPushButton *shown = child<QPushButton>(&window, "btnTabVoiceClip");
    QVERIFY(shown);
    shown->setEnabled(false);
    const QImage image = shoot(&window, QStringLiteral("main_work.png"));

    QWidget *bar = child<QWidget>(&window, "horTabBarWidget");
    QVERIFY(bar);
    const QPoint barInside = bar->mapTo(&window, QPoint(bar->width() / 2, bar->height() - 5));
    const QPoint frameLeft = bar->mapTo(&window, QPoint(-4, bar->height() / 2));
    QCOMPARE(image.pixelColor(frameLeft), kFrameRed);
    QCOMPARE(image.pixelColor(barInside), QColor(Qt::white));
    QCOMPARE(image.pixelColor(window.width() / 2, 20), kFrameRed);
}

void TestStyleSheetWindows::mainWindowHomePage()
{
    TestWorkDir dir;
    CMainWnd window;
    window.resize(1480, 850);
    auto *pages = child<QStackedWidget>(&window, "stackedWidget");
    QVERIFY(pages);
    pages->setCurrentIndex(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    shoot(&window, QStringLiteral("main_home.png"));
    for (const char *name : {"btnRealTimeConf", "btnOffLineConf", "btnVoiceFast", "btnConfPlan"}) {
        QPushButton *entry = child<QPushButton>(&window, name);
        QVERIFY(entry);
        QCOMPARE(entry->size(), QSize(226, 310));
    }
}

int main(int argc, char *argv[])
{
    // The main window's form holds web views.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestStyleSheetWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stylesheet_windows.moc"
