// The main window's frame as a user meets it: what it shows at start, the
// title-bar buttons, dragging, the tray and the exit, the maker's web pages,
// and the my-info page against the stand-in.
#include "CMainWnd.h"
#include "CommonUtils.h"
#include "DesktopOpener.h"
#include "ExitCatcher.h"
#include "MainWndFixture.h"
#include "OpenerOutcome.h"
#include "UiHelper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QtTest>

#include <qcustomplot.h>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The record `getinfo` gives for the demo user in these tests.
QByteArray myInfoReply()
{
    // These fields reappear later. The form is filled from TrueName, Department and Mobile.
    // UserLevel 0 and Audit 1 go back out in the save as userlevel "0" and useraudit "1", even
    // though their tick boxes stay hidden.
    return json({{"status", "success"},
                 {"message", "ok"},
                 {"data", QJsonObject{{"UserName", "demouser"},
                                      {"TrueName", QStringLiteral("演示用户")},
                                      {"Department", QStringLiteral("研发部")},
                                      {"Mobile", "13800000000"},
                                      {"UserLevel", 0},
                                      {"Audit", 1}}}});
}

// Collects the action texts in menu order, so a whole menu can be checked with one QCOMPARE
// against a QStringList.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

} // namespace

// Each test gets a new MainWndFixture from init, and cleanup deletes it. The tests share no
// fixture and assume no order among themselves.
class TestMainWndFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startUpState();
    void closeHidesToTrayAndTrayExitEndsTheProgram();
    void maximiseDragAndTitleDoubleClick();
    void webPagesOpenOnlyWebAddresses();
    void webPageFailuresAreTold_data();
    void webPageFailuresAreTold();
    void myInfoLoadsAndSaves();
    void myInfoFailures();

private:
    // Looks up a child by object name and type through the fixture. The names are the object names
    // the window's widgets carry.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    // Finds the tray entries by object name on the window. A test can keep these pointers while
    // the window is hidden and shown again.
    QAction *trayAction(const QString &name) { return m_fx->window()->findChild<QAction *>(name); }
    // Index into the More button's menu. 0 is the about entry and 1 is the my-info entry, the
    // order that startUpState checks by text.
    QAction *moreEntry(int index) { return w<QPushButton>("btnMenu_More")->menu()->actions().at(index); }
    void openMyInfo();

    // Set in init, and deleted and set back to null in cleanup.
    MainWndFixture *m_fx = nullptr;
};

void TestMainWndFrame::initTestCase()
{
    // Runs once before all tests, so the Chinese texts compared below are the ones the window
    // shows.
    UiHelper::SetChinese();
}

void TestMainWndFrame::init()
{
    m_fx = new MainWndFixture;
    // A fixture that could not start stops the test before any window is opened.
    QVERIFY(m_fx->isReady());
    // An empty first list: no box but the ones a test causes.
    m_fx->standIn().reply("realtimeconf/pagelist",
                          json({{"status", "success"}, {"message", "ok"}, {"total", 0}, {"data", QJsonArray()}}));
    // The pagelist reply has to be in place before this call. Opening the window asks for the
    // first real-time list straight away.
    QVERIFY(m_fx->openWindow());
}

void TestMainWndFrame::cleanup()
{
    // webPagesOpenOnlyWebAddresses installs a hook that captures a local list by reference.
    // Clearing the hook before the fixture goes keeps any later open from calling it after that
    // list is gone.
    DesktopOpener::setHook(nullptr);
    delete m_fx;
    m_fx = nullptr;
}

void TestMainWndFrame::startUpState()
{
    CMainWnd *wnd = m_fx->window();
    QCOMPARE(w<QPushButton>("btnMenu_Member")->text(), m_fx->standIn().demoUser());
    QCOMPARE(w<QLabel>("labSoftVersion")->text(), QStringLiteral("版本号：V1.2.5"));
    QVERIFY(w<QLabel>("lab_cpu_info")->text().isEmpty());
    // The tick-all box, the delete-all button and the participant widget all start hidden.
    QVERIFY(w<QCheckBox>("chkTxtTrainCheckAll")->isHidden());
    QVERIFY(w<QPushButton>("btnTxtTrainAllDelete")->isHidden());
    QVERIFY(w<QWidget>("ververRtcCanHuiRenCheckedWidget")->isHidden());

    QVERIFY(wnd->trayIcon()->isVisible());
    QCOMPARE(wnd->trayIcon()->toolTip(), QStringLiteral("Varnexa"));
    const QList<QAction *> trayEntries = wnd->trayIcon()->contextMenu()->actions();
    // The tray menu offers show, hide and exit in that order. With the window up, only the hide
    // entry is visible. The next test flips this on close.
    QCOMPARE(actionTexts(trayEntries), QStringList({"显示主界面", "隐藏主界面", "退出应用"}));
    QVERIFY(!trayEntries[0]->isVisible());
    QVERIFY(trayEntries[1]->isVisible());

    QMenu *more = w<QPushButton>("btnMenu_More")->menu();
    QVERIFY(more);
    QCOMPARE(actionTexts(more->actions()), QStringList({"关于我们", "我的资料", "退出账号"}));
    QVERIFY(w<QPushButton>("btnMenu_More")->isVisible());
    QCOMPARE(w<QPushButton>("btnTabVoiceClip")->cursor().shape(), Qt::PointingHandCursor);

    // The waveform plots: no axes anywhere, drawn on light blue to the edges.
    for (const char *name : {"widVoiceFastModifyWav", "widRealTimeConfStartWav", "widRealTimeConfModifyWav",
                             "widOffLineConfModifyWav"}) {
        auto plot = w<QCustomPlot>(name);
        QVERIFY2(plot, name);
        const QList<QCPAxis *> axes = plot->axisRect()->axes();
        // A QCustomPlot axis rect holds four axes, and every one of them must be hidden.
        QCOMPARE(axes.size(), 4);
        for (QCPAxis *axis : axes)
            QVERIFY(!axis->visible());
        // The plot is rendered to an image, and its top-left and bottom-right pixels are sampled.
        // Both must have the fill colour, so the background runs to the very edges with no margin.
        const QImage image = plot->toPixmap().toImage();
        for (const QPoint &corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
            QCOMPARE(image.pixelColor(corner), QColor("#c9e4f9"));
    }
}

void TestMainWndFrame::closeHidesToTrayAndTrayExitEndsTheProgram()
{
    CMainWnd *wnd = m_fx->window();
    QAction *display = trayAction("ActionDisplay");
    QAction *hidden = trayAction("ActionHidden");

    // Close hides the window instead of quitting. The tray icon stays, and the tray menu swaps to
    // offer show instead of hide.
    QTest::mouseClick(w<QPushButton>("btnMenu_Close"), Qt::LeftButton);
    QVERIFY(!wnd->isVisible());
    QVERIFY(display->isVisible());
    QVERIFY(!hidden->isVisible());
    QVERIFY(wnd->trayIcon()->isVisible());

    // Emitting activated with Trigger plays the part of a click on the tray icon. It brings the
    // window back and shows no box.
    emit wnd->trayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(wnd->isVisible());
    QVERIFY(!display->isVisible());
    QVERIFY(hidden->isVisible());
    QVERIFY(m_fx->boxes().shown().isEmpty());

    // Declined: the window and its tray icon stay.
    m_fx->boxes().queueAnswer(0);
    // The queued answer 0 goes to the question box raised by exit. The expectations below treat it
    // as declining.
    trayAction("ActionExit")->trigger();
    QCOMPARE(m_fx->boxes().texts(), QStringList({"确定要退出应用吗？"}));
    QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxQuestion));
    QVERIFY(wnd->isVisible());
    QVERIFY(wnd->trayIcon()->isVisible());

    // Confirmed from the tray while hidden: everything goes, the code is 0.
    QWidget other;
    // A second top-level window is shown and exposed first, so the exit can be seen closing every
    // window and not only the main one.
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    hidden->trigger();
    QVERIFY(!wnd->isVisible());
    // ExitCatcher runs the trigger and returns the code the application exits with. No answer is
    // queued this time, and the exit goes ahead with code 0.
    QCOMPARE(ExitCatcher::waitForExit([this] { trayAction("ActionExit")->trigger(); }), 0);
    // The question is asked on every exit attempt, so the text list now holds it twice.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"确定要退出应用吗？", "确定要退出应用吗？"}));
    QVERIFY(!wnd->isVisible());
    QVERIFY(!wnd->trayIcon()->isVisible());
    QVERIFY(!other.isVisible());
}

void TestMainWndFrame::maximiseDragAndTitleDoubleClick()
{
    CMainWnd *wnd = m_fx->window();
    auto max = w<QPushButton>("btnMenu_Max");
    // The tooltip and the icon in the style sheet follow the state. Two clicks go from normal to
    // maximised and back.
    QCOMPARE(max->toolTip(), QStringLiteral("最大化"));
    QTest::mouseClick(max, Qt::LeftButton);
    QVERIFY(wnd->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("还原"));
    QVERIFY(max->styleSheet().contains("btn_wnd_white_restore.png"));
    QTest::mouseClick(max, Qt::LeftButton);
    QVERIFY(!wnd->isMaximized());
    QCOMPARE(max->toolTip(), QStringLiteral("最大化"));
    QVERIFY(max->styleSheet().contains("btn_wnd_white_max.png"));

    // A double click on the title bar changes nothing.
    const Qt::WindowStates state = wnd->windowState();
    // The state and size are taken after the restore above, so the double click is judged against
    // the normal window.
    const QSize size = wnd->size();
    QTest::mouseDClick(w<QWidget>("titleMoveBar"), Qt::LeftButton);
    QCOMPARE(wnd->windowState(), state);
    QCOMPARE(wnd->size(), size);

    // Dragging on a label moves the window; dragging on a button does not.
    auto drag = [](QWidget *on, const QPoint &by) {
        // The drag is a press, one hand-built move and a release. The move carries a global
        // position shifted by the same offset and reports the left button as held.
        const QPoint start = on->rect().center();
        const QPoint globalStart = on->mapToGlobal(start);
        QTest::mousePress(on, Qt::LeftButton, Qt::NoModifier, start);
        QMouseEvent move(QEvent::MouseMove, start + by, globalStart + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(on, &move);
        QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, start + by);
    };
    const QPoint before = wnd->pos();
    drag(w<QLabel>("labSoftVersion"), QPoint(40, 25));
    // QTRY_COMPARE waits until the move shows up in pos().
    QTRY_COMPARE(wnd->pos(), before + QPoint(40, 25));
    drag(w<QPushButton>("btnMenu_Member"), QPoint(30, 30));
    // A drag that starts on a button leaves the window where the label drag put it.
    QCOMPARE(wnd->pos(), before + QPoint(40, 25));
}

void TestMainWndFrame::webPagesOpenOnlyWebAddresses()
{
    QStringList opened;
    // The hook records each target in place of opening it, so the test can see what would have
    // been opened. cleanup removes it.
    DesktopOpener::setHook([&opened](const QString &target) { opened << target; });
    // The page addresses come from appconfig.ini in the fixture's work directory. No restart
    // happens between cases, so the window must read the file again on each click.
    QSettings config(m_fx->workDir().filePath("appconfig.ini"), QSettings::IniFormat);
    auto webSite = [this] { QTest::mouseClick(w<QPushButton>("btnWebSite"), Qt::LeftButton); };
    auto aboutUs = [this] { moreEntry(0)->trigger(); };

    struct Case
    {
        const char *key;
        QString value; // empty: not set
        std::function<void()> open;
        QString expected; // empty: nothing opened
    };
    // An unset key falls back to a built-in address for each page. An http or https address in the
    // file is opened exactly as written. A file URL, a bare path and a javascript: address open
    // nothing.
    const QList<Case> cases{
        {"website_url", QString(), webSite, "https://www.varnexa.com/"},
        {"aboutus_url", QString(), aboutUs, "https://www.varnexa.com/About/"},
        {"website_url", "http://127.0.0.1:8/home/", webSite, "http://127.0.0.1:8/home/"},
        {"aboutus_url", "https://127.0.0.1/About/", aboutUs, "https://127.0.0.1/About/"},
        {"website_url", "file:///etc/passwd", webSite, QString()},
        {"aboutus_url", "/usr/bin/xterm", aboutUs, QString()},
        {"website_url", "javascript:alert(1)", webSite, QString()},
    };
    for (const Case &c : cases) {
        // The key is removed first, so a value from an earlier case cannot leak into a case that
        // leaves the key unset.
        config.remove(QStringLiteral("config/") + c.key);
        if (!c.value.isEmpty())
            config.setValue(QStringLiteral("config/") + c.key, c.value);
        // sync writes the file to disk before the click, so the window's own read of it sees the
        // new value.
        config.sync();
        opened.clear();
        c.open();
        const QStringList expected = c.expected.isEmpty() ? QStringList() : QStringList{c.expected};
        // On a mismatch the message names the key and value of the case.
        QVERIFY2(opened == expected, qPrintable(QStringLiteral("%1=%2").arg(c.key, c.value)));
    }
    // Refused addresses also raise no box.
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndFrame::webPageFailuresAreTold_data()
{
    // Each row supplies an exitCode for the desktop opener and a tell text, which is empty when no
    // box is expected.
    OpenerOutcome::addRows();
}

void TestMainWndFrame::webPageFailuresAreTold()
{
    QFETCH(int, exitCode);
    QFETCH(QString, tell);
    // No hook is set in this test. The OpenerOutcome built from the row's exit code is later
    // asked, through openedAndGone, about both pages.
    const OpenerOutcome desktop(exitCode);

    const QStringList pages{"https://www.varnexa.com/", "https://www.varnexa.com/About/"};
    QTest::mouseClick(w<QPushButton>("btnWebSite"), Qt::LeftButton);
    moreEntry(0)->trigger();
    QStringList expected;
    // tell holds a %1 for the address. Each page that fails gives one box naming that page.
    if (!tell.isEmpty())
        expected = QStringList{tell.arg(pages[0]), tell.arg(pages[1])};
    QVERIFY(desktop.openedAndGone(pages));
    // The boxes may appear after the clicks return, so the count is waited for. Both lists are
    // then sorted, because the two pages can fail in either order.
    QTRY_COMPARE(m_fx->boxes().texts().size(), expected.size());
    QStringList shown = m_fx->boxes().texts();
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    // Every failure box is an error box.
    for (const MessageBoxSpy::Box &box : m_fx->boxes().shown())
        QCOMPARE(box.type, int(UiHelper::BoxError));
}

void TestMainWndFrame::openMyInfo()
{
    moreEntry(1)->trigger();
}

void TestMainWndFrame::myInfoLoadsAndSaves()
{
    // The load happens when the page opens, so both replies are set first.
    m_fx->standIn().reply("user/getinfo", myInfoReply());
    m_fx->standIn().reply("user/ModifyUser", json({{"status", "success"}, {"message", "done"}}));
    // Both tabs are disabled first, to show that opening my-info enables them again.
    for (const char *tab : {"btnTabRealTimeConf", "btnTabSystemSet"})
        w<QPushButton>(tab)->setEnabled(false);
    openMyInfo();

    const QList<RecordedRequest> loads = m_fx->requests("user", "getinfo");
    QCOMPARE(loads.size(), 1);
    // The load sends only these three fields: a serial of sixteen zeros and user id 1.
    QCOMPARE(loads[0].fieldNames(), QStringList({"action", "serial", "userid"}));
    QCOMPARE(loads[0].field("serial"), QByteArray("0000000000000000"));
    QCOMPARE(loads[0].field("userid"), QByteArray("1"));
    // tabContainer shows page 10, the my-info page, while currentTab still reports the real-time
    // tab. Opening this page does not change the current tab.
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 10);
    QCOMPARE(m_fx->window()->currentTab(), int(MainRealTimeConf));
    QVERIFY(w<QPushButton>("btnTabRealTimeConf")->isEnabled());
    QVERIFY(w<QPushButton>("btnTabSystemSet")->isEnabled());
    QCOMPARE(w<QLineEdit>("txtModifyMyInfoUserName")->text(), QStringLiteral("demouser"));
    // The user name is filled in but cannot be edited.
    QVERIFY(!w<QLineEdit>("txtModifyMyInfoUserName")->isEnabled());
    QCOMPARE(w<QLineEdit>("txtModifyMyInfoTrueName")->text(), QStringLiteral("演示用户"));
    QCOMPARE(w<QLineEdit>("txtModifyMyInfoDepartment")->text(), QStringLiteral("研发部"));
    QCOMPARE(w<QLineEdit>("txtModifyMyInfoMobile")->text(), QStringLiteral("13800000000"));
    QVERIFY(w<QLineEdit>("txtModifyMyInfoId")->isHidden());
    QVERIFY(w<QLineEdit>("txtModifyMyInfoRePassWord")->isHidden());
    QVERIFY(w<QCheckBox>("chkModifyMyInfoUserLevel")->isHidden());
    QVERIFY(w<QCheckBox>("chkModifyMyInfoUserAudit")->isHidden());
    QVERIFY(m_fx->boxes().shown().isEmpty());

    auto password = w<QLineEdit>("txtModifyMyInfoPassWord");
    auto save = w<QPushButton>("btnModifyMyInfoSave");
    // The password is trimmed before its length is checked. " 12345 " becomes five characters,
    // short of the 6 to 30 range. A warning shows, the trimmed text is put back in the box and no
    // save request goes out.
    password->setText(" 12345 ");
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_fx->boxes().texts(), QStringList({"密码长度应为6~30字符！"}));
    QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxWarn));
    QCOMPARE(password->text(), QStringLiteral("12345"));
    QVERIFY(m_fx->requests("user", "ModifyUser").isEmpty());

    m_fx->boxes().clear();
    // " secret1 " trims to seven characters, inside 6 to 30, so the save goes out. The true name
    // is trimmed the same way.
    password->setText(" secret1 ");
    w<QLineEdit>("txtModifyMyInfoTrueName")->setText(QStringLiteral(" 新名字 "));
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_fx->boxes().texts(), QStringList({"修改成功"}));
    QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxInfo));
    const QList<RecordedRequest> saves = m_fx->requests("user", "ModifyUser");
    QCOMPARE(saves.size(), 1);
    // The save sends all ten fields in this order. The hidden level and audit values are included.
    QCOMPARE(saves[0].fieldNames(), QStringList({"action", "serial", "userid", "user", "password", "truename",
                                                 "mobile", "department", "userlevel", "useraudit"}));
    QCOMPARE(saves[0].field("userid"), QByteArray("1"));
    QCOMPARE(saves[0].field("user"), QByteArray("demouser"));
    // The password goes out as getMd5 of the trimmed text, not as typed.
    QCOMPARE(saves[0].field("password"), CommonUtils::getMd5("secret1").toUtf8());
    QCOMPARE(QString::fromUtf8(saves[0].field("truename")), QStringLiteral("新名字"));
    // Fields the user did not touch are sent back as they were loaded.
    QCOMPARE(saves[0].field("mobile"), QByteArray("13800000000"));
    QCOMPARE(QString::fromUtf8(saves[0].field("department")), QStringLiteral("研发部"));
    QCOMPARE(saves[0].field("userlevel"), QByteArray("0"));
    QCOMPARE(saves[0].field("useraudit"), QByteArray("1"));
    // A successful save stays on the my-info page.
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 10);
}

void TestMainWndFrame::myInfoFailures()
{
    // In the failure table, httperror and malformed both give the general server-error box. An
    // error-status envelope gives its own message as the box text.
    auto tabs = w<QStackedWidget>("tabContainer");
    auto mobile = w<QLineEdit>("txtModifyMyInfoMobile");
    // Each way a request can fail, with the box that says so.
    const QList<QPair<QJsonObject, QString>> failures{
        {{{"mode", "httperror"}}, "服务端出错!"},
        {{{"mode", "malformed"}}, "服务端出错!"},
        {{{"body", QString::fromUtf8(json({{"status", "error"}, {"message", "账号已停用"}}))}}, "账号已停用"},
    };
    // Scripts one failure with times 1, clears the boxes and runs act. It then expects exactly one
    // error box with that failure's text.
    auto failEachWay = [&](const char *target, const std::function<void()> &act) {
        for (const auto &failure : failures) {
            QJsonObject script = failure.first;
            script["target"] = target;
            script["times"] = 1;
            m_fx->standIn().script(script);
            m_fx->boxes().clear();
            act();
            QCOMPARE(m_fx->boxes().texts(), QStringList({failure.second}));
            QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxError));
        }
    };

    // A failed load says why and does not switch to the page.
    failEachWay("user/getinfo", [&] {
        openMyInfo();
        QCOMPARE(tabs->currentIndex(), int(MainRealTimeConf));
    });
    // If the load checks failed, the page never opened and the save part would have no form, so
    // the test stops here.
    if (QTest::currentTestFailed())
        return;

    // A failed save says why; the form keeps what was typed.
    m_fx->standIn().reply("user/getinfo", myInfoReply());
    // A good reply is queued again so the page opens for the save failures.
    openMyInfo();
    QCOMPARE(tabs->currentIndex(), 10);
    // The edit is made once and must survive all three failed saves.
    mobile->setText("13900000000");
    failEachWay("user/ModifyUser", [&] {
        QTest::mouseClick(w<QPushButton>("btnModifyMyInfoSave"), Qt::LeftButton);
        QCOMPARE(mobile->text(), QStringLiteral("13900000000"));
    });
    QCOMPARE(m_fx->requests("user", "ModifyUser").size(), 3);
}

int main(int argc, char *argv[])
{
    // Clearing the session bus address keeps the run from reaching a desktop session bus.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt needs this attribute set before the QApplication is created.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_frame.moc"
