// The program's own windows under the application style sheet: the login
// window, a message box and the main window (work page and home page). Each
// is saved to the build folder's "screenshots" for a human look, and the
// frame colours that make the product's look are checked on the pixels.
#include "CMainWnd.h"
#include "DateTime/DateTimeWidget.h"
#include "MainWndFixture.h"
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
    void calendarPopup();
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

// The popup's widgets take their colours by the dynamic property "type".
void TestStyleSheetWindows::calendarPopup()
{
    DateTimeWidget popup;
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    const QImage image = shoot(&popup, QStringLiteral("calendar.png"));
    auto visibleOfType = [&popup](const char *type) {
        const auto buttons = popup.findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            if (b->isVisible() && b->property("type").toString() == QLatin1String(type))
                return b;
        }
        return static_cast<QPushButton *>(nullptr);
    };
    QPushButton *selected = visibleOfType("select-day");
    QVERIFY(selected);
    const QPoint top = selected->mapTo(&popup, QPoint(selected->width() / 2, 4));
    QCOMPARE(image.pixelColor(top).name(), QStringLiteral("#1e90ff"));
    // The month in the header stands on the popup's white, not on a bevel.
    QPushButton *month = visibleOfType("month");
    QVERIFY(month);
    const QColor behind = image.pixelColor(month->mapTo(&popup, QPoint(2, month->height() / 2)));
    QVERIFY2(behind.lightness() > 200, qPrintable(behind.name()));
}

void TestStyleSheetWindows::mainWindowWorkPage()
{
    // Against a stand-in with demo records, so the lists show their cards.
    MainWndFixture fixture({QStringLiteral("--seed-demo")});
    QVERIFY(fixture.isReady());
    CMainWnd *opened = fixture.openWindow();
    QVERIFY(opened);
    CMainWnd &window = *opened;
    window.resize(1480, 850);
    QTRY_VERIFY(!fixture.find<QWidget>("listWidgetRealTimeConf")->isHidden());
    const QImage image = shoot(&window, QStringLiteral("main_work.png"));

    QWidget *bar = child<QWidget>(&window, "horTabBarWidget");
    QVERIFY(bar);
    const QPoint barInside = bar->mapTo(&window, QPoint(bar->width() / 2, bar->height() - 5));
    const QPoint frameLeft = bar->mapTo(&window, QPoint(-4, bar->height() / 2));
    QCOMPARE(image.pixelColor(frameLeft), kFrameRed);
    QCOMPARE(image.pixelColor(barInside), QColor(Qt::white));
    QCOMPARE(image.pixelColor(window.width() / 2, 20), kFrameRed);

    // Every work page as built, for the eye only.
    auto *tabs = child<QStackedWidget>(&window, "tabContainer");
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        shoot(&window, QStringLiteral("main_page_%1.png").arg(page, 2, 10, QLatin1Char('0')));
    }
}

void TestStyleSheetWindows::mainWindowHomePage()
{
    MainWndFixture fixture;
    QVERIFY(fixture.isReady());
    CMainWnd *opened = fixture.openWindow();
    QVERIFY(opened);
    CMainWnd &window = *opened;
    window.resize(1480, 850);
    auto *pages = child<QStackedWidget>(&window, "stackedWidget");
    QVERIFY(pages);
    pages->setCurrentIndex(1);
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

#include "tst_web_stylesheet_windows.moc"
