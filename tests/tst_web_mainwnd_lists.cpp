// The main window's work pages and the record lists, driven as a user would:
// buttons, cards and tick boxes against the stand-in, checked by what the
// stand-in received and what the window shows.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "Public/TolvBase/TolvBase.h"
#include "RingsProgressbar.h"
#include "UiHelper.h"
#include "item/OffLineConfListItem.h"
#include "item/RealTimeConfListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// A list reply holding the given ids as real-time meetings.
QByteArray pageReply(int total, const QList<int> &ids)
{
    // total is written into the envelope as given and can exceed the ids sent. Tests use this to
    // make further pages exist. Every record has state 0 and the same date.
    QJsonArray data;
    for (int id : ids)
        data.append(QJsonObject{{"Task_Id", id}, {"TaskName", QStringLiteral("会议%1").arg(id)}, {"TaskState", 0},
                                {"TaskDate", 1700000000}});
    return QJsonDocument(QJsonObject{{"status", "success"}, {"message", "ok"}, {"total", total}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// Returns count ids counting up from first. For example, range(9, 8) gives 9 to 16, a second page
// of eight.
QList<int> range(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << first + i;
    return ids;
}

} // namespace

// Each test builds a new fixture and opens the window itself, so replies can be queued before the
// first list request.
class TestMainWndLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensOnTheRealTimeList();
    void pagingAndSearch();
    void ticksSurvivePagesAndDeleteTogether();
    void emptiedLastPageAsksForTheClampedPage();
    void singleDeleteForgetsItsTick();
    void listFailures_data();
    void listFailures();
    void unansweredRequestGivesUp();
    void enteringAPageStartsItAfresh();
    void leaveGate_data();
    void leaveGate();
    void overlayShowsMessageOrRing();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    // Clicks the named button with the left mouse button.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // The card of a row of the real-time list.
    RealTimeConfListItem *card(int row);
    // Lists each real-time list request as "page:key" in the order sent. An empty key gives "1:",
    // so a whole paging history compares in one line.
    QStringList sentPages();

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndLists::initTestCase()
{
    UiHelper::SetChinese();
}

void TestMainWndLists::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
}

void TestMainWndLists::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
    // Some tests lower the page timeout, so the usual 30000 ms is put back after every test.
    TolvBase::setPageTimeout(30000);
}

// Gives null when the row's widget is not a RealTimeConfListItem.
RealTimeConfListItem *TestMainWndLists::card(int row)
{
    QListWidget *list = w<QListWidget>("listWidgetRealTimeConf");
    return qobject_cast<RealTimeConfListItem *>(list->itemWidget(list->item(row)));
}

QStringList TestMainWndLists::sentPages()
{
    QStringList pages;
    for (const RecordedRequest &r : m_fx->requests("realtimeconf", "pagelist"))
        pages << QString::fromUtf8(r.field("page") + ":" + r.field("key"));
    return pages;
}

void TestMainWndLists::opensOnTheRealTimeList()
{
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(3, {1, 2, 3}));
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    // The first request carries exactly these fields: page 1, size 8 and an empty key, for the
    // logged-in user.
    const RecordedRequest first = m_fx->requests("realtimeconf", "pagelist").first();
    QCOMPARE(first.fieldNames(), QStringList({"action", "user", "page", "size", "key"}));
    QCOMPARE(first.field("user"), m_fx->standIn().demoUser().toUtf8());
    QCOMPARE(first.field("page"), QByteArray("1"));
    QCOMPARE(first.field("size"), QByteArray("8"));
    QCOMPARE(first.field("key"), QByteArray());
    QCOMPARE(wnd->currentTab(), int(MainRealTimeConf));
    // stackedWidget page 0 is the work area and page 1 is the home page, as
    // enteringAPageStartsItAfresh shows.
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 0);
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    // The tab button of the shown page is disabled, while the other tabs stay clickable.
    QVERIFY(!w<QPushButton>("btnTabRealTimeConf")->isEnabled());
    QVERIFY(w<QPushButton>("btnTabOffLineConf")->isEnabled());
    // The cards may be filled after openWindow returns, so the count is waited for.
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 3);
    QCOMPARE(card(0)->findChild<QLabel *>("labTaskName")->text(), QStringLiteral("会议1"));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndLists::pagingAndSearch()
{
    // Each page request is given its own reply just before the action that asks for it.
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(17, range(1, 8)), 1);
    QVERIFY(m_fx->openWindow());
    QLabel *label = w<QLabel>("labRealTimeConfPage");
    // 17 records at 8 per page make 3 pages, shown as "1/3". Prev is off on the first page.
    QTRY_COMPARE(label->text(), QString("1/3"));
    QVERIFY(!w<QPushButton>("btnRealTimeConfPagePrev")->isEnabled());
    QVERIFY(w<QPushButton>("btnRealTimeConfPageNext")->isEnabled());
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 8);

    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(17, range(9, 8)), 1);
    click("btnRealTimeConfPageNext");
    QCOMPARE(label->text(), QString("2/3"));
    QVERIFY(w<QPushButton>("btnRealTimeConfPagePrev")->isEnabled());

    // A search trims its keyword and starts again at page 1; a refresh keeps
    // the keyword of the last search even when the box was edited since.
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(0, {}));
    w<QLineEdit>("editRealTimeConfKeyword")->setText("  周会 ");
    click("btnRealTimeConfSearch");
    w<QLineEdit>("editRealTimeConfKeyword")->setText("别的");
    click("btnRealTimeConfPageRefresh");
    // The open sends "1:" and Next sends "2:". The search sends "1:周会", trimmed. The refresh
    // repeats "1:周会" and ignores the edited box.
    QCOMPARE(sentPages(), QStringList({"1:", "2:", "1:周会", "1:周会"}));
    // With total 0 the label reads "1/1", both arrows are off and the empty list is hidden.
    QCOMPARE(label->text(), QString("1/1"));
    QVERIFY(!w<QPushButton>("btnRealTimeConfPagePrev")->isEnabled());
    QVERIFY(!w<QPushButton>("btnRealTimeConfPageNext")->isEnabled());
    QVERIFY(w<QListWidget>("listWidgetRealTimeConf")->isHidden());
    // The page-load timer takes the search's overlay away again.
    QTRY_VERIFY(m_fx->window()->loadingLayer()->isHidden());
}

void TestMainWndLists::ticksSurvivePagesAndDeleteTogether()
{
    // A total of 10 with three records means a second page exists.
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(10, {3, 5, 7}), 1);
    QVERIFY(m_fx->openWindow());
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 3);

    click("btnRealTimeConfAllDelete");
    // With nothing ticked, delete-all only warns.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请选择要删除的记录!"}));

    // Record 5 is ticked on page 1 and record 12 on page 2. Back on page 1, the tick on 5 is
    // restored from the kept ticks and 3 stays unticked.
    card(1)->findChild<QCheckBox *>("chkId")->click();
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(10, {12, 14}), 1);
    click("btnRealTimeConfPageNext");
    card(0)->findChild<QCheckBox *>("chkId")->click();
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(10, {3, 5, 7}), 1);
    click("btnRealTimeConfPagePrev");
    QVERIFY(card(1)->findChild<QCheckBox *>("chkId")->isChecked());
    QVERIFY(!card(0)->findChild<QCheckBox *>("chkId")->isChecked());

    m_fx->boxes().clear();
    m_fx->standIn().reply("realtimeconf/DelRecords", R"({"status":"success","message":"ok"})");
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(8, {3, 7}), 1);
    click("btnRealTimeConfAllDelete");
    // Only the confirming question shows, with no success box after it.
    QCOMPARE(m_fx->boxes().texts().join("|"), QString("确定要移除此记录吗？"));
    const QList<RecordedRequest> deletes = m_fx->requests("realtimeconf", "DelRecords");
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().fieldNames(), QStringList({"action", "serial", "taskids"}));
    // The ticks from both pages go out in one request, joined by commas: "5,12".
    QCOMPARE(deletes.first().field("taskids"), QByteArray("5,12"));
    QCOMPARE(deletes.first().field("serial"), QByteArray("0000000000000000"));
    // The ticks went with the records.
    m_fx->boxes().clear();
    // The kept ticks were cleared with the deleted records, so a second delete-all finds nothing.
    click("btnRealTimeConfAllDelete");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请选择要删除的记录!"}));

    // A declined question sends nothing.
    card(0)->findChild<QCheckBox *>("chkId")->click();
    // The queued 0 declines the question. The count of DelRecords stays at one and no overlay is
    // left up.
    m_fx->boxes().queueAnswer(0);
    click("btnRealTimeConfAllDelete");
    QCOMPARE(m_fx->requests("realtimeconf", "DelRecords").size(), 1);
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());
}

void TestMainWndLists::emptiedLastPageAsksForTheClampedPage()
{
    // Seventeen real meetings on the stand-in: three pages.
    for (int i = 1; i <= 17; ++i) {
        TolvBase request;
        request.initParam();
        for (const auto &field : QList<QPair<QString, QString>>{
                 {"action", "SaveRecord"}, {"UserName", m_fx->standIn().demoUser()}, {"UserId", "1"},
                 {"NewId", QString("%1").arg(i, 32, 10, QChar('0'))}, {"TaskName", QString("会议%1").arg(i)},
                 {"Speaker", "张三"}, {"CanHuiRen", "李四"}, {"Address", ""}, {"ModelName", "默认模型"},
                 {"ModelNewId", ""}, {"TaskDate", "2026-12-01 09:00:00"}, {"Task_Id", "0"}})
            request.addQueryParam(field.first, field.second);
        // An empty reply body counts as a failed save.
        QVERIFY(!request.postData(m_fx->standIn().baseUrl() + "realtimeconf").isEmpty());
    }
    QVERIFY(m_fx->openWindow());
    QTRY_COMPARE(w<QLabel>("labRealTimeConfPage")->text(), QString("1/3"));
    click("btnRealTimeConfPageNext");
    click("btnRealTimeConfPageNext");
    // 17 = 8 + 8 + 1, so page 3 holds a single card.
    QCOMPARE(w<QLabel>("labRealTimeConfPage")->text(), QString("3/3"));
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 1);

    // Its one record goes: the page asked for is empty now, so the list asks
    // for the new last page and shows its cards under its label.
    card(0)->findChild<QPushButton *>("delItemBtn")->click();
    // Paging sends "1:", "2:" and "3:". The delete asks for "3:" again, which now comes back
    // empty, so "2:" follows. The label reads "2/2" with 8 cards and Next off.
    QCOMPARE(sentPages(), QStringList({"1:", "2:", "3:", "3:", "2:"}));
    QCOMPARE(w<QLabel>("labRealTimeConfPage")->text(), QString("2/2"));
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 8);
    QVERIFY(!w<QPushButton>("btnRealTimeConfPageNext")->isEnabled());
}

void TestMainWndLists::singleDeleteForgetsItsTick()
{
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(2, {4, 6}));
    QVERIFY(m_fx->openWindow());
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 2);
    // Record 4 is ticked and then deleted through its own button.
    card(0)->findChild<QCheckBox *>("chkId")->click();
    m_fx->standIn().reply("realtimeconf/DelRecord", R"({"status":"success","message":"ok"})");
    card(0)->findChild<QPushButton *>("delItemBtn")->click();
    const QList<RecordedRequest> deletes = m_fx->requests("realtimeconf", "DelRecord");
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(deletes.first().field("taskid"), QByteArray("4"));
    // m_RealTimeConfCheckeds is static on CMainWnd, so it is read directly. The single delete must
    // have dropped the tick with the record.
    QVERIFY(CMainWnd::m_RealTimeConfCheckeds.isEmpty());
    m_fx->boxes().clear();
    click("btnRealTimeConfAllDelete");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请选择要删除的记录!"}));
}

// The rows cover an HTTP 500, a status of "Success" that differs only in case from the expected
// "success", an envelope without total or data, and a body that is not JSON. The last two show no
// box and leave the empty list visible.
void TestMainWndLists::listFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("listShown");
    QTest::newRow("server unreachable") << "httperror" << QByteArray() << QStringList{"服务端出错!"} << false;
    QTest::newRow("refused") << "reply" << QByteArray(R"({"status":"Success","message":"x"})")
                             << QStringList{"获取数据失败!"} << false;
    QTest::newRow("not an envelope") << "reply" << QByteArray(R"({"status":"success"})") << QStringList() << true;
    QTest::newRow("not json") << "reply" << QByteArray("<html>") << QStringList() << true;
}

void TestMainWndLists::listFailures()
{
    QFETCH(QString, mode);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, boxes);
    QFETCH(bool, listShown);
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(2, {1, 2}), 1);
    QVERIFY(m_fx->openWindow());
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 2);

    // Mode "reply" returns the body as written, and httperror also gets status 500.
    QJsonObject script{{"target", "realtimeconf/pagelist"}, {"mode", mode}, {"body", QString::fromUtf8(body)}};
    if (mode == "httperror")
        script.insert("status", 500);
    m_fx->standIn().script(script);
    click("btnRealTimeConfPageRefresh");
    QCOMPARE(m_fx->boxes().texts(), boxes);
    // Whatever the failure, the old cards are gone.
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 0);
    QCOMPARE(w<QListWidget>("listWidgetRealTimeConf")->isVisible(), listShown);
    // When a box shows, both paging arrows are off.
    if (!boxes.isEmpty()) {
        QVERIFY(!w<QPushButton>("btnRealTimeConfPagePrev")->isEnabled());
        QVERIFY(!w<QPushButton>("btnRealTimeConfPageNext")->isEnabled());
    }
}

void TestMainWndLists::unansweredRequestGivesUp()
{
    // A 300 ms timeout makes the unanswered request give up quickly. cleanup puts back 30000.
    TolvBase::setPageTimeout(300);
    m_fx->standIn().script({{"target", "realtimeconf/pagelist"}, {"mode", "noanswer"}});
    QVERIFY(m_fx->openWindow());
    // After the timeout the window shows the server-error box and takes the overlay down.
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList({"服务端出错!"}));
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());
}

void TestMainWndLists::enteringAPageStartsItAfresh()
{
    m_fx->standIn().reply("realtimeconf/pagelist", pageReply(2, {1, 2}));
    m_fx->standIn().reply("offlineconf/pagelist", R"({"status":"success","message":"ok","total":1,)"
                                                  R"("data":[{"Task_Id":9,"TaskName":"离线","TaskState":2}]})");
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    QTRY_COMPARE(w<QListWidget>("listWidgetRealTimeConf")->count(), 2);
    w<QLineEdit>("editRealTimeConfKeyword")->setText("周会");
    click("btnRealTimeConfSearch");
    // The offline page's inner stack is moved off page 0, to show that entering the tab resets it.
    w<QStackedWidget>("stackedOffLineConf")->setCurrentIndex(1);

    // Entering the offline tab asks for page 1 with an empty key and shows inner page 0.
    click("btnTabOffLineConf");
    const RecordedRequest offline = m_fx->requests("offlineconf", "pagelist").last();
    QCOMPARE(offline.field("page"), QByteArray("1"));
    QCOMPARE(offline.field("key"), QByteArray());
    QCOMPARE(wnd->currentTab(), int(MainOffLineConf));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 1);
    QCOMPARE(w<QStackedWidget>("stackedOffLineConf")->currentIndex(), 0);
    QVERIFY(!w<QPushButton>("btnTabOffLineConf")->isEnabled());
    QVERIFY(w<QPushButton>("btnTabRealTimeConf")->isEnabled());
    QCOMPARE(w<QListWidget>("listWidgetOffLineConf")->count(), 1);
    auto offCard = qobject_cast<OffLineConfListItem *>(
        w<QListWidget>("listWidgetOffLineConf")->itemWidget(w<QListWidget>("listWidgetOffLineConf")->item(0)));
    QVERIFY(offCard);
    // The record with TaskState 2 shows 完成 on its card.
    QCOMPARE(offCard->findChild<QLabel *>("labTaskState")->text(), QStringLiteral("完成"));

    click("btnTabRealTimeConf");
    // Coming back to real time clears the earlier keyword, and the new request goes out without
    // it.
    QCOMPARE(w<QLineEdit>("editRealTimeConfKeyword")->text(), QString());
    QCOMPARE(m_fx->requests("realtimeconf", "pagelist").last().field("key"), QByteArray());

    // The home page and its buttons lead to the same pages.
    click("btnGoBackHome");
    // btnVoiceFast leaves the home page for work area page 0, shows tabContainer page 2 and sends
    // one voicefast list request.
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    click("btnVoiceFast");
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), 2);
    QCOMPARE(wnd->currentTab(), int(MainVoiceFast));
    QCOMPARE(m_fx->requests("voicefast", "pagelist").size(), 1);

    click("btnTabVoiceClip");
    QCOMPARE(wnd->currentTab(), int(MainVoiceClip));
    // With no audio loaded, only import is enabled on the clip page.
    QVERIFY(w<QPushButton>("btnVoiceClipImportVoice")->isEnabled());
    for (const char *name : {"btnVoiceClipCloseVoice", "btnVoiceClipExportVoice", "btnVoiceClipExportVoiceFast",
                             "btnVoiceClipPlay", "editVoiceClipStartTime", "editVoiceClipEndTime"})
        QVERIFY2(!w<QWidget>(name)->isEnabled(), name);
}

void TestMainWndLists::leaveGate_data()
{
    QTest::addColumn<QString>("heldPage");
    QTest::addColumn<int>("heldIndex");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    // Each row gives a tab to enter, its index, a button that would leave it and the refusal text.
    // The index is used for both currentTab and tabContainer.
    QTest::newRow("live meeting") << "btnTabRealTimeConf" << 0 << "btnTabOffLineConf" << "请先退出实时会议";
    QTest::newRow("offline editor") << "btnTabOffLineConf" << 1 << "btnTabVoiceFast" << "请先退出离线会议";
    QTest::newRow("fast editor, home") << "btnTabVoiceFast" << 2 << "btnGoBackHome" << "正在转写中，请先结束转写";
    QTest::newRow("clip") << "btnTabVoiceClip" << 3 << "btnTabRealTimeConf" << "正在编辑音频文件，请先关闭";
}

void TestMainWndLists::leaveGate()
{
    QFETCH(QString, heldPage);
    QFETCH(int, heldIndex);
    QFETCH(QString, button);
    QFETCH(QString, text);
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    // The real-time tab is current on open, so it needs no click.
    if (heldIndex != 0)
        click(heldPage);
    QCOMPARE(wnd->currentTab(), heldIndex);
    m_fx->boxes().clear();
    // What a page does while it holds open work.
    CMainWnd::m_CurrentSave = false;
    // m_CurrentSave is static and false here, so leaving is refused with the page's own text. It
    // is set back to true at the end.
    click(button);
    QCOMPARE(m_fx->boxes().texts(), QStringList({text}));
    // Neither the tab nor the outer stack moves.
    QCOMPARE(wnd->currentTab(), heldIndex);
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), heldIndex);
    QCOMPARE(w<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    CMainWnd::m_CurrentSave = true;
}

void TestMainWndLists::overlayShowsMessageOrRing()
{
    CMainWnd *wnd = m_fx->openWindow();
    QVERIFY(wnd);
    // Mode 0 with empty text shows the label with the default text and hides the ring. Mode 1
    // shows the ring and hides the label.
    wnd->showLoading(true, QString(), 0);
    QVERIFY(wnd->loadingLayer()->isVisible());
    QVERIFY(wnd->loadingLabel()->isVisible());
    QCOMPARE(wnd->loadingLabel()->text(), QStringLiteral("正在加载"));
    QVERIFY(!wnd->loadingRing()->isVisible());

    wnd->showLoading(true, QStringLiteral("等待上传音频..."), 1);
    QVERIFY(wnd->loadingRing()->isVisible());
    QVERIFY(!wnd->loadingLabel()->isVisible());
    // A ring is taken down by any hide.
    wnd->showLoading(false, QString(), 0);
    // A single hide takes down the whole overlay.
    QVERIFY(wnd->loadingLayer()->isHidden());

    // After a resize the overlay covers the new work area.
    wnd->resize(wnd->width() - 100, wnd->height() - 50);
    // Waits for the layout to settle after the resize.
    QTRY_VERIFY(w<QWidget>("tabContainer")->width() > 0);
    wnd->showLoading(true, QStringLiteral("正在转写请稍候..."), 0);
    const QWidget *area = w<QWidget>("tabContainer");
    // The overlay's geometry equals tabContainer's rectangle mapped into the window.
    QCOMPARE(wnd->loadingLayer()->geometry(), QRect(area->mapTo(wnd, QPoint(0, 0)), area->size()));
}

int main(int argc, char *argv[])
{
    // Same start-up as the frame tests: no session bus, and the OpenGL attribute set before the
    // QApplication exists.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndLists test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_lists.moc"
