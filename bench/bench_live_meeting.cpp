// A live meeting through the main window, recording from the sound server's
// pipe microphone into the stand-in engine, with the live monitor playing:
//  - from the engine's sending of a final sentence (the stand-in's own
//    reading of the system's monotonic clock, which this program reads
//    too) to the window's signal to the page, to its paragraph in the live
//    page and to that paragraph laid out, confirmed by the page through the
//    bridge (an observer the benchmark puts on the page); median and 99th
//    percentile over the first 300 sentences of a meeting and over the last
//    300 of 3000, and the ratio late / early;
//  - while speech-like audio is recorded (the engine cuts its own interim
//    texts and sentences from it): this program's processor time per second
//    of audio and its busiest threads, the web engine's processes beside it,
//    how often the live plot is redrawn and how long the window's thread is
//    held up at a time.
// Needs a display and the sound server of scripts/headless-session.sh.
// Prints figures only.
#include "BenchEventLoop.h"
#include "CMainWnd.h"
#include "LoginStore.h"
#include "MicrophonePipe.h"
#include "ParagraphObserver.h"
#include "Speech/RecordSpeech.h"
#include "Speech/StreamPlayer.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"
#include "WebBenchStart.h"
#include "WebPage/PreviewPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtEndian>
#include <qcustomplot.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Slices of 2 ms: what is waited for is timed as soon as it happens.
template <typename Done> bool runFineUntil(Done done, int timeoutMs)
{
    return runUntil(done, timeoutMs, 2);
}

const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");
constexpr int kMeasured = 300;
constexpr int kLong = 3000;
constexpr int kInterimsPerSentence = 2;
// The engine sends its texts for a sentence this far apart.
constexpr int kMessageGapMs = 100;
constexpr int kRecordSeconds = 20;
// Speech as the engine hears it: a loud stretch, then a pause long enough
// to end the sentence.
constexpr int kSpokenMs = 2600;
constexpr int kPauseMs = 600;


QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray engineMessage(const QString &name, const QJsonObject &payload)
{
    return json({{"action", "text"},
                 {"text", QString::fromUtf8(json({{"header", QJsonObject{{"name", name},
                                                                         {"namespace", "SpeechTranscriber"},
                                                                         {"status", 20000000}}},
                                                  {"payload", payload}}))}});
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The system's monotonic clock, as the stand-in engine reads it.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Figures
{
    double median = -1;
    double p99 = -1;
};

Figures figuresOf(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.99))]};
}

void printFigures(const char *what, const std::vector<double> &ms)
{
    if (ms.empty()) {
        std::printf("  %s: no samples\n", what);
        return;
    }
    const Figures f = figuresOf(ms);
    std::printf("  %s: median %.2f ms, p99 %.2f ms\n", what, f.median, f.p99);
}

// Processor time of this process, all its threads, in seconds.
double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of one /proc stat line (utime and stime), in seconds, and
// the name in it; false when the line cannot be read.
bool parseStat(const QByteArray &line, QByteArray *name, int *parent, double *seconds)
{
    const int open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    // Fields after the name: state ppid ... utime (12th) stime (13th).
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    static const double tick = double(sysconf(_SC_CLK_TCK));
    *name = line.mid(open + 1, close - open - 1);
    *parent = fields.at(1).toInt();
    *seconds = (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    return true;
}

QByteArray readStat(const QString &path)
{
    QFile stat(path);
    return stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
}

// Processor time of this process's threads by thread name, in seconds; the
// numbered threads of one pool ("llvmpipe-3") count as one ("llvmpipe-*").

QHash<QByteArray, double> threadCpuSeconds()
{
    QHash<QByteArray, double> byName;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QByteArray name;
        int parent = 0;
        double seconds = 0;
        if (!parseStat(readStat(QStringLiteral("/proc/self/task/%1/stat").arg(task)), &name, &parent, &seconds))
            continue;
        const int dash = name.lastIndexOf('-');
        bool numbered = false;
        if (dash > 0 && (name.mid(dash + 1).toInt(&numbered), numbered))
            name = name.left(dash + 1) + '*';
        byName[name] += seconds;
    }
    return byName;
}

// Processor time of the web engine's processes under this one (its zygote
// and renderers), in seconds; the stand-in is not counted.
double webEngineCpuSeconds()
{
    struct Proc
    {
        int parent = 0;
        QByteArray name;
        double seconds = 0;
    };
    QHash<int, Proc> procs;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        Proc proc;
        if (number && parseStat(readStat(QStringLiteral("/proc/%1/stat").arg(pid)), &proc.name, &proc.parent,
                                &proc.seconds))
            procs.insert(pid, proc);
    }
    const int self = int(getpid());
    double seconds = 0;
    for (auto it = procs.constBegin(); it != procs.constEnd(); ++it) {
        if (!it->name.startsWith("QtWebEngine"))
            continue;
        for (int up = it->parent; up > 1 && procs.contains(up); up = procs.value(up).parent) {
            if (up == self) {
                seconds += it->seconds;
                break;
            }
        }
    }
    return seconds;
}

class Meeting
{
public:
    explicit Meeting(MicrophonePipe &mic)
        : m_standIn({QStringLiteral("--engine-port"), QStringLiteral("0")})
        , m_mic(mic)
    {
        for (const QString &line : m_standIn.output()) {
            if (line.startsWith(QLatin1String("engine-port=")))
                m_enginePort = line.mid(12).toInt();
        }
        m_dir.reset(new TestWorkDir(m_standIn.baseUrl()));
        QObject::connect(&m_feed, &QTimer::timeout, [this] { feed(); });
        m_feed.setTimerType(Qt::PreciseTimer);
        m_feed.setInterval(20);
    }
    ~Meeting()
    {
        m_feed.stop();
        delete m_wnd;
    }

    // Shows the window, opens the listed meeting from its card and starts
    // recording; empty when all went well, else what failed.
    QString start()
    {
        if (!m_standIn.isReady() || m_enginePort <= 0)
            return QStringLiteral("the stand-in did not start");
        const QJsonObject card{{"Task_Id", 42}, {"TaskName", "周例会"}, {"NewId", kNewId}, {"TaskState", 0}};
        m_standIn.reply("realtimeconf/pagelist",
                        json({{"status", "success"}, {"message", "ok"}, {"total", 1}, {"data", QJsonArray{card}}}));
        m_standIn.reply("realtimeconf/getinfo",
                        json({{"status", "success"},
                              {"message", "ok"},
                              {"data", QJsonObject{{"NewId", kNewId}, {"TaskName", "周例会"}, {"VoiceName", ""},
                                                   {"CanHuiRen", ""}, {"CanHuiQiandao", ""}}}}));
        LoginStore::save({{"user_id", 1}, {"username", m_standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                          {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}});
        m_wnd = new CMainWnd;
        m_wnd->show();
        m_wnd->recordSpeech()->setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(m_enginePort));

        auto *list = find<QListWidget>("listWidgetRealTimeConf");
        if (!runFineUntil([list] { return list->count() == 1; }, 20000))
            return QStringLiteral("the meeting list did not show its card");
        list->itemWidget(list->item(0))->findChild<QPushButton *>(QStringLiteral("startItemBtn"))->click();
        if (!runFineUntil([this] { return find<QStackedWidget>("stackedRealTimeConf")->currentIndex() == 2
                                          && !m_wnd->loadingLayer()->isVisible(); },
                      20000))
            return QStringLiteral("the live page did not load");
        if (!watchPage())
            return QStringLiteral("the observer could not be put on the page");

        find<QRadioButton>("radRealTimeConfStartSubtitle")->setChecked(true);
        startFeeding();
        find<QPushButton>("btnStartRecordRealtimeConf")->click();
        // The engine is listening once an interim text reaches the window.
        const bool heard = runFineUntil([this] {
            send(engineMessage(QStringLiteral("TranscriptionResultChanged"), {{"result", "会议开始"}}));
            return runFineUntil([this] { return m_interims > 0; }, 200);
        }, 20000);
        return heard ? QString() : QStringLiteral("the engine's texts did not reach the window");
    }

    // Times of final sentences from the engine's sending, in ms.
    struct Sentences
    {
        std::vector<double> toSignal, toPage, toLayout, signalToPage;
    };

    // Part one: sentences sent by the engine one at a time, each after its
    // interim texts, timed from the engine's sending to the paragraph in the
    // page; the first 300 of a meeting, then, after as many more as make
    // 3000 sent as fast as the page takes them, the last 300.
    void measureSentences()
    {
        std::printf("final sentences through the window, each after %d interim texts %d ms apart, from the stand-in "
                    "engine's sending:\n",
                    kInterimsPerSentence, kMessageGapMs);
        const Sentences early = sentences(kMeasured);
        print("first", early);
        QElapsedTimer clock;
        clock.start();
        const int sent = m_sent;
        if (!pump(kLong - kMeasured - m_sent))
            return;
        std::printf(" %d more sentences sent one after another in %lld ms\n", m_sent - sent,
                    static_cast<long long>(clock.elapsed()));
        const Sentences late = sentences(kMeasured);
        print("last", late);
        for (const auto &pair : {std::make_pair("in the page", std::make_pair(early.toPage, late.toPage)),
                                 std::make_pair("laid out", std::make_pair(early.toLayout, late.toLayout))}) {
            const Figures e = figuresOf(pair.second.first), l = figuresOf(pair.second.second);
            std::printf(" late / early, %s: median %.2f, p99 %.2f (target <= 1.5 each)\n", pair.first,
                        l.median / e.median, l.p99 / e.p99);
        }
    }

    static void print(const char *which, const Sentences &times)
    {
        std::printf(" the %s %d of a %d-sentence meeting:\n", which, int(times.toLayout.size()), kLong);
        printFigures("to the window's signal to the page", times.toSignal);
        printFigures("to the paragraph in the page (target p99 <= 50 ms)", times.toPage);
        printFigures("to the paragraph laid out", times.toLayout);
        printFigures("from the window's signal to the paragraph in the page", times.signalToPage);
    }

    Sentences sentences(int count)
    {
        Sentences times;
        for (int k = 0; k < count; ++k) {
            const QString text = sentenceText(m_sent);
            for (int i = 1; i <= kInterimsPerSentence; ++i) {
                const int before = m_interims;
                send(engineMessage(QStringLiteral("TranscriptionResultChanged"),
                                   {{"result", text.left(text.size() * i / (kInterimsPerSentence + 1))}}));
                runFineUntil([&] { return m_interims > before; }, 5000);
                runFor(kMessageGapMs);
            }
            const int index = m_finals;
            m_signalNs = m_appendedNs = m_laidOutNs = -1;
            const qint64 sentNs = sendFinal();
            if (sentNs < 0 || !runFineUntil([&] { return m_laidOut >= index; }, 10000)) {
                std::printf("sentence %d did not reach the page\n", m_sent);
                break;
            }
            auto ms = [sentNs](qint64 ns) { return double(ns - sentNs) / 1e6; };
            times.toSignal.push_back(ms(m_signalNs));
            times.toPage.push_back(ms(m_appendedNs));
            times.toLayout.push_back(ms(m_laidOutNs));
            times.signalToPage.push_back(double(m_appendedNs - m_signalNs) / 1e6);
        }
        return times;
    }

    // Sends count final sentences without waiting for each; true once the
    // page has laid them all out.
    bool pump(int count)
    {
        const int last = m_finals + count - 1;
        for (int k = 0; k < count; ++k)
            sendFinal();
        if (runFineUntil([&] { return m_laidOut >= last; }, 60000))
            return true;
        std::printf("the page did not take %d sentences\n", count);
        return false;
    }

    static QString sentenceText(int n)
    {
        return QStringLiteral("第%1句，会议上讨论了下一阶段的工作安排和人员分工。").arg(n);
    }

    // Makes the engine send the next final sentence; returns when it sent
    // it, on the monotonic clock, or -1.
    qint64 sendFinal()
    {
        const int n = m_sent++;
        const QJsonObject answer = QJsonDocument::fromJson(
            send(engineMessage(QStringLiteral("SentenceEnd"),
                               {{"result", sentenceText(n)}, {"begin_time", n * 3000}, {"time", n * 3000 + 2600}})))
                                       .object();
        return answer.contains("sent_ns") ? qint64(answer.value("sent_ns").toDouble()) : -1;
    }

    // Part two: speech-like audio for a while; the processor time and the
    // redraws of the live plot over it.
    void measureRecording()
    {
        m_speech = true;
        auto *plot = find<QCustomPlot>("widRealTimeConfStartWav");
        std::vector<double> replotMs;
        QElapsedTimer replotClock;
        const auto starting = QObject::connect(plot, &QCustomPlot::beforeReplot, [&replotClock] { replotClock.start(); });
        const auto counting = QObject::connect(plot, &QCustomPlot::afterReplot,
                                               [&] { replotMs.push_back(msSince(replotClock)); });
        const int finalsBefore = m_finals;
        const qint64 bytesBefore = m_written;
        const QHash<QByteArray, double> threadsBefore = threadCpuSeconds();
        const double ownBefore = ownCpuSeconds();
        const double webBefore = webEngineCpuSeconds();
        // How late a 10 ms timer fires: how long the window's thread is
        // held up at a time.
        std::vector<double> lateMs;
        QElapsedTimer tickClock;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            lateMs.push_back(std::max(0.0, msSince(tickClock) - 10.0));
            tickClock.start();
        });
        QElapsedTimer wall;
        wall.start();
        tickClock.start();
        tick.start(10);
        runFor(kRecordSeconds * 1000);
        tick.stop();
        const double seconds = msSince(wall) / 1000.0;
        const double own = ownCpuSeconds() - ownBefore;
        const double web = webEngineCpuSeconds() - webBefore;
        QHash<QByteArray, double> threads = threadCpuSeconds();
        const double audio = double(m_written - bytesBefore) / 32000.0;
        QObject::disconnect(starting);
        QObject::disconnect(counting);
        const bool playing = CMainWnd::m_StreamPlayer && CMainWnd::m_StreamPlayer->getState() == QAudio::ActiveState;
        std::printf("recording %.1f s of speech-like audio in %.1f s (monitor %s; the engine made %d sentences):\n",
                    audio, seconds, playing ? "playing" : "NOT playing", m_finals - finalsBefore);
        std::printf("  this program: %.3f s of processor time per second of audio (%.1f%% of one core)\n",
                    own / audio, 100.0 * own / seconds);
        std::vector<std::pair<double, QByteArray>> busiest;
        for (auto it = threads.constBegin(); it != threads.constEnd(); ++it)
            busiest.emplace_back(it.value() - threadsBefore.value(it.key()), it.key());
        std::sort(busiest.rbegin(), busiest.rend());
        std::printf("  of which its busiest threads:");
        for (size_t i = 0; i < std::min<size_t>(busiest.size(), 5); ++i)
            std::printf(" %s %.3f s;", busiest[i].second.constData(), busiest[i].first / audio);
        std::printf("\n");
        std::printf("  the web engine's processes beside it: %.3f s per second of audio\n", web / audio);
        std::printf("  live plot: %.1f redraws per second (bound: 20)\n", double(replotMs.size()) / seconds);
        printFigures("each redraw of the plot", replotMs);
        printFigures("lateness of a 10 ms timer on the window's thread", lateMs);
        std::printf("  longest hold-up of the window's thread: %.1f ms\n", *std::max_element(lateMs.begin(), lateMs.end()));
    }

private:
    template <class T> T *find(const char *name) const { return m_wnd->findChild<T *>(QString::fromLatin1(name)); }

    QByteArray send(const QByteArray &command) { return m_standIn.control(QStringLiteral("engine-send"), command); }

    bool watchPage()
    {
        auto *view = find<QWebEngineView>("txtRealTimeConfStartPreview");
        auto *bridge = qobject_cast<PreviewPage *>(
            view->page()->webChannel()->registeredObjects().value(QStringLiteral("webobj")));
        if (!bridge)
            return false;
        QObject::connect(bridge, &PreviewPage::appendContented, [this](QString, int, int, QString, int type) {
            if (type == 0) {
                ++m_interims;
            } else {
                ++m_finals;
                m_signalNs = monotonicNs();
            }
        });
        QObject::connect(bridge, &PreviewPage::sign_jsmessage, [this](const QString &type, const QString &msg) {
            if (type == QLatin1String("appended")) {
                m_appendedNs = monotonicNs();
            } else if (type == QLatin1String("laidout")) {
                m_laidOut = msg.toInt();
                m_laidOutNs = monotonicNs();
            }
        });
        bool watching = false, answered = false;
        view->page()->runJavaScript(QString::fromLatin1(kParagraphObserver), [&](const QVariant &v) {
            watching = v.toBool();
            answered = true;
        });
        return runFineUntil([&] { return answered; }, 10000) && watching;
    }

    void startFeeding()
    {
        m_feedClock.start();
        m_written = 0;
        feed();
        m_feed.start();
    }

    // Writes the audio due by now: silence, or once speech is on, loud
    // stretches and pauses.
    void feed()
    {
        const qint64 due = m_feedClock.elapsed() * 32 / 640 * 640;
        if (due <= m_written)
            return;
        QByteArray pcm(int(due - m_written), '\0');
        if (m_speech) {
            auto *samples = reinterpret_cast<qint16 *>(pcm.data());
            for (int i = 0; i < pcm.size() / 2; ++i) {
                const qint64 at = (m_written / 2 + i) / 16 % (kSpokenMs + kPauseMs); // ms into the pattern
                const qint16 value = at < kSpokenMs ? ((m_written / 2 + i) % 32 < 16 ? 12000 : -12000) : 0;
                qToLittleEndian<qint16>(value, samples + i);
            }
        }
        m_mic.write(pcm);
        m_written = due;
    }

    StandIn m_standIn;
    std::unique_ptr<TestWorkDir> m_dir;
    MicrophonePipe &m_mic;
    int m_enginePort = -1;
    CMainWnd *m_wnd = nullptr;

    QTimer m_feed;
    QElapsedTimer m_feedClock;
    qint64 m_written = 0;
    bool m_speech = false;

    int m_sent = 0; // final sentences the engine was asked to send
    int m_interims = 0;
    int m_finals = 0;
    int m_laidOut = -1;
    // When the sentence timed reached each point, on the monotonic clock.
    qint64 m_signalNs = -1;
    qint64 m_appendedNs = -1;
    qint64 m_laidOutNs = -1;
};

} // namespace

int main(int argc, char **argv)
{
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    refuseBoxes();

    MicrophonePipe mic;
    const QString noMic = mic.open();
    if (!noMic.isEmpty()) {
        std::printf("live meeting: skipped (%s)\n", qPrintable(noMic));
        return 0;
    }
    Meeting meeting(mic);
    const QString failed = meeting.start();
    if (!failed.isEmpty()) {
        std::printf("live meeting: %s\n", qPrintable(failed));
        return 1;
    }
    meeting.measureSentences();
    meeting.measureRecording();
    return 0;
}
