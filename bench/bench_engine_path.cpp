// Latency through the recognition client, against an engine on a thread of
// its own in this process (one clock for both sides):
//  - capture: from the client's read of a chunk (its "audiodata" event,
//    raised in the same read that sends the chunk) to the chunk's binary
//    frame arriving at the engine; also from the microphone write to the
//    engine, for context;
//  - replies: from the engine sending a sentence to the client's callback.
// Prints median and 99th percentile; asserts nothing. The capture part needs
// scripts/headless-session.sh (its pipe source feeds the microphone).
#include "Speech/RecordSpeech.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double usSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Stamps
{
    QMutex lock;
    std::vector<Clock::time_point> frameArrivals; // engine side, per binary frame
    std::vector<Clock::time_point> replySent;     // engine side, per reply index
};

Stamps g_stamps;
std::vector<Clock::time_point> g_chunkRead;       // client side, per non-empty chunk while connected
std::vector<Clock::time_point> g_replyReceived;   // client side, per reply index
bool g_connected = false;

void onEvent(SpeechCb *cb)
{
    const Clock::time_point now = Clock::now();
    if (cb->backType == QLatin1String("startsp")) {
        g_connected = true;
    } else if (cb->backType == QLatin1String("audiodata") && g_connected && !cb->data.isEmpty()) {
        g_chunkRead.push_back(now);
    } else if (cb->backType == QLatin1String("speech") && cb->content.startsWith(QLatin1Char('r'))) {
        const int index = cb->content.mid(1).toInt();
        if (index >= 0 && index < int(g_replyReceived.size()))
            g_replyReceived[size_t(index)] = now;
    }
}

// The engine: answers the start, stamps every audio frame, and on request
// sends numbered sentences.
class Engine : public QObject
{
public:
    Engine() : m_server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &) {
                const Clock::time_point now = Clock::now();
                QMutexLocker hold(&g_stamps.lock);
                g_stamps.frameArrivals.push_back(now);
            });
            connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                if (text.contains(QLatin1String("StartTranscription")))
                    reply(QStringLiteral("TranscriptionStarted"), QJsonObject());
            });
        });
    }
    quint16 listen()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        return m_server.serverPort();
    }
    void sendSentence(int index)
    {
        {
            QMutexLocker hold(&g_stamps.lock);
            g_stamps.replySent[size_t(index)] = Clock::now();
        }
        reply(QStringLiteral("SentenceEnd"),
              QJsonObject{{"result", QStringLiteral("r%1").arg(index)}, {"begin_time", 0}, {"time", 1}});
    }

private:
    void reply(const QString &name, const QJsonObject &payload)
    {
        const QJsonObject header{{"name", name}, {"namespace", "SpeechTranscriber"}, {"status", 20000000}};
        m_socket->sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"header", header}, {"payload", payload}}).toJson(QJsonDocument::Compact)));
    }

    QWebSocketServer m_server;
    QWebSocket *m_socket = nullptr;
};

// Runs the event loop for ms, or until done() holds.
template <typename Done>
void runFor(int ms, Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void runFor(int ms)
{
    runFor(ms, [] { return false; });
}

void printFigures(QTextStream &out, const QString &what, std::vector<double> us)
{
    if (us.empty()) {
        out << what << ": no samples\n";
        return;
    }
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    const double p99 = us[std::min(us.size() - 1, size_t(us.size() * 0.99))];
    out << what << ": n=" << us.size() << " median=" << QString::number(median / 1000.0, 'f', 3)
        << " ms p99=" << QString::number(p99 / 1000.0, 'f', 3) << " ms\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir work;
    const QString fifo = qEnvironmentVariable("MIC_FIFO");
    if (!fifo.isEmpty())
        QProcess::execute(QStringLiteral("pactl"), {"set-default-source", "fifosrc"});

    constexpr int kReplies = 1000;
    g_stamps.replySent.resize(kReplies);
    g_replyReceived.resize(kReplies);
    // The engine and its sockets are made on their own thread.
    QThread engineThread;
    QObject engineHome;
    engineHome.moveToThread(&engineThread);
    engineThread.start();
    Engine *engine = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &engineHome, [&] { engine = new Engine; port = engine->listen(); }, Qt::BlockingQueuedConnection);

    RecordSpeech client;
    client.setResultCallBack(&onEvent);
    client.setWsUrl(QStringLiteral("ws://127.0.0.1:%1/ws/v1").arg(port));
    client.setAudioFilePath(work.filePath(QStringLiteral("bench.wav")));
    client.startSpeechRecord();
    runFor(5000, [] { return g_connected; });

    // Capture: 20 ms of sound every 20 ms for 10 s, as a microphone would.
    std::vector<Clock::time_point> micWrites;
    qint64 micBytes = 0;
    if (!fifo.isEmpty()) {
        QFile mic(fifo);
        mic.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray chunk(640, char(0x11));
        QTimer feeder;
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            micWrites.push_back(Clock::now());
            micBytes += mic.write(chunk);
        });
        feeder.start(20);
        runFor(10000);
        feeder.stop();
        runFor(500);
    }

    // Replies: one every 2 ms.
    for (int i = 0; i < kReplies; ++i) {
        QMetaObject::invokeMethod(engine, [engine, i] { engine->sendSentence(i); });
        runFor(2);
    }
    runFor(500);
    client.stopSpeechRecord();

    std::vector<double> readToFrame;
    std::vector<double> micToFrame;
    std::vector<double> replyToCallback;
    {
        QMutexLocker hold(&g_stamps.lock);
        const size_t frames = std::min(g_chunkRead.size(), g_stamps.frameArrivals.size());
        for (size_t i = 0; i < frames; ++i)
            readToFrame.push_back(usSince(g_chunkRead[i], g_stamps.frameArrivals[i]));
        // A frame may hold several writes; each write is timed to the first
        // frame that arrives after it.
        size_t frame = 0;
        for (const Clock::time_point &written : micWrites) {
            while (frame < g_stamps.frameArrivals.size() && g_stamps.frameArrivals[frame] < written)
                ++frame;
            if (frame < g_stamps.frameArrivals.size())
                micToFrame.push_back(usSince(written, g_stamps.frameArrivals[frame]));
        }
        for (int i = 0; i < kReplies; ++i) {
            if (g_replyReceived[size_t(i)] != Clock::time_point())
                replyToCallback.push_back(usSince(g_stamps.replySent[size_t(i)], g_replyReceived[size_t(i)]));
        }
    }
    if (fifo.isEmpty())
        out << "capture: skipped (no MIC_FIFO; run under scripts/headless-session.sh)\n";
    else
        out << "capture: " << micBytes << " bytes written to the microphone in " << micWrites.size()
            << " writes; " << g_chunkRead.size() << " chunks read, " << g_stamps.frameArrivals.size()
            << " frames at the engine\n";
    printFigures(out, QStringLiteral("chunk read -> frame at engine"), readToFrame);
    printFigures(out, QStringLiteral("microphone write -> frame at engine"), micToFrame);
    printFigures(out, QStringLiteral("engine reply -> callback"), replyToCallback);

    QMetaObject::invokeMethod(&engineHome, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    engineThread.quit();
    engineThread.wait();
    return 0;
}
