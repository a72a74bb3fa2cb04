#include "SinkListener.h"
#include "SoundServer.h"
#include "Speech/StreamPlayer.h"
#include "Speech/StreamPlayerThread.h"
#include "TestSink.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

namespace {

const char kOddPieceChild[] = "--odd-piece";
// The odd piece's recording, and where the child splits it: within a sample.
constexpr int kOddPieceMs = 500;
constexpr int kOddSplitByte = 300 * 32 + 1;

// Sample i has a value of its own (modulo a period), so a point shows which
// sample it was taken from.
QByteArray rampSamples(int count)
{
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16(i % 30011 - 15000), bytes.data() + 2 * i);
    return bytes;
}

double rampValue(qint64 i)
{
    return double(i % 30011 - 15000);
}

// The monitor has been heard: it said active since the spy was cleared.
bool heard(const QSignalSpy &states)
{
    return states.contains({QVariant::fromValue(QAudio::ActiveState)});
}

QString statesSeen(const QSignalSpy &states)
{
    QStringList seen;
    for (const QList<QVariant> &report : states)
        seen << QString::number(int(report.first().value<QAudio::State>()));
    return QStringLiteral("states reported: %1").arg(seen.join(QLatin1Char(' ')));
}

// Pushes the recording in pieces of 20 ms, one every 20 ms, as a capture
// hands them over; true once the last is pushed.
bool feedLive(StreamPlayer &player, const QByteArray &recording)
{
    constexpr int kPieceBytes = 20 * 32;
    int next = 0;
    QTimer feed;
    feed.setInterval(20);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        player.pushStream(recording.mid(next, kPieceBytes));
        next += kPieceBytes;
        if (next >= recording.size())
            feed.stop();
    });
    feed.start();
    return QTest::qWaitFor([&] { return !feed.isActive(); }, recording.size() / 32 + 10000);
}

// The child of oddPieceIsPlayedAndLetsTheProgramQuit: the recording pushed
// in two pieces split within a sample, each played out before the next.
int playOddPiece()
{
    const QByteArray recording = SinkListener::tracePcm(kOddPieceMs);
    StreamPlayer player;
    QSignalSpy states(&player, &StreamPlayer::signal_stateChanged);
    if (!player.startPlay())
        return 1;
    for (const QByteArray &piece : {recording.left(kOddSplitByte), recording.mid(kOddSplitByte)}) {
        states.clear();
        player.pushStream(piece);
        if (!QTest::qWaitFor([&] { return heard(states) && player.getState() == QAudio::IdleState; }, 5000)) {
            std::fprintf(stderr, "not played out: %s\n", qPrintable(statesSeen(states)));
            return 1;
        }
    }
    player.stopPlay();
    return 0;
}

} // namespace

class TestAudioStreamPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void waveformIsDecimated_data();
    void waveformIsDecimated();
    void onlyWholeMillisecondChangesAreAnnounced();
    void pushesOutsidePlaybackAreDropped();
    void restartWhileOpenKeepsAudioInOrder();
    void longMeetingsKeepTheirDuration();
    void playsFromAChosenPosition();
    void smallBufferIsNotPlayed();
    void pauseAndResumeFollowTheOutput();
    void playsEveryByteInOrder_data();
    void playsEveryByteInOrder();
    void pauseAsTheOutputRunsDryHolds();
    void endsOnAnySink_data();
    void endsOnAnySink();
    void oddPieceIsPlayedAndLetsTheProgramQuit();
    void threadVariantPlaysUntilStopped();
};

void TestAudioStreamPlayer::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("MIC_FIFO"))
        QSKIP("needs the sound server of scripts/headless-session.sh");
}

void TestAudioStreamPlayer::waveformIsDecimated_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("duration");
    QTest::newRow("half a second") << 8000 << 8000 << 1 << qint64(500);
    QTest::newRow("ten seconds") << 160000 << 16000 << 10 << qint64(10000);
    QTest::newRow("one and a quarter") << 20000 << 16000 << 1 << qint64(1250);
}

void TestAudioStreamPlayer::waveformIsDecimated()
{
    QFETCH(int, samples);
    QFETCH(int, points);
    QFETCH(int, step);
    QFETCH(qint64, duration);
    StreamPlayer player;
    QSignalSpy waves(&player, &StreamPlayer::signal_durationChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(samples));
    QCOMPARE(waves.size(), 1);
    QCOMPARE(waves.first().at(0).toLongLong(), duration);
    const auto wave = waves.first().at(1).value<QVector<double>>();
    QCOMPARE(waves.first().at(2).toInt(), points);
    QCOMPARE(wave.size(), points);
    for (int n = 0; n < points; ++n) {
        if (wave.at(n) != rampValue(qint64(n) * step))
            QFAIL(qPrintable(QStringLiteral("point %1 is not sample %2").arg(n).arg(n * step)));
    }
    QCOMPARE(player.getDuration(), duration);
    player.stopPlay();
}

void TestAudioStreamPlayer::onlyWholeMillisecondChangesAreAnnounced()
{
    StreamPlayer player;
    QSignalSpy waves(&player, &StreamPlayer::signal_durationChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(16)); // 32 bytes: 1 ms
    player.pushStream(rampSamples(8));  // 1.5 ms
    player.pushStream(rampSamples(8));  // 2 ms
    QCOMPARE(waves.size(), 2);
    QCOMPARE(waves.at(0).first().toLongLong(), qint64(1));
    QCOMPARE(waves.at(1).first().toLongLong(), qint64(2));
    player.stopPlay();
}

void TestAudioStreamPlayer::pushesOutsidePlaybackAreDropped()
{
    StreamPlayer player;
    QSignalSpy waves(&player, &StreamPlayer::signal_durationChanged);
    player.pushStream(rampSamples(16000));
    QCOMPARE(player.getDuration(), qint64(0));
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(16000));
    QVERIFY(player.stopPlay());
    player.pushStream(rampSamples(16000));
    QCOMPARE(waves.size(), 1);
    QCOMPARE(player.getDuration(), qint64(0));

    // A new start begins empty, at position 0.
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(32000));
    QCOMPARE(waves.last().first().toLongLong(), qint64(2000));
    QTRY_VERIFY(!positions.isEmpty());
    QVERIFY(positions.first().at(0).toLongLong() < 1000);
    QCOMPARE(positions.first().at(1).toLongLong(), qint64(2000));
    player.stopPlay();
}

void TestAudioStreamPlayer::restartWhileOpenKeepsAudioInOrder()
{
    // The live page's play button starts an idle monitor again during a
    // recording: playback restarts at 0 and later pushes still append.
    StreamPlayer player;
    QSignalSpy waves(&player, &StreamPlayer::signal_durationChanged);
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    const QByteArray audio = rampSamples(12000);
    QVERIFY(player.startPlay());
    player.pushStream(audio.left(16000));
    QTRY_VERIFY(!positions.isEmpty() && positions.last().first().toLongLong() == 500);
    QVERIFY(player.startPlay());
    positions.clear();
    player.pushStream(audio.mid(16000));
    const auto wave = waves.last().at(1).value<QVector<double>>();
    QCOMPARE(waves.last().first().toLongLong(), qint64(750));
    QCOMPARE(wave.size(), 12000);
    for (int n = 0; n < wave.size(); ++n) {
        if (wave.at(n) != rampValue(n))
            QFAIL(qPrintable(QStringLiteral("sample %1 out of order").arg(n)));
    }
    QTRY_VERIFY(!positions.isEmpty());
    QVERIFY(positions.first().first().toLongLong() < 500);
    player.stopPlay();
}

void TestAudioStreamPlayer::longMeetingsKeepTheirDuration()
{
    StreamPlayer player;
    QSignalSpy waves(&player, &StreamPlayer::signal_durationChanged);
    QVERIFY(player.startPlay());
    const QByteArray minute = rampSamples(16000 * 60);
    for (int i = 0; i < 80; ++i)
        player.pushStream(minute);
    QCOMPARE(player.getDuration(), qint64(80 * 60 * 1000));
    QCOMPARE(waves.last().first().toLongLong(), qint64(80 * 60 * 1000));
    QCOMPARE(player.byteToMs(qint64(80) * 60 * 32000), qint64(80 * 60 * 1000));
    QCOMPARE(player.msTobyte(80 * 60 * 1000), qint64(80) * 60 * 32000);
    QCOMPARE(waves.last().at(2).toInt(), 16000);
    player.stopPlay();
}

void TestAudioStreamPlayer::playsFromAChosenPosition()
{
    StreamPlayer player;
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(16000 * 5));
    player.setPlayPosition(2000);
    QTRY_VERIFY(positions.size() >= 2);
    // The first tick plays one period from the byte offset 64000; the next
    // one period more.
    const qint64 first = positions.at(0).at(0).toLongLong();
    const qint64 period = positions.at(1).at(0).toLongLong() - first;
    QVERIFY2(period > 0 && qAbs(first - 2000 - period) <= 1, qPrintable(QString::number(first)));
    QCOMPARE(positions.first().at(1).toLongLong(), qint64(5000));
    // Far beyond the end: pulled back to the end by the next tick.
    player.setPlayPosition(60000);
    positions.clear();
    QTRY_VERIFY(!positions.isEmpty());
    QCOMPARE(positions.first().at(0).toLongLong(), qint64(5000));
    // Before the start: held at the start, never read before the buffer.
    player.setPlayPosition(-5000);
    positions.clear();
    QTRY_VERIFY(!positions.isEmpty());
    QVERIFY(qAbs(positions.first().at(0).toLongLong() - period) <= 1);
    player.stopPlay();
}

void TestAudioStreamPlayer::smallBufferIsNotPlayed()
{
    StreamPlayer player;
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(20));
    QTest::qWait(300);
    QCOMPARE(positions.size(), 0);
    player.stopPlay();
}

void TestAudioStreamPlayer::pauseAndResumeFollowTheOutput()
{
    StreamPlayer player;
    QSignalSpy states(&player, &StreamPlayer::signal_stateChanged);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(16000 * 3));
    QTRY_COMPARE(player.getState(), QAudio::ActiveState);
    QVERIFY(player.pausePlay());
    QCOMPARE(player.getState(), QAudio::SuspendedState);
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QTest::qWait(100);
    QCOMPARE(positions.size(), 0);
    QVERIFY(player.resumePlay());
    QTRY_VERIFY(!positions.isEmpty());
    QVERIFY(player.stopPlay());
    QCOMPARE(player.getState(), QAudio::StoppedState);
    QVERIFY(!states.isEmpty());
    QCOMPARE(states.last().first().value<QAudio::State>(), QAudio::StoppedState);
}

void TestAudioStreamPlayer::playsEveryByteInOrder_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("toMs");
    QTest::newRow("pushed at once") << "at once" << 0 << 2000;
    QTest::newRow("less than the output waits for") << "at once" << 0 << 100;
    QTest::newRow("paused and resumed while it grows") << "paused" << 0 << 2200;
    QTest::newRow("from a chosen place") << "from" << 700 << 2000;
    QTest::newRow("a chosen range") << "range" << 700 << 1300;
}

// What the sink plays is the recording from where the monitor starts to
// where it ends, every sample once and in order, also across a pause (of the
// recording, or of the monitor while the recording goes on); and it has been
// played when the monitor says so.
void TestAudioStreamPlayer::playsEveryByteInOrder()
{
    QFETCH(QString, way);
    QFETCH(int, fromMs);
    QFETCH(int, toMs);
    SinkListener sink;
    const QString noSink = sink.start();
    if (!noSink.isEmpty())
        QSKIP(qPrintable(noSink));
    const QByteArray recording = SinkListener::tracePcm(way == QLatin1String("paused") ? toMs : 2000);
    StreamPlayer player;
    QSignalSpy states(&player, &StreamPlayer::signal_stateChanged);
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QElapsedTimer sinceMark;
    sink.mark();
    sinceMark.start();
    QVERIFY(player.startPlay());
    if (way == QLatin1String("paused")) {
        player.pushStream(recording.left(1200 * 32));
        QTRY_VERIFY(!positions.isEmpty() && positions.last().first().toLongLong() >= 600);
        QVERIFY(player.pausePlay());
        player.pushStream(recording.mid(1200 * 32, 500 * 32));
        QVERIFY(player.resumePlay());
        player.pushStream(recording.mid(1700 * 32));
    } else {
        // Set before the first tick: nothing is handed over from elsewhere.
        player.pushStream(recording.left(toMs * 32));
        if (way == QLatin1String("from"))
            QVERIFY(player.playFrom(fromMs));
        else if (way == QLatin1String("range"))
            QVERIFY(player.playRange(fromMs, toMs));
    }
    // A range heard to its end waits at its start; all else idles.
    const QAudio::State end = way == QLatin1String("range") ? QAudio::SuspendedState : QAudio::IdleState;
    QVERIFY2(QTest::qWaitFor([&] { return heard(states) && player.getState() == end; }, toMs + 5000),
             qPrintable(statesSeen(states)));
    const QByteArray expected = recording.mid(fromMs * 32, (toMs - fromMs) * 32);
    // By then the sink has played it all; the listener may be told of its
    // last milliseconds a moment later.
    const int heardWhenSaid = SinkListener::withoutSilence(sink.heardSinceMark()).size();
    QVERIFY2(heardWhenSaid >= expected.size() - 50 * 32,
             qPrintable(QStringLiteral("played out after %1 ms of %2 ms").arg(heardWhenSaid / 32).arg(expected.size() / 32)));
    const QString parting =
        SinkListener::partingOfHeard(sink.heardAfterMark(int(sinceMark.elapsed()) + 300), expected);
    QVERIFY2(parting.isEmpty(), qPrintable(parting));
    QCOMPARE(positions.last().first().toLongLong(), qint64(way == QLatin1String("range") ? fromMs : toMs));
    player.stopPlay();
}

// A pause that comes as the output runs dry (a chosen range's end pauses it
// just then) stays a pause, and a resume plays what comes next. The sound
// server reports the output empty a moment after it took its last audio,
// and the output takes a report that comes after the pause for its end.
void TestAudioStreamPlayer::pauseAsTheOutputRunsDryHolds()
{
    SinkListener sink;
    const QString noSink = sink.start();
    if (!noSink.isEmpty())
        QSKIP(qPrintable(noSink));
    StreamPlayer player;
    bool pauseWhenDry = false;
    connect(&player, &StreamPlayer::signal_stateChanged, this, [&](QAudio::State state) {
        if (state == QAudio::IdleState && pauseWhenDry) {
            pauseWhenDry = false;
            player.pausePlay();
        }
    });
    const QByteArray piece = SinkListener::tracePcm(250);
    QByteArray played;
    QElapsedTimer sinceMark;
    sink.mark();
    sinceMark.start();
    QVERIFY(player.startPlay());
    // The report comes after the pause in a few rounds of a hundred.
    for (int round = 0; round < 40; ++round) {
        pauseWhenDry = true;
        player.pushStream(piece);
        played += piece;
        QVERIFY2(QTest::qWaitFor([&] { return !pauseWhenDry; }, 5000), qPrintable(QString::number(round)));
        // Long after the report would have come.
        QVERIFY(sink.waitForSilence(100, 5000));
        QCOMPARE(player.getState(), QAudio::SuspendedState);
        QVERIFY(player.resumePlay());
    }
    const QString parting = SinkListener::partingOfHeard(sink.heardAfterMark(int(sinceMark.elapsed()) + 300), played);
    QVERIFY2(parting.isEmpty(), qPrintable(parting));
    player.stopPlay();
}

void TestAudioStreamPlayer::endsOnAnySink_data()
{
    QTest::addColumn<int>("batchMs");
    QTest::addColumn<QString>("way");
    for (const int batchMs : {0, 128, 190}) {
        const QByteArray sink =
            batchMs > 0 ? "a card refilled every " + QByteArray::number(batchMs) + " ms" : QByteArray("nobody listens");
        for (const char *way : {"a short piece", "a long piece", "live pieces that stop", "a range, resumed once"})
            QTest::addRow("%s, %s", sink.constData(), way) << batchMs << QString::fromLatin1(way);
    }
}

// Whatever pace the sink takes audio at, the monitor says idle (or waits at
// a chosen range's start) soon after its last sound, and stays so; a card
// plays every sample once and in order, and a range again after a resume.
// Where nobody listens, the clock tells: not before the audio can have been
// played, and not long after.
void TestAudioStreamPlayer::endsOnAnySink()
{
    QFETCH(int, batchMs);
    QFETCH(QString, way);
    TestSink sink;
    const QString noSink = batchMs > 0 ? sink.startCard(batchMs) : sink.startQuiet();
    if (!noSink.isEmpty())
        QSKIP(qPrintable(noSink));
    const bool live = way.startsWith(QLatin1String("live"));
    const bool range = way.startsWith(QLatin1String("a range"));
    const int recordedMs = way == QLatin1String("a short piece") ? 100 : live ? 3000 : 2000;
    const QByteArray recording = SinkListener::tracePcm(recordedMs);
    const QByteArray played = range ? recording.mid(700 * 32, 300 * 32) : recording;
    const QAudio::State end = range ? QAudio::SuspendedState : QAudio::IdleState;
    const qint64 endPosition = range ? 700 : recordedMs;
    StreamPlayer player;
    QSignalSpy states(&player, &StreamPlayer::signal_stateChanged);
    QSignalSpy positions(&player, &StreamPlayer::signal_positionChanged);
    QByteArray expected;

    for (int round = 0; round < (range ? 2 : 1); ++round) {
        states.clear();
        const qint64 started = TestSink::now();
        if (round > 0) {
            QVERIFY(player.resumePlay());
        } else if (live) {
            QVERIFY(player.startPlay());
            QVERIFY(feedLive(player, recording));
        } else {
            QVERIFY(player.startPlay());
            player.pushStream(recording);
            if (range)
                QVERIFY(player.playRange(700, 1000));
        }
        expected += played;
        const int playedMs = played.size() / 32;
        // At the end with all handed over: a moment's underrun before the
        // last piece is handed over is not the end.
        const auto atEnd = [&] {
            return heard(states) && player.getState() == end && !positions.isEmpty()
                   && positions.last().first().toLongLong() == endPosition;
        };
        QVERIFY2(QTest::qWaitFor(atEnd, playedMs + 5000),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(statesSeen(states))));
        const qint64 ended = TestSink::now();
        QVERIFY2(ended - started >= playedMs - 50, qPrintable(QStringLiteral("ended %1 ms after the start of %2 ms")
                                                                  .arg(ended - started).arg(playedMs)));
        // Stays so: nothing more is played or said.
        const int reports = states.size();
        QTest::qWait(600);
        QCOMPARE(states.size(), reports);
        QCOMPARE(player.getState(), end);
        if (batchMs > 0) {
            QVERIFY2(sink.waitForSound(expected.size() / 2, 5000),
                     qPrintable(SinkListener::partingFrom(SinkListener::withoutSilence(sink.played()), expected)));
            QVERIFY2(ended - sink.lastSoundAt() <= 1000,
                     qPrintable(QStringLiteral("ended %1 ms after the last sound").arg(ended - sink.lastSoundAt())));
        } else {
            QVERIFY2(ended - started <= playedMs + 1500, qPrintable(QStringLiteral("ended %1 ms after the start of %2 ms")
                                                                        .arg(ended - started).arg(playedMs)));
        }
    }
    if (batchMs > 0) {
        const QString parting = SinkListener::partingFrom(SinkListener::withoutSilence(sink.played()), expected);
        QVERIFY2(parting.isEmpty(), qPrintable(parting));
    }
    QCOMPARE(positions.last().first().toLongLong(), endPosition);
    player.stopPlay();
}

// The monitor pushed a piece of odd length, in a program of its own: it
// plays the piece's whole samples and ends, keeps the odd byte until its
// pair comes, and the program quits. Played to a card where the server can
// make one, else heard on the session's sink.
void TestAudioStreamPlayer::oddPieceIsPlayedAndLetsTheProgramQuit()
{
    TestSink card;
    SinkListener sink;
    const bool onCard = !SoundServer::isPipeWire();
    const QString noSink = onCard ? card.startCard(128) : sink.start();
    if (!noSink.isEmpty())
        QSKIP(qPrintable(noSink));
    QElapsedTimer sinceMark;
    sink.mark();
    sinceMark.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    child.start(QCoreApplication::applicationFilePath(), {kOddPieceChild});
    // Waited for with the events running, so that the listener reads the
    // sink as it plays: blocked in waitForFinished, it reads nothing, parec's
    // pipe is full after less than two seconds and the listener falls behind
    // the sink; the child's last sound then comes in after the verdict.
    const bool quit = QTest::qWaitFor([&] { return !finished.isEmpty(); }, 30000);
    if (!quit) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(quit, "the program did not quit");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray recording = SinkListener::tracePcm(kOddPieceMs);
    QString parting;
    if (onCard) {
        QVERIFY(card.waitForSound(recording.size() / 2, 5000));
        parting = SinkListener::partingFrom(SinkListener::withoutSilence(card.played()), recording);
    } else {
        // The child quit once it had played all: the sink played it before
        // then. What the sink played until then is heard once the listener
        // has heard that long, and the cycle it is handed at once (a silence
        // heard at the end proves nothing: the sink plays silence while the
        // server holds the piece's last audio).
        parting = SinkListener::partingOfHeard(
            sink.heardAfterMark(int(sinceMark.elapsed()) + SoundServer::cycleMs() + 300), recording);
    }
    QVERIFY2(parting.isEmpty(), qPrintable(parting));
}

void TestAudioStreamPlayer::threadVariantPlaysUntilStopped()
{
    StreamPlayerThread player;
    QSignalSpy durations(&player, &StreamPlayerThread::signal_durationChanged);
    player.pushStream(rampSamples(1600)); // dropped: not started
    QCOMPARE(durations.size(), 0);
    QVERIFY(player.startPlay());
    player.pushStream(rampSamples(16000));
    QCOMPARE(durations.last().first().toLongLong(), qint64(1000));
    QTRY_VERIFY(player.isRunning());
    for (int i = 0; i < 20; ++i) { // pushes while the thread reads
        player.pushStream(rampSamples(160));
        QTest::qWait(5);
    }
    player.stopPlay();
    QVERIFY(player.wait(5000));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kOddPieceChild) == 0)
        return playOddPiece();
    TestAudioStreamPlayer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audio_streamplayer.moc"
