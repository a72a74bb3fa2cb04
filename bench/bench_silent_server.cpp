// The window against a server that accepts requests and never answers: for
// each request path, how long a click and a key sent 100 ms into the wait
// are held (counted from the start of the request; goal: the request limit
// plus under one second) and the longest time without a repaint meanwhile
// (goal: under 100 ms). Then the memory a 5000-record list reply adds to the
// window (goal: under 5 MB) and how long that page takes, and what list
// replies far over the size cap cost the window before they are refused:
// the time to the error box, the peak memory over the start (goal: tens of
// MB at most, whatever the reply's size) and how much of the reply the
// stand-in sent.
// Usage: bench_silent_server [request limit in ms, default the shipped 30000]
#include "CMainWnd.h"
#include "InputProbe.h"
#include "LoginStore.h"
#include "ProcessMemory.h"
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebBenchStart.h"
#include "WebPage/PreviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

const char kNewId[] = "0123456789abcdef0123456789abcdef";
QStringList g_boxes;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject record(int id, int state)
{
    return {{"Task_Id", id}, {"TaskName", QStringLiteral("会议%1").arg(id)}, {"NewId", kNewId},
            {"VoiceName", "rec.wav"}, {"TaskState", state}};
}

QByteArray listOf(int count, int state)
{
    QJsonArray records;
    for (int id = 1; id <= count; ++id)
        records.append(record(id, state));
    return json({{"status", "success"}, {"message", "ok"}, {"total", count}, {"data", records}});
}

bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class Bench
{
public:
    Bench(StandIn &standIn, CMainWnd *wnd) : m_standIn(standIn), m_wnd(wnd) {}

    template <class T> T *w(const char *name) { return m_wnd->findChild<T *>(QString::fromLatin1(name)); }
    QPushButton *card(const char *list, const char *button)
    {
        auto *cards = w<QListWidget>(list);
        return cards->count() ? cards->itemWidget(cards->item(0))->findChild<QPushButton *>(button) : nullptr;
    }
    PreviewPage *fastBridge()
    {
        for (PreviewPage *page : m_wnd->findChildren<PreviewPage *>()) {
            if (page->model() == QLatin1String("voicefast"))
                return page;
        }
        return nullptr;
    }
    bool showList(const char *endpoint, const char *tab, const char *refresh, const char *list, int state)
    {
        m_standIn.reset();
        m_standIn.reply(QString::fromLatin1(endpoint) + "/pagelist", listOf(1, state));
        w<QPushButton>(tab)->click();
        w<QPushButton>(refresh)->click();
        return waitFor([&] { return w<QListWidget>(list)->count() == 1; });
    }
    bool openFastEditor()
    {
        if (!showList("voicefast", "btnTabVoiceFast", "btnVoiceFastPageRefresh", "listWidgetVoiceFast", 2))
            return false;
        const QJsonObject data{{"NewId", kNewId}, {"VoiceName", "rec.wav"}, {"VoicePath", "voicefast/rec.wav"},
                               {"UserName", m_standIn.demoUser()}, {"Content", QString::fromLatin1(QByteArray("[]").toBase64())}};
        m_standIn.reply("voicefast/GetInfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));
        card("listWidgetVoiceFast", "modItemBtn")->click();
        return waitFor([&] { return w<QStackedWidget>("stackedVoiceFast")->currentIndex() == 2; });
    }
    void leaveFastEditor()
    {
        m_wnd->findChild<QPushButton *>("btnVoiceFastModifyBack")->click();
    }

    // Runs one request path against the silent server and prints its figures.
    void measure(const char *name, const QString &target, const std::function<void()> &act, int limitMs)
    {
        m_standIn.script({{"target", target}, {"mode", "noanswer"}});
        g_boxes.clear();
        InputProbe probe(m_wnd);
        constexpr int kSendAfterMs = 100;
        QTimer::singleShot(kSendAfterMs, &probe, [&probe] { probe.send(); });
        QElapsedTimer timer;
        timer.start();
        act();
        const qint64 failedAfter = timer.elapsed();
        const bool arrived = waitFor([&] { return probe.inputArrived(); }, 5000);
        probe.stop();
        const qint64 held = kSendAfterMs + qMax(probe.clickMs(), probe.keyMs());
        std::printf("%-22s failed after %6lld ms (%s); input held %6lld ms from the request's start "
                    "(limit + %lld ms)%s; longest gap between repaints %4lld ms\n",
                    name, static_cast<long long>(failedAfter),
                    g_boxes.contains(QStringLiteral("服务端出错!")) ? "服务端出错!" : "no error box",
                    static_cast<long long>(held), static_cast<long long>(held - limitMs),
                    arrived ? "" : " NOT DELIVERED", static_cast<long long>(probe.longestPaintGapMs()));
        std::fflush(stdout);
        m_standIn.reset();
    }

    // A list reply far over the cap, with its length declared or sent
    // without one: prints how long until the error box, the peak memory over
    // the start and what the stand-in sent of it.
    void measureOversized(double size, bool chunked, const std::function<void()> &act)
    {
        m_standIn.reset();
        m_standIn.script({{"target", "realtimeconf/pagelist"}, {"mode", "huge"}, {"body", "{"}, {"size", size},
                          {"chunked", chunked}});
        g_boxes.clear();
        const qint64 before = statusKb("VmRSS:");
        resetPeakRss();
        QElapsedTimer timer;
        timer.start();
        act();
        const bool refused = waitFor([] { return g_boxes.contains(QStringLiteral("服务端出错!")); }, 60000);
        const qint64 refusedMs = timer.elapsed();
        const qint64 peak = statusKb("VmHWM:");
        const double sent = QJsonDocument::fromJson(m_standIn.control("hugeSent")).object().value("bytes").toDouble();
        std::printf("%5.0f MB list reply %-14s %s after %5lld ms; peak %+7lld kB over the start; the stand-in "
                    "sent %6.1f MB\n",
                    size / (1024 * 1024), chunked ? "without length" : "declared", refused ? "服务端出错!" : "NO ERROR BOX",
                    static_cast<long long>(refusedMs), static_cast<long long>(peak - before), sent / (1024 * 1024));
        std::fflush(stdout);
        m_standIn.reset();
    }

private:
    StandIn &m_standIn;
    CMainWnd *m_wnd;
};

} // namespace

int main(int argc, char *argv[])
{
    // Read before the web engine's switch may join the arguments.
    const int limitMs = argc > 1 ? QByteArray(argv[1]).toInt() : TolvBase::pageTimeout();
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    TolvBase::setPageTimeout(limitMs);
    UiHelper::SetChinese();
    UiHelper::setMessageBoxHook([](int, const QString &text) {
        g_boxes << text;
        return 1;
    });

    StandIn standIn;
    if (!standIn.isReady()) {
        std::fprintf(stderr, "stand-in not ready\n");
        return 1;
    }
    TestWorkDir work(standIn.baseUrl());
    LoginStore::save({{"user_id", 1}, {"username", standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                      {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}});

    auto *wnd = new CMainWnd;
    wnd->show();
    if (!waitFor([&] { return wnd->windowHandle() && wnd->windowHandle()->isExposed(); }))
        return 1;
    Bench bench(standIn, wnd);
    std::printf("request limit %d ms\n", limitMs);

    if (!bench.showList("realtimeconf", "btnTabRealTimeConf", "btnRealTimeConfPageRefresh", "listWidgetRealTimeConf", 0))
        return 1;
    bench.measure("list page", "realtimeconf/pagelist",
                  [&] { bench.w<QPushButton>("btnRealTimeConfPageRefresh")->click(); }, limitMs);
    if (!bench.showList("realtimeconf", "btnTabRealTimeConf", "btnRealTimeConfPageRefresh", "listWidgetRealTimeConf", 0))
        return 1;
    bench.measure("meeting to record", "realtimeconf/getinfo",
                  [&] { bench.card("listWidgetRealTimeConf", "startItemBtn")->click(); }, limitMs);
    if (!bench.showList("realtimeconf", "btnTabRealTimeConf", "btnRealTimeConfPageRefresh", "listWidgetRealTimeConf", 0))
        return 1;
    bench.measure("record delete", "realtimeconf/DelRecord",
                  [&] { bench.card("listWidgetRealTimeConf", "delItemBtn")->click(); }, limitMs);
    if (!bench.showList("voicefast", "btnTabVoiceFast", "btnVoiceFastPageRefresh", "listWidgetVoiceFast", 2))
        return 1;
    bench.measure("record for its editor", "voicefast/GetInfo",
                  [&] { bench.card("listWidgetVoiceFast", "modItemBtn")->click(); }, limitMs);
    if (!bench.openFastEditor())
        return 1;
    bench.measure("content save", "voicefast/SaveContent",
                  [&] { bench.fastBridge()->saveContent("voicefast", kNewId, "[]", "[]"); }, limitMs);
    bench.measure("title save", "voicefast/SaveTitle",
                  [&] { bench.fastBridge()->saveEditTitle("voicefast", kNewId, QStringLiteral("新标题")); }, limitMs);
    bench.leaveFastEditor();

    // A list reply of 5000 records for one page.
    if (!bench.showList("realtimeconf", "btnTabRealTimeConf", "btnRealTimeConfPageRefresh", "listWidgetRealTimeConf", 0))
        return 1;
    auto *list = bench.w<QListWidget>("listWidgetRealTimeConf");
    auto *refresh = bench.w<QPushButton>("btnRealTimeConfPageRefresh");
    // Warm: the same page of eight cards once more, then the figure's start.
    standIn.reply("realtimeconf/pagelist", listOf(8, 0));
    refresh->click();
    waitFor([&] { return list->count() == 8; });
    QCoreApplication::processEvents();
    const QByteArray reply = listOf(5000, 0);
    standIn.reply("realtimeconf/pagelist", reply);
    const qint64 before = statusKb("VmRSS:");
    resetPeakRss();
    QElapsedTimer timer;
    timer.start();
    refresh->click();
    const bool eight = waitFor([&] { return list->count() == 8; });
    const qint64 loadMs = timer.elapsed();
    QCoreApplication::processEvents();
    const qint64 after = statusKb("VmRSS:");
    const qint64 peak = statusKb("VmHWM:");
    std::printf("5000-record reply (%d bytes): %s in %lld ms; resident memory %+lld kB after, peak %+lld kB over "
                "the start\n",
                reply.size(), eight ? "8 cards" : "NOT 8 cards", static_cast<long long>(loadMs),
                static_cast<long long>(after - before), static_cast<long long>(peak - before));

    constexpr double kMb = 1024 * 1024;
    for (const double mb : {300.0, 2048.0}) {
        for (const bool chunked : {false, true}) {
            for (int round = 1; round <= 3; ++round)
                bench.measureOversized(mb * kMb, chunked, [&] { refresh->click(); });
        }
    }
    delete wnd;
    return 0;
}
