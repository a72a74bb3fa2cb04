// The two voice sample recorders of a program that started while no sound
// server was there: the participants page's and the live check-in's.
// Without a microphone neither records: the user is told, no file is made,
// the server hears nothing and the form stays as it was. A sound server that
// comes later is recorded from (through ALSA's bridge to it); while its
// input sends nothing, a recording stopped by the user or at the time limit
// keeps no sample: nothing is offered, saved, uploaded or counted as a
// check-in, and the user is told.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "MicrophonePipe.h"
#include "SoundServerSwitch.h"
#include "Speech/RecordPlayer.h"
#include "UiHelper.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

const QString kNoMicrophone = QStringLiteral("未找到可用的麦克风，无法录音。请连接麦克风后重新录制");
const QString kNothingHeard = QStringLiteral("没有录到声音，录音未保存。请检查麦克风后重新录制");
const QString kParticipant = QStringLiteral("0123456789abcdef0123456789abcdef");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Meeting 42, whose one participant, 赵敏 (id 7), has not signed in.
void scriptMeeting(StandIn &standIn)
{
    const QJsonObject meeting{{"Task_Id", 42},      {"NewId", QString(32, 'f')}, {"TaskName", "周例会"},
                              {"CanHuiRen", "赵敏"}, {"TaskState", 0},           {"VoiceName", ""},
                              {"CanHuiQiandao", ""}};
    standIn.reply("realtimeconf/pagelist",
                  json({{"status", "success"}, {"message", "ok"}, {"total", 1}, {"data", QJsonArray{meeting}}}));
    standIn.reply("realtimeconf/getinfo", json({{"status", "success"}, {"message", "ok"}, {"data", meeting}}));
    const QJsonObject participant{{"CanHuiRen_Id", 7}, {"NewId", kParticipant}, {"TrueName", "赵敏"},
                                  {"RegVoice", ""},    {"TrainState", 1},       {"CreateDate", 1700000000}};
    standIn.reply("canhuiren/getseledlist",
                  json({{"status", "success"}, {"message", "ok"}, {"data", QJsonArray{participant}}}));
}

} // namespace

class TestSamplesNoMic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void participantSample_data() { stopRows(); }
    void participantSample();
    void checkInSample_data() { stopRows(); }
    void checkInSample();

private:
    template <class T> T *w(const char *name) { return m_fx->find<T>(QString::fromLatin1(name)); }
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    RecordPlayer *recorder(const char *name) { return m_fx->window()->findChild<RecordPlayer *>(name); }
    static void stopRows();
    // Shows the sound server with the pipe as its input, which sends nothing.
    QString bringSilentInput();
    // The one box shown since the last check, a warning with this text.
    void expectWarning(const QString &text);
    // Records with the recorder's button from the input that sends nothing,
    // stopped by the button or at the time limit: the recording runs, and
    // its stop says nothing was heard.
    void recordNothing(const char *buttonName, const char *remainName, RecordPlayer *sampler, bool atTheLimit);
    QStringList sampleFiles() const { return QDir(QStringLiteral("data/canhuiren")).entryList(QDir::Files); }
    // What the stand-in has heard of a sample: uploads, registrations, saves.
    QStringList sampleRequests();

    MainWndFixture *m_fx = nullptr;
    MicrophonePipe *m_mic = nullptr;
};

void TestSamplesNoMic::init()
{
    SoundServerSwitch::hide();
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    scriptMeeting(m_fx->standIn());
    QVERIFY(m_fx->openWindow());
}

void TestSamplesNoMic::cleanup()
{
    delete m_mic;
    m_mic = nullptr;
    delete m_fx;
    m_fx = nullptr;
}

void TestSamplesNoMic::stopRows()
{
    QTest::addColumn<bool>("atTheLimit");
    QTest::newRow("stopped by the user") << false;
    QTest::newRow("at the time limit") << true;
}

QString TestSamplesNoMic::bringSilentInput()
{
    SoundServerSwitch::show();
    m_mic = new MicrophonePipe;
    return m_mic->open();
}

void TestSamplesNoMic::expectWarning(const QString &text)
{
    QCOMPARE(m_fx->boxes().texts(), QStringList(text));
    QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxWarn));
    m_fx->boxes().clear();
}

void TestSamplesNoMic::recordNothing(const char *buttonName, const char *remainName, RecordPlayer *sampler,
                                     bool atTheLimit)
{
    QPushButton *button = w<QPushButton>(buttonName);
    sampler->setRecordMaxTime(atTheLimit ? 800 : 30000);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(m_fx->boxes().shown().isEmpty(), qPrintable(m_fx->boxes().texts().join('|')));
    QVERIFY(sampler->isRecording());
    QVERIFY(button->styleSheet().contains("stop_normal.png"));
    QTRY_VERIFY(!w<QLabel>(remainName)->text().isEmpty());
    if (!atTheLimit)
        QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_fx->boxes().shown().isEmpty(), 10000);
    expectWarning(kNothingHeard);
}

QStringList TestSamplesNoMic::sampleRequests()
{
    QStringList heard;
    if (!m_fx->requests("uploadvoice").isEmpty())
        heard << "uploadvoice";
    for (const QString &action : {"uploadtranstask", "uploadqiandao", "SaveRecord"}) {
        if (!m_fx->requests("canhuiren", action).isEmpty())
            heard << action;
    }
    return heard;
}

void TestSamplesNoMic::participantSample()
{
    QFETCH(bool, atTheLimit);
    click("btnTabSystemSet");
    click("btnCanHuiRenCreate");
    w<QLineEdit>("txtCanHuiRenTrueName")->setText(QStringLiteral("王小明"));
    QPushButton *button = w<QPushButton>("btnCanHuiRenRegVoiceRecorder");
    QLabel *remain = w<QLabel>("labCanHuiRenRegVoiceRecordRemain");
    RecordPlayer *sampler = recorder("canHuiRenRecordPlayer");
    const auto formAsItWas = [&] {
        QVERIFY(!sampler->isRecording());
        // The record pictures: the style sheet's before any recording.
        QVERIFY(!button->styleSheet().contains("stop_normal.png"));
        QCOMPARE(remain->text(), QString());
        QCOMPARE(w<QStackedWidget>("stackedCanHuiRenRegVoice")->currentIndex(), 0);
        QCOMPARE(w<QLineEdit>("txtCanHuiRenVoiceName")->text(), QString());
        QCOMPARE(w<QLineEdit>("txtCanHuiRenTrueName")->text(), QStringLiteral("王小明"));
        QCOMPARE(sampleFiles(), QStringList());
    };

    // No microphone: nothing starts.
    click("btnCanHuiRenRegVoiceRecorder");
    expectWarning(kNoMicrophone);
    formAsItWas();

    // An input that sends nothing records, and keeps nothing.
    const QString noMic = bringSilentInput();
    if (!noMic.isEmpty())
        QSKIP(qPrintable(noMic));
    recordNothing("btnCanHuiRenRegVoiceRecorder", "labCanHuiRenRegVoiceRecordRemain", sampler, atTheLimit);
    formAsItWas();

    // Nothing to save.
    click("btnCreateCanHuiRenSave");
    expectWarning(QStringLiteral("请先录制一段音频"));
    QCOMPARE(sampleRequests(), QStringList());
}

void TestSamplesNoMic::checkInSample()
{
    QFETCH(bool, atTheLimit);
    QVERIFY(m_fx->startListedMeeting());
    QListWidget *cards = w<QListWidget>("listRealTimeConfCanHuiRenList");
    QTRY_COMPARE(cards->count(), 1);
    QPushButton *checkIn = cards->itemWidget(cards->item(0))->findChild<QPushButton *>("checkedItemBtn");
    QCOMPARE(checkIn->text(), QStringLiteral("签到"));
    QTest::mouseClick(checkIn, Qt::LeftButton);
    QWidget *panel = w<QWidget>("ververRtcCanHuiRenCheckedWidget");
    QVERIFY(panel->isVisible());
    QPushButton *button = w<QPushButton>("btnRtcCanHuiRenCheckedRecorder");
    QLabel *remain = w<QLabel>("labRtcCanHuiRenRecordRemain");
    RecordPlayer *sampler = recorder("rtcCanHuiRenRecorder");
    const auto panelAsItWas = [&] {
        QVERIFY(!sampler->isRecording());
        QVERIFY(panel->isVisible());
        QVERIFY(!cards->isVisible());
        QVERIFY(button->styleSheet().contains("record_normal.png"));
        QCOMPARE(remain->text(), QString());
        QCOMPARE(sampleFiles(), QStringList());
    };

    // No microphone: nothing starts.
    click("btnRtcCanHuiRenCheckedRecorder");
    expectWarning(kNoMicrophone);
    panelAsItWas();

    // An input that sends nothing records, and nothing goes up.
    const QString noMic = bringSilentInput();
    if (!noMic.isEmpty())
        QSKIP(qPrintable(noMic));
    recordNothing("btnRtcCanHuiRenCheckedRecorder", "labRtcCanHuiRenRecordRemain", sampler, atTheLimit);
    panelAsItWas();
    QCOMPARE(sampleRequests(), QStringList());
    QCOMPARE(checkIn->text(), QStringLiteral("签到"));
}

int main(int argc, char **argv)
{
    // No sound server where the program looks when it starts.
    SoundServerSwitch::hideAtStart();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestSamplesNoMic test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_samples_nomic.moc"
