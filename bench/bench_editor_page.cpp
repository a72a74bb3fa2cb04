// Record editor page with a three-hour transcript (3000 sentences): time
// from filling the bridge to the page's "loaded" with every sentence in the
// page, and the page's cost per playback position update, measured inside
// the page. Prints figures only.
#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSentences = 3000;
constexpr int kSpanMs = 3 * 3600 * 1000 / kSentences;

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

    struct Load
    {
        qint64 loaded = -1; // ms from filling the bridge to "loaded"
        qint64 shown = -1;  // ms until the page, laid out, answers a script
    };

    Load load(const QString &content)
    {
        Load times;
        m_messages.clear();
        QElapsedTimer clock;
        clock.start();
        m_bridge.initPreviewData(QStringLiteral("voicefast"), QString(32, QLatin1Char('a')),
                                 QStringLiteral("三小时的会议"), QString(), content, QString());
        m_view.load(QUrl(QStringLiteral("qrc:/image/thirdpart/VoiceFastModify.htm")));
        if (!waitFor(QStringLiteral("loaded")))
            return times;
        times.loaded = clock.elapsed();
        js(QStringLiteral("document.body.offsetHeight"));
        times.shown = clock.elapsed();
        return times;
    }

    QVariant js(const QString &script)
    {
        QVariant result;
        bool done = false;
        m_view.page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return result;
    }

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
        waitFor(QStringLiteral("bench"));
        const double wall = double(clock.nsecsElapsed()) / 1e6 / positions.size();
        const double spent = js(QStringLiteral("window.benchSpent / window.benchCount")).toDouble();
        return {spent, wall};
    }

private:
    bool waitFor(const QString &type)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_messages.contains(type) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_messages.contains(type);
    }

    PreviewPage m_bridge;
    QWebEngineView m_view;
    QStringList m_messages;
};

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Harness h;
    const QString content = transcript();
    std::printf("transcript: %d sentences over 3 h, %lld bytes of JSON\n", kSentences,
                static_cast<long long>(content.toUtf8().size()));

    const Harness::Load cold = h.load(content);
    std::printf("first page in a fresh web engine: \"loaded\" after %lld ms, laid out after %lld ms\n",
                static_cast<long long>(cold.loaded), static_cast<long long>(cold.shown));
    // Each measured load follows an empty transcript, as an editor opens
    // after another record; the empty one alone is the fixed part.
    QVector<qint64> emptyLoaded, emptyShown, fullLoaded, fullShown;
    for (int i = 0; i < 5; ++i) {
        const Harness::Load empty = h.load(QStringLiteral("[]"));
        const Harness::Load full = h.load(content);
        emptyLoaded.append(empty.loaded);
        emptyShown.append(empty.shown);
        fullLoaded.append(full.loaded);
        fullShown.append(full.shown);
    }
    auto median = [](QVector<qint64> v) {
        std::sort(v.begin(), v.end());
        return static_cast<long long>(v.at(v.size() / 2));
    };
    std::printf("empty transcript (median of 5): \"loaded\" after %lld ms, laid out after %lld ms\n",
                median(emptyLoaded), median(emptyShown));
    std::printf("%d sentences (median of 5): \"loaded\" after %lld ms, laid out after %lld ms (target <= 1000)\n",
                kSentences, median(fullLoaded), median(fullShown));
    std::printf("sentences in the page: %d\n", h.js(QStringLiteral("document.querySelectorAll('.sentences .text').length")).toInt());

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
    return 0;
}
