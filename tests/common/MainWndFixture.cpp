#include "MainWndFixture.h"

#include "CMainWnd.h"
#include "FileDialog.h"
#include "LoginStore.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

MainWndFixture::MainWndFixture(const QStringList &standInArgs)
    : m_standIn(standInArgs)
{
    m_dir.reset(new TestWorkDir(m_standIn.baseUrl()));
    LoginStore::save({{"user_id", 1}, {"username", m_standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                      {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}});
    FileDialog::setHook([this](FileDialog::Kind, const QString &caption, const QString &dir, const QString &filter) {
        m_fileDialogs << QStringLiteral("%1|%2|%3").arg(caption, dir, filter);
        return m_fileAnswers.isEmpty() ? QString() : m_fileAnswers.dequeue();
    });
}

MainWndFixture::~MainWndFixture()
{
    delete m_wnd;
    FileDialog::setHook(nullptr);
    m_dir.reset();
}

CMainWnd *MainWndFixture::openWindow()
{
    m_wnd = new CMainWnd;
    m_wnd->show();
    if (!QTest::qWaitForWindowExposed(m_wnd))
        return nullptr;
    waitForRequests(QStringLiteral("realtimeconf"), QStringLiteral("pagelist"), 1);
    // The pages other than the first are built once the window is on screen.
    if (!QTest::qWaitFor([this] { return m_wnd->arePagesBuilt(); }))
        return nullptr;
    return m_wnd;
}

QList<RecordedRequest> MainWndFixture::requests(const QString &endpoint, const QString &action)
{
    QList<RecordedRequest> matching;
    const QList<RecordedRequest> all = m_standIn.requests(QLatin1Char('/') + endpoint);
    for (const RecordedRequest &r : all) {
        if (action.isEmpty() || r.field(QStringLiteral("action")) == action.toUtf8())
            matching << r;
    }
    return matching;
}

bool MainWndFixture::waitForRequests(const QString &endpoint, const QString &action, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (requests(endpoint, action).size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool MainWndFixture::startListedMeeting()
{
    return startListedMeeting(m_wnd);
}

bool MainWndFixture::startListedMeeting(CMainWnd *wnd)
{
    auto *list = wnd->findChild<QListWidget *>(QStringLiteral("listWidgetRealTimeConf"));
    if (!list || list->count() != 1)
        return false;
    auto *start = list->itemWidget(list->item(0))->findChild<QPushButton *>(QStringLiteral("startItemBtn"));
    if (!start)
        return false;
    QTest::mouseClick(start, Qt::LeftButton);
    if (wnd->findChild<QStackedWidget *>(QStringLiteral("stackedRealTimeConf"))->currentIndex() != 2)
        return false;
    // The page loads in the web engine, which needs the event loop running:
    // qWaitFor's sleeps between its rounds slow the load down to seconds.
    QElapsedTimer waited;
    waited.start();
    while (wnd->loadingLayer()->isVisible() && waited.elapsed() < 20000)
        QTest::qWait(20);
    return !wnd->loadingLayer()->isVisible();
}
