// The main window's shell: the identity it reads, the raise request of a
// second start, and log-out. No server answers here: the window's first list
// request fails, and its box goes to the spy like every other.
#include "CMainWnd.h"
#include "ExitCatcher.h"
#include "LoginStore.h"
#include "MessageBoxSpy.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <sys/stat.h>

namespace {

int fileMode(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Notes, at the window's first paint, whether its later pages were built
// and whether any web page existed.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(CMainWnd *wnd) : m_wnd(wnd) { wnd->installEventFilter(this); }
    bool painted = false;
    bool pagesBuiltAtFirstPaint = false;
    bool webEngineAtFirstPaint = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            pagesBuiltAtFirstPaint = m_wnd->arePagesBuilt();
            webEngineAtFirstPaint = !m_wnd->findChildren<QWebEnginePage *>().isEmpty();
        }
        return false;
    }

private:
    CMainWnd *m_wnd;
};

} // namespace

class TestMainWndShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readsTheStoredIdentity();
    void dataFolderLeftOpenIsNarrowed();
    void raiseRequestShowsTheWindow();
    void logOutForgetsCredentialsAndCloses_data();
    void logOutForgetsCredentialsAndCloses();
    void logOutRefusedWhenSettingsAreReadOnly();
    void webPagesComeAfterTheWindowShows();
    void enteringAPageBuildsItFirst();

private:
    // Shows the window and waits until its first list request has failed.
    void showAndSettle(CMainWnd &wnd);

    TestWorkDir *m_dir = nullptr;
    MessageBoxSpy *m_boxes = nullptr;
};

void TestMainWndShell::initTestCase()
{
    UiHelper::SetChinese();
}

void TestMainWndShell::init()
{
    m_boxes = new MessageBoxSpy;
    m_dir = new TestWorkDir("http://127.0.0.1:9/");
    QVERIFY(LoginStore::save({{"user_id", 42}, {"username", QString::fromUtf8("李四")},
                              {"asrengineip", "127.0.0.9"}, {"userpass", "0123456789abcdef0123456789abcdef"},
                              {"userlevel", 1}}));
}

void TestMainWndShell::cleanup()
{
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    delete m_dir;
    delete m_boxes;
}

// The window is on screen before the pages it does not open on are built,
// and before the web engine starts; then the pages are built and every
// editor view loads its page ahead of its first use.
void TestMainWndShell::webPagesComeAfterTheWindowShows()
{
    CMainWnd wnd;
    QVERIFY(wnd.findChildren<QWebEngineView *>().isEmpty());
    QVERIFY(wnd.findChildren<QWebEnginePage *>().isEmpty());
    QVERIFY(!wnd.arePagesBuilt());
    QVERIFY(!wnd.findChild<QWidget *>(QStringLiteral("listWidgetOffLineConf")));
    FirstPaintWatch watch(&wnd);
    QSignalSpy built(&wnd, &CMainWnd::pagesBuilt);
    showAndSettle(wnd);
    QTRY_COMPARE(built.size(), 1);
    QVERIFY(watch.painted);
    QVERIFY(!watch.pagesBuiltAtFirstPaint);
    QVERIFY(!watch.webEngineAtFirstPaint);
    const QList<QWebEngineView *> views = wnd.findChildren<QWebEngineView *>();
    QCOMPARE(views.size(), 4);
    for (QWebEngineView *view : views) {
        QTRY_VERIFY(view->findChild<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly));
        QCOMPARE(view->findChild<QWebEnginePage *>(QString(), Qt::FindDirectChildrenOnly)->requestedUrl().query(),
                 QStringLiteral("ahead"));
    }
}

// A page entered before the window got round to building it (a window not
// shown yet) is built first, wired once, and shown.
void TestMainWndShell::enteringAPageBuildsItFirst()
{
    CMainWnd wnd;
    QSignalSpy built(&wnd, &CMainWnd::pagesBuilt);
    wnd.findChild<QPushButton *>(QStringLiteral("btnTabConfPlan"))->click();
    QCOMPARE(built.size(), 1);
    auto *tabs = wnd.findChild<QStackedWidget *>(QStringLiteral("tabContainer"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tabConfPlan"));
    QTRY_VERIFY(!m_boxes->shown().isEmpty());
    m_boxes->clear();
    // The page's buttons work, each once: the new-plan form opens, and saving
    // it empty gives one warning.
    auto *form = wnd.findChild<QStackedWidget *>(QStringLiteral("stackedConferencePlan"));
    wnd.findChild<QPushButton *>(QStringLiteral("btnConferencePlanCreate"))->click();
    QCOMPARE(form->currentIndex(), 1);
    wnd.findChild<QPushButton *>(QStringLiteral("btnCreateConferencePlanSave"))->click();
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().type, int(UiHelper::BoxWarn));
    wnd.buildRemainingPages();
    QCOMPARE(built.size(), 1);
}

void TestMainWndShell::showAndSettle(CMainWnd &wnd)
{
    wnd.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wnd));
    QTRY_COMPARE(m_boxes->shown().size(), 1);
    m_boxes->clear();
}

void TestMainWndShell::readsTheStoredIdentity()
{
    CMainWnd wnd;
    QCOMPARE(wnd.loginUserName(), QString::fromUtf8("李四"));
    QCOMPARE(wnd.loginUserId(), 42);
    QCOMPARE(wnd.loginAsrEngineIp(), QString("127.0.0.9"));
    QCOMPARE(wnd.serviceUrl(), QString("http://127.0.0.1:9/"));
    QVERIFY(QDir("data").exists());
}

// The folder of everything the program keeps, as an earlier version left it
// (open to all), is its owner's alone once the window is made.
void TestMainWndShell::dataFolderLeftOpenIsNarrowed()
{
    QCOMPARE(::chmod("data", 0755), 0);
    CMainWnd wnd;
    QCOMPARE(fileMode("data"), 0700);
}

void TestMainWndShell::raiseRequestShowsTheWindow()
{
    CMainWnd wnd;
    wnd.slot_handleMessage("Raise_window_noop");
    QVERIFY(wnd.isHidden());
    wnd.slot_handleMessage("raise_window_noop");
    QVERIFY(wnd.isVisible());
}

void TestMainWndShell::logOutForgetsCredentialsAndCloses_data()
{
    QTest::addColumn<bool>("confirmExit");
    QTest::newRow("exit confirmed") << true;
    QTest::newRow("exit refused") << false;
}

void TestMainWndShell::logOutForgetsCredentialsAndCloses()
{
    QFETCH(bool, confirmExit);
    CMainWnd wnd;
    showAndSettle(wnd);
    m_boxes->queueAnswer(confirmExit ? 1 : 0);
    wnd.slot_more_safeexit();
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    settings.beginGroup("userlogin");
    QCOMPARE(settings.childKeys(), QStringList({"asrengineip", "userid", "userlevel"}));
    QCOMPARE(fileMode(LoginStore::configPath()), 0600);
    QVERIFY(wnd.isVisible());

    // The window closes a moment later, which asks the exit question.
    if (confirmExit) {
        QCOMPARE(ExitCatcher::waitForExit(), 0);
        QVERIFY(!wnd.isVisible());
        QVERIFY(!wnd.trayIcon()->isVisible());
    } else {
        QTRY_COMPARE(m_boxes->shown().size(), 1);
        QVERIFY(wnd.isVisible());
    }
    QCOMPARE(m_boxes->shown().size(), 1);
    QCOMPARE(m_boxes->shown().first().type, int(UiHelper::BoxQuestion));
    QCOMPARE(m_boxes->shown().first().text, QString("确定要退出应用吗？"));
    QVERIFY(LoginStore::storedUserName().isEmpty());
}

void TestMainWndShell::logOutRefusedWhenSettingsAreReadOnly()
{
    MessageBoxSpy &boxes = *m_boxes;
    CMainWnd wnd;
    showAndSettle(wnd);
    QFile::setPermissions(LoginStore::configPath(), QFileDevice::ReadOwner);
    wnd.slot_more_safeexit();
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.shown().first().type, int(UiHelper::BoxError));
    QCOMPARE(boxes.shown().first().text, QString("无法退出"));
    QCOMPARE(LoginStore::storedUserName(), QString::fromUtf8("李四"));
    QTest::qWait(400);
    QVERIFY(wnd.isVisible());
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd.moc"
