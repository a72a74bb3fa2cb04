// The recognition client against the stand-in engine, without capture: the
// start and stop messages, the engine's replies and the settings.
#include "Speech/RecordSpeech.h"
#include "TestWorkDir.h"
#include "tst_speech_support.h"

#include <QSettings>
#include <QtTest>

namespace {

// The exact StartTranscription text the client must send, compared as a whole string, so key order
// and spacing count. The placeholders are %1 app key, %2 message id, %3 task id and %4 the vocab
// fragment. When there are no common words the fragment is empty and the payload closes right
// after sample_rate.
const char kStartTemplate[] =
    R"({"header":{"appkey":"%1","message_id":"%2","name":"StartTranscription","namespace":"SpeechTranscriber",)"
    R"("task_id":"%3"},"payload":{"disfluency":true,"enable_intermediate_result":true,)"
    R"("enable_inverse_text_normalization":true,"enable_punctuation_prediction":true,)"
    R"("enable_semantic_sentence_detection":true,"format":"pcm","max_sentence_silence":400,"sample_rate":16000%4}})";
// The stop text carries the same app key and both ids as the start message of the same connection,
// as stopMessage checks.
const char kStopTemplate[] =
    R"({"header":{"appkey":"%1","message_id":"%2","name":"StopTranscription","namespace":"SpeechTranscriber",)"
    R"("task_id":"%3"}})";

// Turns row text into the array the client's setters take; text that is not a JSON array gives an
// empty array.
QJsonArray jsonArray(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

class TestSpeechEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startMessage_data();
    void startMessage();
    void settings_data();
    void settings();
    void replies_data();
    void replies();
    void stopMessage();
    void lastSentenceAfterStop_data();
    void lastSentenceAfterStop();
    void stopWhileNotConnected();
    void captureCallsWithoutCapture();

private:
    void makeClient();
    void connectClient();

    // The settings test writes appconfig.ini here, and a client made afterwards reports the token
    // written there.
    TestWorkDir m_dir;
    EngineHarness m_engine;
    // Owned here, and deleted either by makeClient or by release, which also sets it back to null.
    RecordSpeech *m_client = nullptr;
};

void TestSpeechEngine::initTestCase()
{
    QVERIFY(m_engine.isReady());
}

void TestSpeechEngine::makeClient()
{
    // Deleting first lets the settings test replace the client that init made; on a null pointer
    // the delete does nothing.
    delete m_client;
    m_client = m_engine.newClient();
}

void TestSpeechEngine::connectClient()
{
    // Returns only after the engine's TranscriptionStarted reply has come back as a "startsp"
    // event. Later steps therefore work on a session that has finished its handshake, and
    // QTRY_COMPARE polls until then or the default timeout.
    m_client->createDataRecvWS();
    QTRY_COMPARE(EngineHarness::events(QStringLiteral("startsp")).size(), 1);
}

void TestSpeechEngine::init()
{
    // Without this, a file left by a settings row would change the token or app key of every later
    // test.
    QFile::remove(m_dir.filePath(QStringLiteral("appconfig.ini")));
    makeClient();
}

void TestSpeechEngine::cleanup()
{
    // Fails when a connection the client opened was still open after 5 s. Since cleanup also runs
    // after a failed test, the next test starts with no frames and no events.
    QVERIFY(m_engine.release(m_client));
}

void TestSpeechEngine::startMessage_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QString>("vocab");

    // An empty array leaves the vocab fragment empty.
    QTest::newRow("no common words") << QByteArray("[]") << QString();
    // A later entry overwrites an earlier one for the same word, so weights 1 then 3 end as 3.
    QTest::newRow("repeated word keeps its last weight")
        << QByteArray(R"([{"VobWord":"会议","WordWeights":1},{"VobWord":"会议","WordWeights":3}])")
        << QStringLiteral(R"(,"vocab":{"word_weights":{"会议":3}})");
    // Keys come out sorted by code point: "Zoom" before "apple" before the CJK word. A weight
    // given as text such as "2" counts like the number 2, and unknown fields such as Other are
    // dropped.
    QTest::newRow("keys in ascending order, weights as text")
        << QByteArray(R"([{"VobWord":"转写","WordWeights":"2"},{"VobWord":"apple","WordWeights":4},)"
                      R"({"VobWord":"Zoom","WordWeights":"1","Other":9}])")
        << QStringLiteral(R"(,"vocab":{"word_weights":{"Zoom":1,"apple":4,"转写":2}})");
    // Only whole values are kept: "-3" gives -3. "2.5", 2.5, "x", true, " 4" with its leading
    // space, and a missing weight all give 0.
    QTest::newRow("weights that are not whole numbers")
        << QByteArray(R"([{"VobWord":"a","WordWeights":"2.5"},{"VobWord":"b","WordWeights":2.5},)"
                      R"({"VobWord":"c","WordWeights":"x"},{"VobWord":"d","WordWeights":true},)"
                      R"({"VobWord":"e","WordWeights":"-3"},{"VobWord":"f","WordWeights":" 4"},{"VobWord":"g"}])")
        << QStringLiteral(R"(,"vocab":{"word_weights":{"a":0,"b":0,"c":0,"d":0,"e":-3,"f":0,"g":0}})");
}

void TestSpeechEngine::startMessage()
{
    QFETCH(QByteArray, words);
    QFETCH(QString, vocab);
    // Common words must be set before connecting, because they go into the start message.
    m_client->setCommonWordArray(jsonArray(words));
    connectClient();

    const QList<EngineFrame> opens = m_engine.frames(QStringLiteral("open"));
    QCOMPARE(opens.size(), 1);
    // The open frame records the requested path and query, so this shows the token is sent as a
    // query parameter.
    QCOMPARE(opens.first().text, QStringLiteral("/ws/v1?token=plomvek"));
    const QList<EngineFrame> texts = m_engine.frames(QStringLiteral("text"));
    QCOMPARE(texts.size(), 1);
    const QJsonObject header = QJsonDocument::fromJson(texts.first().text.toUtf8()).object().value("header").toObject();
    const QString messageId = header.value("message_id").toString();
    const QString taskId = header.value("task_id").toString();
    // The ids are generated for each connection, so they are read back from the sent message. Each
    // must be 32 lowercase hex digits and the two must differ; then they are put into the template
    // for a byte-exact compare.
    const QRegularExpression id(QStringLiteral("^[0-9a-f]{32}$"));
    QVERIFY(id.match(messageId).hasMatch());
    QVERIFY(id.match(taskId).hasMatch());
    QVERIFY(messageId != taskId);
    QCOMPARE(texts.first().text,
             QString::fromUtf8(kStartTemplate).arg(QStringLiteral("plomvek"), messageId, taskId, vocab));
}

void TestSpeechEngine::settings_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("token and key from the settings") << "plomvek" << "key-2" << true;
    // An empty app key means the key is not written to the file at all.
    QTest::newRow("wrong token is refused") << "nope" << QString() << false;
}

void TestSpeechEngine::settings()
{
    QFETCH(QString, token);
    QFETCH(QString, appKey);
    QFETCH(bool, accepted);
    {
        QSettings ini(m_dir.filePath(QStringLiteral("appconfig.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("config/asr_token"), token);
        if (!appKey.isEmpty())
            ini.setValue(QStringLiteral("config/asr_appkey"), appKey);
    }
    // The client from init was made with no settings file, so a second client is needed to pick
    // the file up.
    makeClient();
    QCOMPARE(m_client->getToken(), token);
    if (!accepted) {
        m_client->createDataRecvWS();
        QTRY_COMPARE(m_engine.frames(QStringLiteral("refused")).size(), 1);
        QTest::qWait(200);
        QVERIFY(m_engine.frames(QStringLiteral("open")).isEmpty());
        QVERIFY(EngineHarness::events().isEmpty());
        return;
    }
    connectClient();
    QCOMPARE(m_engine.frames(QStringLiteral("open")).first().text, QStringLiteral("/ws/v1?token=") + token);
    // Comparing QJsonValue also checks that appkey is a string and not missing.
    QCOMPARE(m_engine.lastText(QStringLiteral("StartTranscription")).value("header").toObject().value("appkey"),
             QJsonValue(appKey));
}

void TestSpeechEngine::replies_data()
{
    QTest::addColumn<QByteArray>("replaceWords");
    QTest::addColumn<QString>("message");
    // The row columns are: backType (an empty one means no event), state (1 interim, 2 sentence
    // end, 0 otherwise), and the times in ms.
    QTest::addColumn<QString>("backType"); // empty: no event
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("content");
    QTest::addColumn<qint64>("startTime");
    QTest::addColumn<qint64>("endTime");

    const QByteArray none("[]");
    const QString ok = QStringLiteral(R"({"header":{"name":"%1","namespace":"SpeechTranscriber","status":20000000},)"
                                      R"("payload":%2})");
    QTest::newRow("interim") << none << ok.arg("TranscriptionResultChanged", R"({"result":"你好"})") << "speech" << 0
                             << 1 << "你好" << qint64(0) << qint64(0);
    QTest::newRow("sentence end") << none
                                  << ok.arg("SentenceEnd", R"({"result":"好的","begin_time":1200,"time":3400})")
                                  << "speech" << 0 << 2 << "好的" << qint64(1200) << qint64(3400);
    // Without begin_time the start is 0, and a time of 1.5 is not whole, so the end is 0 as well.
    QTest::newRow("sentence end without times") << none << ok.arg("SentenceEnd", R"({"result":"x","time":1.5})")
                                                << "speech" << 0 << 2 << "x" << qint64(0) << qint64(0);
    // A result that is not a string leaves content empty but still reports the event; the whole
    // time 5 becomes endTime.
    QTest::newRow("result is a number") << none << ok.arg("SentenceEnd", R"({"result":12,"time":5})") << "speech"
                                        << 0 << 2 << "" << qint64(0) << qint64(5);
    QTest::newRow("result is an object") << none << ok.arg("TranscriptionResultChanged", R"({"result":{"a":1}})")
                                         << "speech" << 0 << 1 << "" << qint64(0) << qint64(0);
    // A SentenceEnd with no result gives no event at all.
    QTest::newRow("no result") << none << ok.arg("SentenceEnd", R"({"time":5})") << "" << 0 << 0 << "" << qint64(0)
                               << qint64(0);
    // Replacements apply one after another to the whole text: "XYx" becomes "YYx", then "ZZx". The
    // entry with an empty VoiceWord leaves the text unchanged, and the lowercase x is not
    // replaced.
    QTest::newRow("replacements in order") << QByteArray(R"([{"VoiceWord":"X","ReplaceWord":"Y"},)"
                                                         R"({"VoiceWord":"Y","ReplaceWord":"Z"},)"
                                                         R"({"VoiceWord":"","ReplaceWord":"!"}])")
                                           << ok.arg("TranscriptionResultChanged", R"({"result":"XYx"})") << "speech"
                                           << 0 << 1 << "ZZx" << qint64(0) << qint64(0);
    // TranscriptionStarted is the message that produces the "startsp" event connectClient waits
    // for.
    QTest::newRow("started") << none << ok.arg("TranscriptionStarted", "{}") << "startsp" << 0 << 0
                             << "Shakehand success!" << qint64(0) << qint64(0);
    QTest::newRow("completed") << none << ok.arg("TranscriptionCompleted", "{}") << "" << 0 << 0 << "" << qint64(0)
                               << qint64(0);
    // Text that fails to parse is the only row that reports an error, as a "debug" event with code
    // 1011.
    QTest::newRow("not json") << none << "{\"header\":" << "debug" << 1011 << 0 << "JSON parsing error!" << qint64(0)
                              << qint64(0);
    QTest::newRow("array") << none << "[1,2]" << "" << 0 << 0 << "" << qint64(0) << qint64(0);
    QTest::newRow("no header") << none << R"({"payload":{"result":"a"}})" << "" << 0 << 0 << "" << qint64(0)
                               << qint64(0);
    // The status must be the number 20000000. The same digits as text, another namespace or a
    // failure status are all dropped without an event.
    QTest::newRow("status as text") << none
                                    << R"({"header":{"name":"SentenceEnd","namespace":"SpeechTranscriber",)"
                                       R"("status":"20000000"},"payload":{"result":"a"}})"
                                    << "" << 0 << 0 << "" << qint64(0) << qint64(0);
    QTest::newRow("other namespace") << none
                                     << R"({"header":{"name":"SentenceEnd","namespace":"Other","status":20000000},)"
                                        R"("payload":{"result":"a"}})"
                                     << "" << 0 << 0 << "" << qint64(0) << qint64(0);
    QTest::newRow("failure status") << none
                                    << R"({"header":{"name":"TaskFailed","namespace":"SpeechTranscriber",)"
                                       R"("status":40000001},"payload":{"result":"a"}})"
                                    << "" << 0 << 0 << "" << qint64(0) << qint64(0);
    // Not capturing: the reconnect status changes nothing.
    QTest::newRow("reconnect status while idle")
        << none << R"({"header":{"name":"TaskFailed","namespace":"SpeechTranscriber","status":40000004}})" << "" << 0
        << 0 << "" << qint64(0) << qint64(0);
}

void TestSpeechEngine::replies()
{
    QFETCH(QByteArray, replaceWords);
    QFETCH(QString, message);
    QFETCH(QString, backType);
    QFETCH(int, errorCode);
    QFETCH(int, state);
    QFETCH(QString, content);
    QFETCH(qint64, startTime);
    QFETCH(qint64, endTime);

    // The replacements are set after connecting and still apply to replies. The clear drops the
    // handshake's startsp event so it is not counted.
    connectClient();
    EngineHarness::events().clear();
    m_client->setReplaceWordArray(jsonArray(replaceWords));
    // Rows that expect no event give nothing to wait on, so the wait is on the marker. It relies
    // on the engine sending in order and the client handling messages in the order they arrive.
    m_engine.sendText(message);
    // A marker after the message shows when the message has been handled.
    m_engine.sendText(QStringLiteral(R"({"header":{"name":"TranscriptionResultChanged","namespace":"SpeechTranscriber",)"
                                     R"("status":20000000},"payload":{"result":"marker"}})"));
    // The marker contains none of the rows' VoiceWords; otherwise its content would be replaced
    // and would never equal "marker".
    QTRY_VERIFY(!EngineHarness::events().isEmpty() && EngineHarness::events().last().content == "marker");

    QList<SpeechCb> seen = EngineHarness::events();
    // Drops the marker so only events caused by the row's message remain.
    seen.removeLast();
    if (backType.isEmpty()) {
        QCOMPARE(seen.size(), 0);
    } else {
        QCOMPARE(seen.size(), 1);
        const SpeechCb &cb = seen.first();
        QCOMPARE(cb.backType, backType);
        QCOMPARE(cb.errorCode, errorCode);
        QCOMPARE(int(cb.asrState), state);
        QCOMPARE(cb.content, content);
        QCOMPARE(cb.startTime, startTime);
        QCOMPARE(cb.endTime, endTime);
        // Reply events carry no audio bytes.
        QVERIFY(cb.data.isEmpty());
    }
    // No message, whether malformed or a failure, makes the client reconnect.
    QCOMPARE(m_engine.frames(QStringLiteral("open")).size(), 1);
}

void TestSpeechEngine::stopMessage()
{
    connectClient();
    // The start ids are read before stopping so the stop text can be built from them.
    const QJsonObject start = m_engine.lastText(QStringLiteral("StartTranscription")).value("header").toObject();
    QVERIFY(m_client->stopSpeechRecord());
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);

    const QList<EngineFrame> frames = m_engine.frames();
    // Exactly four frames, with no binary ones, because nothing is captured and no audio is sent.
    QCOMPARE(frames.size(), 4); // open, start, stop, close
    QCOMPARE(frames.at(2).type, QStringLiteral("text"));
    QCOMPARE(frames.at(2).text, QString::fromUtf8(kStopTemplate)
                                    .arg(QStringLiteral("plomvek"), start.value("message_id").toString(),
                                         start.value("task_id").toString()));
    // The client closes with the normal close code 1000.
    QCOMPARE(frames.at(3).code, 1000);
}

void TestSpeechEngine::lastSentenceAfterStop_data()
{
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("stopWaitMs");

    // A wait far beyond the test's patience: only the completion can end it.
    QTest::newRow("engine completes") << true << 600000;
    // Here only the 800 ms limit can end the wait; the sentence sent at 200 ms still arrives
    // before it.
    QTest::newRow("engine never completes") << false << 800;
}

// The engine answers the stop a little later with the meeting's last
// sentence; the client keeps reading until the completion or its limit.
void TestSpeechEngine::lastSentenceAfterStop()
{
    QFETCH(bool, complete);
    QFETCH(int, stopWaitMs);
    // The timings are static on RecordSpeech, and release restores them with an empty set, so this
    // row's values do not reach later tests.
    RecordSpeech::setEngineTimings({stopWaitMs, 500, 5});
    m_engine.send({{"action", "onstop"},
                   {"delay_ms", 200},
                   {"sentence", "最后一句：散会"},
                   {"begin_time", 61000},
                   {"time", 63500},
                   {"complete", complete}});
    // The replacement also applies to the sentence that arrives after the stop; the expected
    // content is that sentence with its last word replaced.
    m_client->setReplaceWordArray(jsonArray(R"([{"VoiceWord":"散会","ReplaceWord":"会议结束"}])"));
    connectClient();
    QVERIFY(m_client->stopSpeechRecord());
    QTRY_COMPARE(m_engine.frames(QStringLiteral("close")).size(), 1);

    const QList<SpeechCb> speech = EngineHarness::events(QStringLiteral("speech"));
    // Exactly one speech event, so the sentence is reported once in both rows.
    QCOMPARE(speech.size(), 1);
    QCOMPARE(speech.first().errorCode, 0);
    QCOMPARE(speech.first().asrState, kAsrSentenceEnd);
    QCOMPARE(speech.first().content, QStringLiteral("最后一句：会议结束"));
    QCOMPARE(speech.first().startTime, qint64(61000));
    QCOMPARE(speech.first().endTime, qint64(63500));
    const QList<EngineFrame> frames = m_engine.frames();
    QCOMPARE(frames.size(), 4); // open, start, stop, close
    QCOMPARE(frames.at(3).type, QStringLiteral("close"));
    // Whether it ends by completion or by the limit, the close still carries code 1000.
    QCOMPARE(frames.at(3).code, 1000);
}

void TestSpeechEngine::stopWhileNotConnected()
{
    // Stopping a client that never connected still returns true, and within 200 ms it sends
    // nothing and reports nothing.
    QVERIFY(m_client->stopSpeechRecord());
    QTest::qWait(200);
    QVERIFY(m_engine.frames().isEmpty());
    QVERIFY(EngineHarness::events().isEmpty());
}

void TestSpeechEngine::captureCallsWithoutCapture()
{
    // Without capture, the state stays idle, pause and resume both return false, and no event is
    // reported.
    QCOMPARE(m_client->getState(), QAudio::IdleState);
    QVERIFY(!m_client->isRecording());
    QVERIFY(!m_client->pauseSpeechRecord());
    QVERIFY(!m_client->resumeSpeechRecord());
    QVERIFY(EngineHarness::events().isEmpty());
}

QTEST_MAIN(TestSpeechEngine)
#include "tst_speech_engine.moc"
