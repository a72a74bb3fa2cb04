// The participants page through the window: the list and its cards, the
// voiceprint enrolment, the form's checks, the voice sample recorder on the
// sound server's pipe microphone (record, countdown, limit, discard,
// re-record, playback), the sample's upload and registration, and server
// sample names that must never become local files.
#include "CMainWnd.h"
#include "FileBytes.h"
#include "FileModes.h"
#include "MainWndFixture.h"
#include "MicrophonePipe.h"
#include "SoundServer.h"
#include "Speech/RecordPlayer.h"
#include "UiHelper.h"
#include "item/CanHuiRenListItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QtEndian>
#include <QtTest>

namespace {

const QByteArray kOk = R"({"status":"success","message":"ok"})";
const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");

// `ms` milliseconds of a loud tone in the system's format.
QByteArray tone(int ms)
{
    // 16 samples per millisecond of 16-bit mono gives 32 bytes per millisecond, the figure
    // record() checks: 1500 ms makes 24000 samples and 48000 bytes.
    const int count = ms * 16;
    // Left uninitialised because the loop writes every byte.
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(qint16(i % 32 < 16 ? 12000 : -12000), pcm.data() + 2 * i);
    return pcm;
}

// A pagelist reply holding one participant, id 5 with kNewId and TrainState 1, whose RegVoice is
// the name under test. serverSampleNames expects the form to show the registered state for it.
QByteArray oneParticipant(const QString &regVoice)
{
    const QJsonObject participant{{"CanHuiRen_Id", 5}, {"NewId", kNewId},    {"TrueName", "赵敏"},
                                  {"TrainState", 1},   {"CreateDate", 0},     {"RegVoice", regVoice},
                                  {"TrainFailed", ""}};
    return QJsonDocument(QJsonObject{{"status", "success"},
                                     {"message", "ok"},
                                     {"total", 1},
                                     {"data", QJsonArray{participant}}})
        .toJson(QJsonDocument::Compact);
}

// A getinfo reply whose data is the sole entry of oneParticipant's list, so the list card and the
// edit form describe the same participant.
QByteArray infoOf(const QString &regVoice)
{
    return QJsonDocument(QJsonObject{{"status", "success"},
                                     {"message", "ok"},
                                     {"data", QJsonDocument::fromJson(oneParticipant(regVoice))
                                                  .object()
                                                  .value("data")
                                                  .toArray()
                                                  .first()}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Each test gets a fresh MainWndFixture with an open window from init(), deleted again in
// cleanup(). The pipe microphone is opened once for the whole run.
class TestMainWndCanHuiRen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cardsAndEnrolment();
    void nameAndSampleChecks_data();
    void nameAndSampleChecks();
    void serverSampleNames_data();
    void serverSampleNames();
    void recordsCountsDownDiscardsAndReRecords();
    void recordedSampleIsUploadedAndRegistered();

private:
    // Looks a widget up by object name through the fixture.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void openPage();
    CanHuiRenListItem *card(int row);
    CanHuiRenListItem *cardNamed(const QString &name);
    RecordPlayer *recorder()
    {
        return m_fx->window()->findChild<RecordPlayer *>(QStringLiteral("canHuiRenRecordPlayer"));
    }
    QString sampleText() { return w<QLineEdit>("txtCanHuiRenVoiceName")->text(); }
    // 0 while the form holds no sample and shows the recorder; 1 once a sample is held and its
    // player is shown.
    int sampleArea() { return w<QStackedWidget>("stackedCanHuiRenRegVoice")->currentIndex(); }
    // Starts a recording with the recorder button and feeds it `ms` of tone.
    void record(int ms);

    // The usual umask: what is not made owner-only is readable by all.
    const Umask m_umask{022};
    // Set up once in initTestCase. m_noMic holds the reason it cannot be used, and is empty when
    // it is ready; the recording tests skip on a non-empty reason.
    MicrophonePipe m_mic;
    QString m_noMic;
    MainWndFixture *m_fx = nullptr;
};

void TestMainWndCanHuiRen::initTestCase()
{
    UiHelper::SetChinese();
    m_noMic = m_mic.open();
}

void TestMainWndCanHuiRen::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndCanHuiRen::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

void TestMainWndCanHuiRen::openPage()
{
    // The participants page is reached through the system-settings tab button. Both the window's
    // tab and the container's page must land on MainCanHuiRen.
    click("btnTabSystemSet");
    QCOMPARE(m_fx->window()->currentTab(), int(MainCanHuiRen));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainCanHuiRen));
}

CanHuiRenListItem *TestMainWndCanHuiRen::card(int row)
{
    QListWidget *list = w<QListWidget>("listWidgetCanHuiRen");
    // Null if the row's widget is not a participant card.
    return qobject_cast<CanHuiRenListItem *>(list->itemWidget(list->item(row)));
}

CanHuiRenListItem *TestMainWndCanHuiRen::cardNamed(const QString &name)
{
    // A linear scan by the shown name. It returns nullptr when no card matches, which lets
    // QTRY_VERIFY wait for a card to appear.
    for (int row = 0; row < w<QListWidget>("listWidgetCanHuiRen")->count(); ++row) {
        if (card(row)->findChild<QLabel *>("labTrueName")->text() == name)
            return card(row);
    }
    return nullptr;
}

void TestMainWndCanHuiRen::record(int ms)
{
    click("btnCanHuiRenRegVoiceRecorder");
    // Waits for the active state before feeding the pipe, so the tone is not written before
    // capture starts.
    QTRY_COMPARE(recorder()->getRecordState(), QAudio::ActiveState);
    QVERIFY(w<QPushButton>("btnCanHuiRenRegVoiceRecorder")->styleSheet().contains("stop_normal.png"));
    // write reports the bytes taken: 500 ms is 16000 bytes.
    QCOMPARE(m_mic.write(tone(ms)), qint64(ms * 32));
}

void TestMainWndCanHuiRen::cardsAndEnrolment()
{
    m_fx->standIn().control("seed-demo");
    m_fx->standIn().control("enroll-delay", R"({"ms":400})");
    openPage();
    const RecordedRequest list = m_fx->requests("canhuiren", "pagelist").last();
    // The list request's fields, in the order sent.
    QCOMPARE(list.fieldNames(), QStringList({"action", "user", "page", "size", "key"}));
    QCOMPARE(w<QListWidget>("listWidgetCanHuiRen")->count(), 5);

    struct Shown
    {
        const char *name, *state, *colour, *failure;
        bool enrolButton;
    };
    const QList<Shown> expected{{"张伟", "注册成功", "#0000ff", "", false},
                                {"王强", "等待训练", "#faa700", "", true},
                                {"刘洋", "注册失败", "#ff0000", "音频质量不足，请重新录制", true}};
    for (const Shown &e : expected) {
        CanHuiRenListItem *c = cardNamed(QString::fromUtf8(e.name));
        QVERIFY2(c, e.name);
        QCOMPARE(c->findChild<QLabel *>("labTrainState")->text(), QString::fromUtf8(e.state));
        QVERIFY(c->findChild<QLabel *>("labTrainState")->styleSheet().contains(e.colour));
        QCOMPARE(c->findChild<QLabel *>("labTrainFailed")->text(), QString::fromUtf8(e.failure));
        // isHidden looks only at the button's own hide flag. It does not depend on whether the
        // card and its parents are shown yet.
        QCOMPARE(!c->findChild<QPushButton *>("staItemBtn")->isHidden(), e.enrolButton);
    }

    // The enrolment waits on the server and the list follows it.
    const int loads = m_fx->requests("canhuiren", "pagelist").size();
    cardNamed("王强")->findChild<QPushButton *>("staItemBtn")->click();
    // Exactly one enrolment request per click.
    QCOMPARE(m_fx->requests("canhuiren", "getenrollvector").size(), 1);
    const RecordedRequest enrol = m_fx->requests("canhuiren", "getenrollvector").last();
    QCOMPARE(enrol.fieldNames(), QStringList({"action", "serial", "taskid"}));
    // Success shows no box, and the list is reloaded once right away.
    QVERIFY(m_fx->boxes().shown().isEmpty());
    QCOMPARE(m_fx->requests("canhuiren", "pagelist").size(), loads + 1);
    // The comma operator makes each poll click refresh and then read the state. The 10 s timeout
    // covers the 400 ms enrolment delay.
    QTRY_VERIFY_WITH_TIMEOUT((click("btnCanHuiRenPageRefresh"),
                              cardNamed("王强")->findChild<QLabel *>("labTrainState")->text() == "注册成功"),
                             10000);

    // A refusal is shown, and the list is reloaded all the same.
    m_fx->standIn().reply("canhuiren/getenrollvector", R"({"status":"fail","message":"声纹服务忙"})", 1);
    const int before = m_fx->requests("canhuiren", "pagelist").size();
    cardNamed("刘洋")->findChild<QPushButton *>("staItemBtn")->click();
    // The server's message is shown as it came.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"声纹服务忙"}));
    QCOMPARE(m_fx->requests("canhuiren", "pagelist").size(), before + 1);
    // The loading overlay must be gone even on the refusal path.
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());
}

void TestMainWndCanHuiRen::nameAndSampleChecks_data()
{
    // The name typed, the one warning expected, and the object name of the widget that must hold
    // focus afterwards. An empty focus name means focus is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focused");
    // Spaces only trim to nothing. " a " trims to one letter. "ab" passes the name checks and is
    // refused only for lacking a sample.
    QTest::newRow("blank") << "   " << "姓名不能为空" << "txtCanHuiRenTrueName";
    QTest::newRow("one letter") << " a " << "姓名不能少于二个字符" << "txtCanHuiRenTrueName";
    QTest::newRow("no sample") << "ab" << "请先录制一段音频" << "";
}

void TestMainWndCanHuiRen::nameAndSampleChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(QString, focused);
    openPage();
    click("btnCanHuiRenCreate");
    // A new form: its title, id 0, a generated 32-hex NewId and no sample yet.
    QCOMPARE(w<QLabel>("labCreateCanHuiRenTitle")->text(), QStringLiteral("新建参会人"));
    QCOMPARE(w<QLineEdit>("txtCanHuiRen_Id")->text(), QStringLiteral("0"));
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(w<QLineEdit>("txtCanHuiRenNewId")->text()).hasMatch());
    QCOMPARE(sampleArea(), 0);
    w<QLineEdit>("txtCanHuiRenTrueName")->setText(name);
    click("btnCreateCanHuiRenSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({warning}));
    if (!focused.isEmpty())
        QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>(focused));
    // A refused save uploads nothing, saves nothing and leaves the form (page 1) open.
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    QVERIFY(m_fx->requests("canhuiren", "SaveRecord").isEmpty());
    QCOMPARE(w<QStackedWidget>("stackedCanHuiRen")->currentIndex(), 1);
}

// What the server names as the registered sample is a local file only when
// it lies in data/canhuiren; anything else is sent back as text and is never
// played, deleted or uploaded.
void TestMainWndCanHuiRen::serverSampleNames_data()
{
    QTest::addColumn<QString>("regVoice");
    // regVoice is the server's name for the sample, and playable says whether the form may treat
    // it as its own file.
    QTest::addColumn<QString>("existing"); // a file under the working folder that the name may reach
    QTest::addColumn<bool>("playable");
    // A name under canhuiren/ resolves to data/canhuiren/ in the working folder.
    QTest::newRow("own sample") << "canhuiren/" + kNewId + ".wav" << "data/canhuiren/" + kNewId + ".wav" << true;
    QTest::newRow("stored login") << "data/config.ini" << "data/config.ini" << false;
    QTest::newRow("climbing out") << "../x.wav" << "x.wav" << false;
    QTest::newRow("climbing in and out") << "canhuiren/../config.ini" << "data/config.ini" << false;
    // A marker, replaced at run time by the absolute path of the existing file, since the working
    // folder is known only then.
    QTest::newRow("absolute") << "ABSOLUTE" << "data/config.ini" << false;
}

void TestMainWndCanHuiRen::serverSampleNames()
{
    QFETCH(QString, regVoice);
    QFETCH(QString, existing);
    QFETCH(bool, playable);
    const QString file = m_fx->workDir().filePath(existing);
    if (regVoice == "ABSOLUTE")
        regVoice = file;
    // Creates the reachable file with marker bytes if it is missing, and keeps its contents to
    // prove later that it was left alone.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!QFile::exists(file))
        QVERIFY(writeFile(file, QByteArray("RIFF-not-to-be-touched")));
    const QByteArray before = readFile(file);

    m_fx->standIn().reply("canhuiren/pagelist", oneParticipant(regVoice));
    m_fx->standIn().reply("canhuiren/getinfo", infoOf(regVoice));
    m_fx->standIn().reply("canhuiren/SaveRecord", kOk);
    openPage();
    // Opens the edit form for the single card.
    card(0)->findChild<QPushButton *>("modItemBtn")->click();
    QCOMPARE(w<QLabel>("labCreateCanHuiRenTitle")->text(), QStringLiteral("修改参会人"));
    QCOMPARE(w<QLineEdit>("txtCanHuiRen_Id")->text(), QStringLiteral("5"));
    QCOMPARE(sampleArea(), 1);
    QCOMPARE(w<QLabel>("labCanHuiRenVoiceState")->text(), QStringLiteral("声纹注册成功"));
    // Play and seek are enabled only when the name is the form's own sample.
    QCOMPARE(w<QPushButton>("btnCanHuiRenRecordPlay")->isEnabled(), playable);
    QCOMPARE(w<QSlider>("horCanhuiRenPlayerSlider")->isEnabled(), playable);

    // Saved untouched: the name and the server's own text, nothing uploaded.
    click("btnCreateCanHuiRenSave");
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    QCOMPARE(m_fx->requests("canhuiren", "SaveRecord").size(), 1);
    const RecordedRequest save = m_fx->requests("canhuiren", "SaveRecord").last();
    // The save request's fields, in the order sent.
    QCOMPARE(save.fieldNames(),
             QStringList({"action", "UserName", "UserId", "CanHuiRen_Id", "NewId", "TrueName", "RegVoice"}));
    QCOMPARE(save.field("CanHuiRen_Id"), QByteArray("5"));
    QCOMPARE(save.field("NewId"), kNewId.toUtf8());
    // RegVoice is sent back byte for byte as the server gave it.
    QCOMPARE(QString::fromUtf8(save.field("RegVoice")), regVoice);
    // After a save the page returns to the list (page 0).
    QCOMPARE(w<QStackedWidget>("stackedCanHuiRen")->currentIndex(), 0);

    // Discarding removes only the form's own sample.
    card(0)->findChild<QPushButton *>("modItemBtn")->click();
    click("btnCanHuiRenRecordCancel");
    // The discard asks first; the box spy's default answer confirms.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"确定取消本次录音，重新录制吗?"}));
    QCOMPARE(sampleArea(), 0);
    QCOMPARE(sampleText(), QString());
    // Only the form's own sample is deleted. Any other file stays, with its bytes unchanged.
    QCOMPARE(QFile::exists(file), !playable);
    if (!playable)
        QCOMPARE(readFile(file), before);
}

void TestMainWndCanHuiRen::recordsCountsDownDiscardsAndReRecords()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    openPage();
    click("btnCanHuiRenCreate");
    // The recording goes to data/canhuiren/<NewId>.wav under the current folder.
    const QString sample = QDir::current().filePath("data/canhuiren/" + w<QLineEdit>("txtCanHuiRenNewId")->text()
                                                    + ".wav");

    // The countdown as the page shows it after each of the recorder's
    // reports, and what it should show for the time left: whole seconds, cut
    // towards zero, never below 0.
    QLabel *remain = w<QLabel>("labCanHuiRenRegVoiceRecordRemain");
    QStringList countdown, expected;
    // The connection is tied to watcher. Being declared after the lists, watcher is destroyed
    // before them, so the lambda never runs on dead locals.
    QObject watcher;
    connect(recorder(), &RecordPlayer::signal_record_wait, &watcher, [&](qint64 remainMs) {
        countdown << remain->text();
        // Time left is cut towards zero and held at 0: 1999 ms shows 1, and -300 ms shows 0.
        expected << QStringLiteral("将于 %1 秒后结束").arg(qMax<qint64>(0, remainMs / 1000));
    });

    // Saving while recording asks to stop first; OK stops, nothing is sent.
    w<QLineEdit>("txtCanHuiRenTrueName")->setText("王小明");
    record(1500);
    QTRY_VERIFY(!countdown.isEmpty());
    // The first report shows twenty-odd seconds, the recorder's usual limit.
    QVERIFY(countdown.first().contains(QRegularExpression("^将于 2\\d 秒后结束$")));
    // Raw PCM lands in a .pcm file first: 1500 ms is 48000 bytes.
    QTRY_COMPARE(QFileInfo(sample + ".pcm").size(), qint64(1500 * 32));
    const QString lastCountdown = remain->text();
    // Saving mid-recording stops the recorder through the box's confirmation.
    click("btnCreateCanHuiRenSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请先停止录音"}));
    QCOMPARE(recorder()->getRecordState(), QAudio::IdleState);
    QCOMPARE(sampleArea(), 1);
    QCOMPARE(QFileInfo(sampleText()).canonicalFilePath(), QFileInfo(sample).canonicalFilePath());
    // The finished WAV is a 44-byte header plus the 48000 bytes fed.
    QCOMPARE(QFileInfo(sample).size(), qint64(44 + 1500 * 32));
    QVERIFY(w<QPushButton>("btnCanHuiRenRegVoiceRecorder")->styleSheet().contains("record_normal.png"));
    // The last countdown stays behind the player.
    QCOMPARE(remain->text(), lastCountdown);
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    // 1.5 s of sample shows as "01".
    QTRY_COMPARE(w<QLabel>("labCanHuiRenPlayerDuration")->text(), QStringLiteral("01"));

    // Playback toggles between play and pause.
    click("btnCanHuiRenRecordPlay");
    QTRY_COMPARE(recorder()->getPlayState(), QMediaPlayer::PlayingState);
    QVERIFY(w<QPushButton>("btnCanHuiRenRecordPlay")->styleSheet().contains("pause_normal.png"));
    click("btnCanHuiRenRecordPlay");
    QCOMPARE(recorder()->getPlayState(), QMediaPlayer::PausedState);
    QVERIFY(w<QPushButton>("btnCanHuiRenRecordPlay")->styleSheet().contains("play_normal.png"));

    // Discard asks; declined, the sample stays; confirmed, it goes.
    m_fx->boxes().queueAnswer(0);
    click("btnCanHuiRenRecordCancel");
    QCOMPARE(sampleArea(), 1);
    QVERIFY(QFile::exists(sample));
    click("btnCanHuiRenRecordCancel");
    QCOMPARE(sampleArea(), 0);
    QCOMPARE(sampleText(), QString());
    QCOMPARE(remain->text(), QString());
    QCOMPARE(recorder()->getPlayState(), QMediaPlayer::StoppedState);
    QVERIFY(!QFile::exists(sample));

    // Re-recorded into the same file up to the limit (shortened here): the
    // recorder stops itself, counts down to 0 and shows the player.
    recorder()->setRecordMaxTime(1000);
    record(500);
    QTRY_COMPARE_WITH_TIMEOUT(sampleArea(), 1, 10000);
    QCOMPARE(countdown.last(), QStringLiteral("将于 0 秒后结束"));
    // Every report shown matched the formula above.
    QCOMPARE(countdown, expected);
    QCOMPARE(QFileInfo(sampleText()).canonicalFilePath(), QFileInfo(sample).canonicalFilePath());
    // At least the 16044 bytes fed plus the header; capture may go on until the limit.
    QVERIFY(QFileInfo(sample).size() >= 44 + 500 * 32);
    QCOMPARE(recorder()->getRecordState(), QAudio::IdleState);
    QVERIFY(w<QPushButton>("btnCanHuiRenRegVoiceRecorder")->styleSheet().contains("record_normal.png"));
}

void TestMainWndCanHuiRen::recordedSampleIsUploadedAndRegistered()
{
    if (!m_noMic.isEmpty())
        QSKIP(qPrintable(m_noMic));
    // The sample must hold exactly what the microphone was fed.
    if (SoundServer::isPipeWire())
        QSKIP("needs exact microphone input: PipeWire's pipe source sends silence while its FIFO is empty");
    openPage();
    click("btnCanHuiRenCreate");
    const QString newId = w<QLineEdit>("txtCanHuiRenNewId")->text();
    // Spaces around the name are trimmed; taskname carries 王小明.
    w<QLineEdit>("txtCanHuiRenTrueName")->setText(" 王小明 ");
    record(3000);
    // 3000 ms is 96000 bytes of PCM before the recorder is stopped.
    QTRY_COMPARE(QFileInfo(QStringLiteral("data/canhuiren/%1.wav.pcm").arg(newId)).size(), qint64(3000 * 32));
    // A second press of the recorder button stops the recording.
    click("btnCanHuiRenRegVoiceRecorder");
    QCOMPARE(sampleArea(), 1);

    // An earlier upload of another page left its model behind.
    m_fx->window()->uploadVoice().setModelName("旧模型");
    m_fx->window()->uploadVoice().setModelNewId("m-old");
    click("btnCreateCanHuiRenSave");
    QVERIFY(m_fx->waitForRequests("canhuiren", "uploadtranstask", 1));
    const RecordedRequest registration = m_fx->requests("canhuiren", "uploadtranstask").first();
    QCOMPARE(registration.fieldNames(), QStringList({"username", "userid", "serial", "newid", "taskname", "modelname",
                                                     "modelnewid", "filename", "action"}));
    QCOMPARE(registration.field("newid"), newId.toUtf8());
    QCOMPARE(QString::fromUtf8(registration.field("taskname")), QStringLiteral("王小明"));
    QCOMPARE(registration.field("modelname"), QByteArray());
    QCOMPARE(registration.field("modelnewid"), QByteArray());
    QCOMPARE(registration.field("filename"), newId.toUtf8() + ".wav");
    // At least one uploadvoice request must mark the file finished for the canhuiren path.
    bool finished = false;
    for (const RecordedRequest &r : m_fx->requests("uploadvoice"))
        finished = finished || (r.field("isUploaded") == "true" && r.field("path") == "canhuiren");
    QVERIFY(finished);

    // The stand-in made the participant; the list shows it, waiting for its voiceprint.
    QTRY_COMPARE(w<QStackedWidget>("stackedCanHuiRen")->currentIndex(), 0);
    // Waits until the reloaded list holds the new participant.
    QTRY_VERIFY(cardNamed("王小明"));
    QCOMPARE(cardNamed("王小明")->findChild<QLabel *>("labTrainState")->text(), QStringLiteral("等待训练"));
    QCOMPARE(sampleText(), QString());
    QVERIFY(!m_fx->window()->loadingLayer()->isVisible());
    QVERIFY(m_fx->boxes().shown().isEmpty());
    // The sample and the upload's copy of it are the user's alone, and so
    // are their folders.
    QCOMPARE(notOwnerOnly(m_fx->workDir().filePath("data")), QString());
}

int main(int argc, char *argv[])
{
    // Clears the session bus address so the application finds none in its environment.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Set before QApplication is constructed, which Qt requires for this attribute.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndCanHuiRen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_canhuiren.moc"
