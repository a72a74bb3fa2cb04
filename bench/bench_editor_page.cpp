// Record editor page with a three-hour transcript (3000 sentences), against
// a trivial page that shows the same sentences as plain paragraphs from the
// same bridge in the same kind of view (pages/trivial.htm):
//  - the first page of a fresh web engine, each run in a process of its
//    own, from filling the bridge to the sentences laid out;
//  - pages loaded again in a running engine: an empty transcript (the
//    page's fixed cost) and the 3000 sentences;
//  - through the main window against the stand-in, in a process of its
//    own: from the click on a record's edit button to its sentences laid
//    out, for the first editor opened after start (the user clicks two
//    seconds after the window shows) and for later ones;
//  - the page's cost per playback position update, measured inside the
//    page.
// Prints figures only.
#include "BenchEventLoop.h"
#include "CMainWnd.h"
#include "LoginStore.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebBenchStart.h"
#include "WebPageDriver.h"
#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSentences = 3000;
constexpr int kSpanMs = 3 * 3600 * 1000 / kSentences;
constexpr int kRuns = 5;
// How long a user takes to click a card after the window shows.
constexpr int kUserPauseMs = 2000;
const char kEditorPage[] = "qrc:/image/thirdpart/VoiceFastModify.htm";
const char kTrivialPage[] = "qrc:/bench/trivial.htm";

QString transcript()
{
    QJsonArray list;
    for (int i = 0; i < kSentences; ++i) {
        const int start = i * kSpanMs;
        list.append(QJsonObject{
            {QStringLiteral("result_id"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))},
            {QStringLiteral("start_time"), start},
            {QStringLiteral("end_time"), start + kSpanMs - 200},
            {QStringLiteral("silence"), 200},
            {QStringLiteral("content"), QStringLiteral("第%1句，会议上讨论了下一阶段的工作安排和人员分工。").arg(i)},
        });
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

double median(QVector<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

class Harness
{
public:
    Harness()
    {
        EditorWebPage::attach(&m_view, &m_bridge);
        QObject::connect(&m_bridge, &PreviewPage::sign_jsmessage,
                         [this](const QString &type, const QString &) { m_messages.append(type); });
        m_view.resize(1000, 700);
        m_view.show();
    }

    // ms from filling the bridge to the page's sentences laid out (the page
    // answers a script that reads its layout), or -1.
    double load(const char *page, const QString &content)
    {
        m_messages.clear();
        QElapsedTimer clock;
        clock.start();
        m_bridge.initPreviewData(QStringLiteral("voicefast"), QString(32, QLatin1Char('a')),
                                 QStringLiteral("三小时的会议"), QString(), content, QString());
        m_view.load(QUrl(QString::fromLatin1(page)));
        if (!runUntil([this] { return m_messages.contains(QStringLiteral("loaded")); }, 60000))
            return -1;
        js(QStringLiteral("document.body.offsetHeight"));
        return double(clock.nsecsElapsed()) / 1e6;
    }

    QVariant js(const QString &script) { return WebPageDriver::evaluate(&m_view, script, 60000); }

    // Emits the positions and returns the mean milliseconds the page spent on
    // each (inside the page) and the mean wall time per update end to end.
    QPair<double, double> follow(const QVector<int> &positions)
    {
        // The page's handler calls its follow step by name, so wrapping the
        // step times exactly the page's work for each update.
        js(QStringLiteral(R"(
            var vm = document.querySelector('.editor').__vue__;
            window.benchSpent = 0; window.benchCount = 0;
            if (!vm.benchWrapped) {
              var step = vm.followPlay;
              vm.followPlay = function (t) {
                var t0 = performance.now(); step.call(vm, t);
                window.benchSpent += performance.now() - t0; window.benchCount++;
              };
              vm.benchWrapped = true;
            }
            webobj.setDurationed.connect(function done() {
              webobj.setDurationed.disconnect(done); webobj.jsMessage('bench', 'done');
            });)"));
        m_messages.clear();
        QElapsedTimer clock;
        clock.start();
        for (int ms : positions)
            emit m_bridge.setPlayCurrented(ms);
        emit m_bridge.setDurationed(1);
        runUntil([this] { return m_messages.contains(QStringLiteral("bench")); }, 60000);
        const double wall = double(clock.nsecsElapsed()) / 1e6 / positions.size();
        const double spent = js(QStringLiteral("window.benchSpent / window.benchCount")).toDouble();
        return {spent, wall};
    }

private:
    PreviewPage m_bridge;
    QWebEngineView m_view;
    QStringList m_messages;
};

// The child for one first page: prints its time.
int firstPage(const char *page)
{
    Harness h;
    std::printf("%.1f\n", h.load(page, transcript()));
    return 0;
}

// The child for the window: prints the first editor's time, then the later
// ones', one a line.
int throughWindow()
{
    refuseBoxes();
    StandIn standIn;
    TestWorkDir dir(standIn.baseUrl());
    storeBenchLogin(standIn);
    auto json = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    standIn.reply("voicefast/pagelist",
                  json({{"status", "success"}, {"message", "ok"}, {"total", 1},
                        {"data", QJsonArray{QJsonObject{{"Task_Id", 7}, {"TaskName", "三小时的会议"},
                                                        {"VoiceName", ""}, {"TaskState", 2}}}}}));
    const QJsonObject data{{"NewId", QString(32, QLatin1Char('a'))},
                           {"TaskName", "三小时的会议"},
                           {"VoiceName", ""},
                           {"VoicePath", ""},
                           {"UserName", standIn.demoUser()},
                           {"Content", QString::fromLatin1(transcript().toUtf8().toBase64())}};
    standIn.reply("voicefast/GetInfo", json({{"status", "success"}, {"message", "ok"}, {"data", data}}));

    CMainWnd wnd;
    wnd.show();
    wnd.findChild<QPushButton *>(QStringLiteral("btnTabVoiceFast"))->click();
    auto *list = wnd.findChild<QListWidget *>(QStringLiteral("listWidgetVoiceFast"));
    if (!runUntil([list] { return list->count() == 1; }, 20000))
        return 1;
    QEventLoop pause;
    QTimer::singleShot(kUserPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    auto *view = wnd.findChild<QWebEngineView *>(QStringLiteral("txtVoiceFastModifyPreview"));
    auto *stack = wnd.findChild<QStackedWidget *>(QStringLiteral("stackedVoiceFast"));
    for (int i = 0; i <= kRuns; ++i) {
        auto *edit = list->itemWidget(list->item(0))->findChild<QPushButton *>(QStringLiteral("modItemBtn"));
        QElapsedTimer clock;
        clock.start();
        edit->click();
        if (!runUntil([&] { return stack->currentIndex() == 2 && !wnd.loadingLayer()->isVisible(); }, 60000))
            return 1;
        WebPageDriver::evaluate(view, QStringLiteral("document.body.offsetHeight"), 60000);
        std::printf("%.1f\n", double(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        wnd.findChild<QPushButton *>(QStringLiteral("btnVoiceFastModifyBack"))->click();
    }
    return 0;
}

// Runs this program as a child with args; its printed figures.
QVector<double> child(const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), args);
    process.waitForFinished(300000);
    QVector<double> figures;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double value = line.toDouble(&ok);
        if (ok)
            figures.append(value);
    }
    return figures;
}

void ratioLine(const char *what, double editor, double trivial, const char *target)
{
    std::printf("%s: editor page %.1f ms, trivial page %.1f ms, ratio %.2f%s\n", what, editor, trivial,
                editor / trivial, target);
}

} // namespace

int main(int argc, char **argv)
{
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.value(1) == QLatin1String("--first"))
        return firstPage(args.value(2) == QLatin1String("trivial") ? kTrivialPage : kEditorPage);
    if (args.value(1) == QLatin1String("--window"))
        return throughWindow();

    const QString content = transcript();
    std::printf("transcript: %d sentences over 3 h, %lld bytes of JSON\n", kSentences,
                static_cast<long long>(content.toUtf8().size()));

    // First pages of fresh engines, in turn.
    QVector<double> firstEditor, firstTrivial;
    for (int i = 0; i < kRuns; ++i) {
        firstEditor += child({QStringLiteral("--first"), QStringLiteral("editor")});
        firstTrivial += child({QStringLiteral("--first"), QStringLiteral("trivial")});
    }
    ratioLine("first page of a fresh web engine, 3000 sentences laid out (median of 5)", median(firstEditor),
              median(firstTrivial), " (target <= 1.5)");

    // Pages loaded again in a running engine, in turn.
    Harness h;
    h.load(kEditorPage, QStringLiteral("[]"));
    QVector<double> editorEmpty, editorFull, trivialEmpty, trivialFull;
    for (int i = 0; i < kRuns; ++i) {
        editorEmpty.append(h.load(kEditorPage, QStringLiteral("[]")));
        trivialEmpty.append(h.load(kTrivialPage, QStringLiteral("[]")));
        editorFull.append(h.load(kEditorPage, content));
        trivialFull.append(h.load(kTrivialPage, content));
    }
    ratioLine("loaded again, empty transcript (the fixed cost, median of 5)", median(editorEmpty),
              median(trivialEmpty), "");
    ratioLine("loaded again, 3000 sentences laid out (median of 5)", median(editorFull), median(trivialFull), "");
    h.load(kEditorPage, content);
    std::printf("sentences in the page: %d\n",
                h.js(QStringLiteral("document.querySelectorAll('.sentences .text').length")).toInt());

    // Playback as the player reports it: a position every 100 ms.
    QVector<int> playing;
    for (int ms = 0; ms < 20 * 60 * 1000; ms += 100)
        playing.append(ms);
    const auto steady = h.follow(playing);
    std::printf("position updates while playing (%d, every 100 ms of 20 min): %.4f ms each in the page, "
                "%.4f ms each end to end (target <= 2 ms)\n",
                int(playing.size()), steady.first, steady.second);
    // Worst case: every update lands in another sentence anywhere in the
    // three hours, so each one moves the highlight and scrolls.
    QVector<int> jumps;
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i)
        jumps.append(int(random.bounded(kSentences * kSpanMs)));
    const auto jumping = h.follow(jumps);
    std::printf("position updates jumping across the transcript (%d): %.4f ms each in the page, "
                "%.4f ms each end to end (target <= 2 ms)\n",
                int(jumps.size()), jumping.first, jumping.second);

    // Through the window.
    const QVector<double> opened = child({QStringLiteral("--window")});
    if (opened.isEmpty()) {
        std::printf("through the window: the editor did not open\n");
        return 1;
    }
    std::printf("through the window, click to 3000 sentences laid out: first editor %.1f ms (target <= 500), "
                "later ones median %.1f ms (target <= 300)\n",
                opened.first(), median(opened.mid(1)));
    return 0;
}
