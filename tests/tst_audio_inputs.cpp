// The microphone list as the live page offers it: the sound server's inputs
// under their descriptions with the default first, and a short list that
// still works when no sound server answers.
#include "Speech/SoundInputs.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList labels(const QList<SoundInputs::Input> &inputs)
{
    QStringList texts;
    for (const SoundInputs::Input &input : inputs)
        texts << input.label;
    return texts;
}

// The names Qt's ALSA back end lists beside the real inputs.
const QStringList kAlsaPlugins{"default", "lavrate", "samplerate", "speexrate", "jack", "oss", "pulse", "speex",
                               "upmix", "vdownmix"};

// Points the sound clients of this process at another server while it lives.
class OtherServer
{
public:
    explicit OtherServer(const QByteArray &address)
        : m_wasSet(qEnvironmentVariableIsSet("PULSE_SERVER"))
        , m_previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address);
    }
    ~OtherServer()
    {
        if (m_wasSet)
            qputenv("PULSE_SERVER", m_previous);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    const bool m_wasSet;
    const QByteArray m_previous;
};

} // namespace

class TestAudioInputs : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { pactl({"set-default-source", "vsink.monitor"}); }
    void serverInputsByTheirNamesDefaultFirst_data();
    void serverInputsByTheirNamesDefaultFirst();
    void withoutASoundServerTheDefaultStandsIn_data();
    void withoutASoundServerTheDefaultStandsIn();
};

void TestAudioInputs::serverInputsByTheirNamesDefaultFirst_data()
{
    // The test session's server: a null sink's monitor and a pipe source.
    const QString pipe = QStringLiteral("Unix FIFO source ") + qEnvironmentVariable("MIC_FIFO");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QStringList>("expectedLabels");
    QTest::addColumn<QStringList>("expectedDevices");
    QTest::newRow("monitor is the default")
        << "vsink.monitor" << QStringList{"Monitor of Null Output", pipe} << QStringList{"vsink.monitor", "fifosrc"};
    // A monitor that is not the default goes after the real inputs.
    QTest::newRow("pipe is the default")
        << "fifosrc" << QStringList{pipe, "Monitor of Null Output"} << QStringList{"fifosrc", "vsink.monitor"};
}

void TestAudioInputs::serverInputsByTheirNamesDefaultFirst()
{
    QFETCH(QString, standard);
    QFETCH(QStringList, expectedLabels);
    QFETCH(QStringList, expectedDevices);
    QVERIFY(pactl({"set-default-source", standard}));

    const QList<SoundInputs::Input> inputs = SoundInputs::list();
    QCOMPARE(labels(inputs), expectedLabels);
    QStringList devices;
    for (const SoundInputs::Input &input : inputs)
        devices << input.device.deviceName();
    QCOMPARE(devices, expectedDevices);
}

void TestAudioInputs::withoutASoundServerTheDefaultStandsIn_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("no server at the address") << false;
    // A socket that takes the connection and never says a word.
    QTest::newRow("server that never answers") << true;
}

void TestAudioInputs::withoutASoundServerTheDefaultStandsIn()
{
    QFETCH(bool, answers);
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("native"));
    QLocalServer silent;
    if (answers)
        QVERIFY(silent.listen(socket));
    const OtherServer other("unix:" + QFile::encodeName(socket));

    QElapsedTimer clock;
    clock.start();
    const QList<SoundInputs::Input> inputs = SoundInputs::list();
    QVERIFY2(clock.elapsed() < SoundInputs::kServerTimeoutMs + 2000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(!inputs.isEmpty());
    QCOMPARE(inputs.first().label, QStringLiteral("系统默认"));
    QCOMPARE(inputs.first().device, QAudioDeviceInfo::defaultInputDevice());
    for (const QString &label : labels(inputs))
        QVERIFY2(!kAlsaPlugins.contains(label), qPrintable(label));
}

QTEST_MAIN(TestAudioInputs)
#include "tst_audio_inputs.moc"
