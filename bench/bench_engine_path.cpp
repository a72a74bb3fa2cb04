// Latency through the recognition client, against an engine on a thread of
// its own in this process (one clock for both sides):
//  - capture: from the write of 20 ms of sound into the microphone to the
//    engine frame that carries its last byte, matched by byte count; that
//    includes the time the capture buffers the sound before the client can
//    read it. Two microphones of the sound server: its pipe source (the
//    tests' microphone, whose fixed latency of 128 ms the sound server
//    imposes on every capture), and the monitor of its null sink fed by a
//    playback stream, a source that follows the buffer a capture asks for,
//    as real microphones do. Beside each, from the client's read of a chunk
//    to its frame at the engine, and the chunk sizes;
//  - replies: from the engine sending a sentence to the client's callback.
// Prints median and 99th percentile; asserts nothing. The capture part needs
// scripts/headless-session.sh (its sound server and pipe source).
#include "Speech/RecordSpeech.h"
#include "Speech/SpeechAudioFormat.h"

#include <QCoreApplication>
#include <QAudioDeviceInfo>
#include <QAudioOutput>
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
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteBytes = 640; // 20 ms of sound
constexpr int kSamplesPerWrite = kWriteBytes / 2;
constexpr int kWrites = 500;      // 10 s

double usSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

struct Stamps
{
    QMutex lock;
    std::vector<Clock::time_point> frameArrivals; // engine side, per binary frame
    // Each write of the microphone is 20 ms of one sample value, its number:
    // per number, how many of its samples have arrived and when the last did.
    std::vector<int> samplesOf;
    std::vector<Clock::time_point> heardAt;
    std::vector<Clock::time_point> replySent;     // engine side, per reply index
};

Stamps g_stamps;
std::vector<Clock::time_point> g_chunkRead;       // client side, per non-empty chunk while connected
std::vector<int> g_chunkSizes;
std::vector<Clock::time_point> g_replyReceived;   // client side, per reply index
bool g_connected = false;

void onEvent(SpeechCb *cb)
{
    const Clock::time_point now = Clock::now();
    if (cb->backType == QLatin1String("startsp")) {
        g_connected = true;
    } else if (cb->backType == QLatin1String("audiodata") && g_connected && !cb->data.isEmpty()) {
        g_chunkRead.push_back(now);
        g_chunkSizes.push_back(cb->data.size());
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
            connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &frame) {
                const Clock::time_point now = Clock::now();
                QMutexLocker hold(&g_stamps.lock);
                g_stamps.frameArrivals.push_back(now);
                const auto *samples = reinterpret_cast<const qint16 *>(frame.constData());
                for (int i = 0; i < frame.size() / 2; ++i) {
                    const int write = samples[i];
                    if (write > 0 && write < int(g_stamps.samplesOf.size())
                        && ++g_stamps.samplesOf[size_t(write)] == kSamplesPerWrite)
                        g_stamps.heardAt[size_t(write)] = now;
                }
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

// One capture run: the client records from the device while write() feeds
// it 20 ms of sound every 20 ms for 10 s; prints the figures.
void measureCapture(QTextStream &out, RecordSpeech &client, const QString &what, const QAudioDeviceInfo &device,
                    const std::function<void(const QByteArray &)> &write)
{
    {
        QMutexLocker hold(&g_stamps.lock);
        g_stamps.frameArrivals.clear();
        g_stamps.samplesOf.assign(kWrites + 1, 0);
        g_stamps.heardAt.assign(kWrites + 1, Clock::time_point());
    }
    g_chunkRead.clear();
    g_chunkSizes.clear();
    g_connected = false;
    client.setAudioDeviceInfo(device);
    client.startSpeechRecord();
    runFor(5000, [] { return g_connected; });

    std::vector<Clock::time_point> micWrites;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (micWrites.size() == size_t(kWrites))
            return;
        QByteArray pcm(kWriteBytes, Qt::Uninitialized);
        auto *samples = reinterpret_cast<qint16 *>(pcm.data());
        std::fill(samples, samples + kSamplesPerWrite, qint16(micWrites.size() + 1));
        micWrites.push_back(Clock::now());
        write(pcm);
    });
    feeder.start(20);
    runFor(kWrites * 20 + 1000, [&] { return micWrites.size() == size_t(kWrites); });
    feeder.stop();
    runFor(500);
    client.stopSpeechRecord();

    std::vector<double> readToFrame;
    std::vector<double> micToFrame;
    QMutexLocker hold(&g_stamps.lock);
    const size_t frames = std::min(g_chunkRead.size(), g_stamps.frameArrivals.size());
    for (size_t i = 0; i < frames; ++i)
        readToFrame.push_back(usSince(g_chunkRead[i], g_stamps.frameArrivals[i]));
    // Each write is timed to the frame that carries its last sample: the
    // engine has heard it only then. Writes are told apart by their value,
    // as a source may add silence of its own between them.
    for (size_t w = 0; w < micWrites.size(); ++w) {
        if (g_stamps.heardAt[w + 1] != Clock::time_point())
            micToFrame.push_back(usSince(micWrites[w], g_stamps.heardAt[w + 1]));
    }
    const qint64 micBytes = qint64(micWrites.size()) * kWriteBytes;
    out << what << ": " << micBytes << " bytes written in " << micWrites.size() << " writes; "
        << g_chunkRead.size() << " chunks read, " << g_stamps.frameArrivals.size() << " frames at the engine\n";
    printFigures(out, QStringLiteral("  microphone write -> frame at engine"), micToFrame);
    printFigures(out, QStringLiteral("  of which chunk read -> frame at engine"), readToFrame);
    if (!g_chunkSizes.empty()) {
        std::vector<int> sizes = g_chunkSizes;
        std::sort(sizes.begin(), sizes.end());
        out << "  chunks: median " << sizes[sizes.size() / 2] << " bytes ("
            << QString::number(sizes[sizes.size() / 2] / 32.0, 'f', 1) << " ms of sound)\n";
    }
}

QAudioDeviceInfo inputNamed(const QString &name)
{
    for (const QAudioDeviceInfo &device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
        if (device.deviceName() == name)
            return device;
    }
    return QAudioDeviceInfo();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir work;
    const QString fifo = qEnvironmentVariable("MIC_FIFO");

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

    if (fifo.isEmpty()) {
        out << "capture: skipped (no MIC_FIFO; run under scripts/headless-session.sh)\n";
    } else {
        QFile mic(fifo);
        mic.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        measureCapture(out, client, QStringLiteral("capture from the pipe source"), inputNamed(QStringLiteral("fifosrc")),
                       [&mic](const QByteArray &pcm) { mic.write(pcm); });
        // Played into the null sink with a short buffer of its own, heard
        // through the sink's monitor.
        QAudioOutput speaker(QAudioDeviceInfo::defaultOutputDevice(), SpeechAudioFormat::pcm());
        speaker.setBufferSize(1280);
        QIODevice *speakerIn = speaker.start();
        measureCapture(out, client, QStringLiteral("capture from the sink monitor"),
                       inputNamed(QStringLiteral("vsink.monitor")),
                       [speakerIn](const QByteArray &pcm) { speakerIn->write(pcm); });
        speaker.stop();
    }

    // Replies: one every 2 ms.
    g_connected = false;
    client.startSpeechRecord();
    runFor(5000, [] { return g_connected; });
    for (int i = 0; i < kReplies; ++i) {
        QMetaObject::invokeMethod(engine, [engine, i] { engine->sendSentence(i); });
        runFor(2);
    }
    runFor(500);
    client.stopSpeechRecord();

    std::vector<double> replyToCallback;
    {
        QMutexLocker hold(&g_stamps.lock);
        for (int i = 0; i < kReplies; ++i) {
            if (g_replyReceived[size_t(i)] != Clock::time_point())
                replyToCallback.push_back(usSince(g_stamps.replySent[size_t(i)], g_replyReceived[size_t(i)]));
        }
    }
    printFigures(out, QStringLiteral("engine reply -> callback"), replyToCallback);

    QMetaObject::invokeMethod(&engineHome, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    engineThread.quit();
    engineThread.wait();
    return 0;
}
