// Round trip of a list page against the stand-in: from a click on the next
// or previous page button until the page's eight cards are laid out.
// Prints the median and 99th percentile.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "CMainWnd.h"
#include "LoginStore.h"
#include "Public/TolvBase/TolvBase.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebBenchStart.h"

namespace {

// Forty records fill five pages of eight cards, so every page the loop reaches must show exactly
// eight cards.
constexpr int kRecords = 40; // five pages
constexpr int kRounds = 200;

bool seedMeetings(StandIn &standIn)
{
    for (int i = 1; i <= kRecords; ++i) {
        TolvBase request;
        request.initParam();
        // NewId is the record number zero-padded to 32 digits, so each record gets a distinct id.
        const QList<QPair<QString, QString>> fields{
            {"action", "SaveRecord"}, {"UserName", standIn.demoUser()}, {"UserId", "1"},
            {"NewId", QString("%1").arg(i, 32, 10, QChar('0'))}, {"TaskName", QString("会议%1").arg(i)},
            {"Speaker", "张三"}, {"CanHuiRen", "李四,王五"}, {"Address", "三楼"}, {"ModelName", "默认模型"},
            {"ModelNewId", ""}, {"TaskDate", "2026-12-01 09:00:00"}, {"Task_Id", "0"}};
        for (const auto &field : fields)
            request.addQueryParam(field.first, field.second);
        if (request.postData(standIn.baseUrl() + "realtimeconf").isEmpty())
            return false;
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Nearest-rank index rounded to the closest position: with 200 samples, p 0.5 gives index 100
    // and p 0.99 gives 197.01 + 0.5, truncated to 197.
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    refuseBoxes();

    StandIn standIn;
    if (!standIn.isReady() || !seedMeetings(standIn)) {
        std::fprintf(stderr, "stand-in not ready\n");
        return 1;
    }
    TestWorkDir work(standIn.baseUrl());
    storeBenchLogin(standIn);

    auto wnd = new CMainWnd;
    wnd->show();
    auto list = wnd->findChild<QListWidget *>("listWidgetRealTimeConf");
    auto next = wnd->findChild<QPushButton *>("btnRealTimeConfPageNext");
    auto prev = wnd->findChild<QPushButton *>("btnRealTimeConfPagePrev");
    QElapsedTimer wait;
    wait.start();
    // Waits up to ten seconds for the first page's eight cards and an exposed window; after the
    // timeout the rounds start anyway.
    while ((list->count() != 8 || !wnd->windowHandle()->isExposed()) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    std::vector<double> ms;
    bool forward = true;
    for (int i = 0; i < kRounds; ++i) {
        // The walk bounces between the ends: it turns back when next is disabled on the last page
        // and forward when prev is disabled on the first.
        if (!next->isEnabled())
            forward = false;
        else if (!prev->isEnabled())
            forward = true;
        QElapsedTimer timer;
        timer.start();
        (forward ? next : prev)->click();
        // The list lays its new cards out on its next pass through the event loop.
        list->doItemsLayout();
        QCoreApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1e6);
        // Any page short of eight cards ends the run with failure before figures are printed.
        if (list->count() != 8) {
            std::fprintf(stderr, "page without eight cards\n");
            return 1;
        }
    }
    std::printf("list page round trip (click to eight cards laid out), %d rounds: median %.2f ms, p99 %.2f ms\n",
                kRounds, percentile(ms, 0.5), percentile(ms, 0.99));
    delete wnd;
    return 0;
}
