// The record editor pages driven as a user and the window would: the bridge
// is filled, the page loads into a real web view, the test clicks and types
// in it through DOM events and the editing engine, and checks what reaches
// the bridge's signals.
#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"
#include "WebPageDriver.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

namespace {

const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kTitle = QStringLiteral("周例会");

// Three sentences in time order with a gap before the third, times as
// strings and numbers, and a fourth whose end is missing. Keys arrive in an
// order different from the one a save writes.
const QString kContent = QStringLiteral(
    R"([{"result_id":"a0","content":"第一句","start_time":"4000","end_time":10500,"silence":0},)"
    R"({"content":"第二句<br>换行 &lt;b&gt;","result_id":"a1","start_time":"14010","end_time":"24990","silence":"120"},)"
    R"({"start_time":30000,"end_time":35000,"silence":"0","content":"第三句","result_id":"a2"},)"
    R"({"start_time":40000,"silence":0,"content":"无结尾","result_id":"a3"}])");

// The first three of them: each one holds its own span of time.
const QString kThree = kContent.section(QStringLiteral(",{\"start_time\":40000"), 0, 0) + QStringLiteral("]");

// Helpers every script below may use, beside the driver's.
const char kPrelude[] = R"(
function texts() { return document.querySelectorAll('.sentences .text'); }
function text(i) { return texts()[i]; }
function paragraph(i) { return document.querySelectorAll('.sentences p')[i]; }
function activeIndex() {
  var ps = document.querySelectorAll('.sentences p');
  for (var i = 0; i < ps.length; ++i) if (ps[i].classList.contains('active')) return i;
  return -1;
}
function entries() {
  return Array.prototype.map.call(document.querySelectorAll('.abstruct-item'), function (e) { return e.textContent; }).join('|');
}
)";

} // namespace

class TestWebEditorPage : public QObject
{
    Q_OBJECT

private:
    QWebEngineView *m_view = nullptr;
    PreviewPage m_bridge;
    WebPageDriver *m_page = nullptr;

    // Loads a page for a record and waits for its "loaded".
    bool open(const QString &page, const QString &model, const QString &content, const QString &zhaiyao = QString(),
              const QString &title = kTitle)
    {
        return m_page->open(QUrl(QStringLiteral("qrc:/image/thirdpart/") + page), model, kNewId, title, content,
                            zhaiyao);
    }

    QVariant js(const QString &body) { return m_page->js(body); }
    bool settle(const QString &body = QString()) { return m_page->settle(body); }

    // The record pages leave the live page's sentence signal alone.
    bool settleSignals()
    {
        return m_page->settleSignals(QStringLiteral("appendContented"), [this] {
            emit m_bridge.appendContented(QStringLiteral("probe"), 0, 0, QString(), 1);
        });
    }

    QString savedContent(QString *zhaiyao = nullptr)
    {
        QSignalSpy saves(&m_bridge, &PreviewPage::sign_jssavecontent);
        m_bridge.savePreviewContent();
        if (!saves.wait(10000))
            return QString();
        const QList<QVariant> args = saves.takeFirst();
        if (zhaiyao)
            *zhaiyao = args.at(3).toString();
        return args.at(2).toString();
    }

private slots:
    void initTestCase()
    {
        m_view = WebPageDriver::openView(&m_bridge);
        QVERIFY(m_view);
        m_page = new WebPageDriver(m_view, &m_bridge, QLatin1String(kPrelude));
    }

    void cleanupTestCase()
    {
        delete m_page;
        delete m_view;
    }

    void chooseAndStep_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("model");
        QTest::newRow("real-time meeting") << "RealTimeConfModify.htm" << "realtimeconf";
        QTest::newRow("offline meeting") << "OffLineConfModify.htm" << "offlineconf";
        QTest::newRow("fast transcription") << "VoiceFastModify.htm" << "voicefast";
    }

    // Choosing a sentence reports its whole seconds; previous and next move
    // one sentence and stop at both ends.
    void chooseAndStep()
    {
        QFETCH(QString, page);
        QFETCH(QString, model);
        // The page's own model word stands until the bridge's is read.
        QVERIFY(open(page, QString(), kThree));
        QCOMPARE(js(QStringLiteral("return texts().length")).toInt(), 3);
        QCOMPARE(js(QStringLiteral("return document.body.getAttribute('data-model')")).toString(), model);

        QSignalSpy chosen(&m_bridge, &PreviewPage::sign_jsSetEditIndex);
        QSignalSpy played(&m_bridge, &PreviewPage::sign_jsSetEditPlay);
        QVERIFY(settle(QStringLiteral("click(text(1))")));
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.first(), (QList<QVariant>{model, 1, 14, 24}));
        QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), 1);

        // Next twice (the last plays again), then previous three times.
        const struct {
            bool next;
            int start;
            int active;
        } steps[] = {{true, 30, 2}, {true, 30, 2}, {false, 14, 1}, {false, 4, 0}, {false, 4, 0}};
        for (const auto &step : steps) {
            if (step.next)
                emit m_bridge.playNexted();
            else
                emit m_bridge.playBeforeed();
            QTRY_VERIFY(!played.isEmpty());
            QCOMPARE(played.takeFirst(), (QList<QVariant>{model, step.start}));
            QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), step.active);
        }
    }

    // The highlight follows playback while no sentence is chosen.
    void followPlayback()
    {
        QVERIFY(open(QStringLiteral("OffLineConfModify.htm"), QStringLiteral("offlineconf"), kContent));
        QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), 0);
        const struct {
            int ms;
            int active;
        } steps[] = {
            {15000, 1}, // inside the second
            {27000, 0}, // in the gap before the third
            {34999, 2}, // last millisecond of the third
            {35000, 0}, // its end belongs to no sentence
            {30000, 2},
            {41000, 0}, // inside the one without an end
            {14999, 1},
            {99000, 0}, // after all
        };
        for (const auto &step : steps) {
            emit m_bridge.setPlayCurrented(step.ms);
            QVERIFY(settleSignals());
            QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), step.active);
        }

        // A chosen sentence holds the highlight until the window releases it.
        QVERIFY(settle(QStringLiteral("click(text(2))")));
        emit m_bridge.setPlayCurrented(5000);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), 2);
        emit m_bridge.setWebEdited(false);
        emit m_bridge.setPlayCurrented(5000);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), 0);
    }

    // A save writes every sentence in order, keys in the page's order, times
    // in the type they came in, edits as escaped text with <br>; a saved
    // transcript loads and saves again unchanged.
    void saveKeepsFormat()
    {
        QVERIFY(open(QStringLiteral("VoiceFastModify.htm"), QStringLiteral("voicefast"), kContent));
        QCOMPARE(js(QStringLiteral("return shown(text(1))")).toString(), QStringLiteral("第二句\n换行 <b>"));

        QSignalSpy changes(&m_bridge, &PreviewPage::sign_jsSetEditChange);
        QVERIFY(settle(QStringLiteral("typeInto(text(2), 'a<b> & c\\nd'); text(2).blur();")));
        QVERIFY(!changes.isEmpty());
        QCOMPARE(changes.first(), (QList<QVariant>{QStringLiteral("voicefast"), true}));

        QString zhaiyao;
        const QString saved = savedContent(&zhaiyao);
        const QString expected = QStringLiteral(
            R"([{"start_time":"4000","end_time":10500,"silence":0,"content":"第一句","result_id":"a0"},)"
            R"({"start_time":"14010","end_time":"24990","silence":"120","content":"第二句<br>换行 &lt;b&gt;","result_id":"a1"},)"
            R"({"start_time":30000,"end_time":35000,"silence":"0","content":"a&lt;b&gt; &amp; c<br>d","result_id":"a2"},)"
            R"({"start_time":40000,"silence":0,"content":"无结尾","result_id":"a3"}])");
        QCOMPARE(saved, expected);
        QCOMPARE(zhaiyao, QStringLiteral("[]"));

        QVERIFY(open(QStringLiteral("VoiceFastModify.htm"), QStringLiteral("voicefast"), saved));
        QCOMPARE(js(QStringLiteral("return shown(text(2))")).toString(), QStringLiteral("a<b> & c\nd"));
        QVERIFY(settle(QStringLiteral("text(1).focus(); text(1).blur(); text(2).focus(); text(2).blur();")));
        QCOMPARE(savedContent(), saved);
    }

    void title_data()
    {
        QTest::addColumn<QStringList>("typed"); // each replaces the title; "\n" is Enter
        QTest::addColumn<int>("blurs");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("sent");
        const QString sixty = QString(QStringLiteral("标题")).repeated(30);
        QTest::newRow("cut to 49") << QStringList{sixty} << 1 << sixty.left(49) << 1;
        QTest::newRow("one line") << QStringList{QStringLiteral("上半\n\n下半")} << 1 << QStringLiteral("上半下半") << 1;
        QTest::newRow("restored") << QStringList{QStringLiteral("别的"), kTitle} << 1 << kTitle << 0;
        QTest::newRow("sent on every blur") << QStringList{QStringLiteral("新标题")} << 3 << QStringLiteral("新标题") << 3;
        QTest::newRow("markup is text") << QStringList{QStringLiteral("<b>粗</b>")} << 1 << QStringLiteral("<b>粗</b>") << 1;
    }

    void title()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, blurs);
        QFETCH(QString, shown);
        QFETCH(int, sent);
        QVERIFY(open(QStringLiteral("RealTimeConfModify.htm"), QStringLiteral("realtimeconf"), kContent));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), kTitle);

        QSignalSpy titles(&m_bridge, &PreviewPage::sign_jsSaveEditTitle);
        for (QString t : typed) {
            t.replace(QLatin1Char('\''), QLatin1String("\\'")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            js(QStringLiteral("typeInto(document.querySelector('.title'), '%1')").arg(t));
        }
        QVERIFY(settle(QStringLiteral("var t = document.querySelector('.title'); for (var i = 0; i < %1; ++i) { t.focus(); t.blur(); }")
                           .arg(blurs)));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), shown);
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.title *').length")).toInt(), 0);
        QCOMPARE(titles.size(), sent);
        for (const QList<QVariant> &args : qAsConst(titles))
            QCOMPARE(args, (QList<QVariant>{QStringLiteral("realtimeconf"), kNewId, shown}));
    }

    // Summary: entries come with the record (switch on), the marker of the
    // current sentence adds it once, entries stay sorted and keep the text
    // as loaded, the close icon removes one.
    void summary()
    {
        const QString loaded = QStringLiteral(R"([{"index":2,"content":"第三句","result_id":"a2"}])");
        QVERIFY(open(QStringLiteral("OffLineConfModify.htm"), QStringLiteral("offlineconf"), kContent, loaded));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.el-switch').classList.contains('is-checked')")).toBool(), true);
        QCOMPARE(js(QStringLiteral("return entries()")).toString(), QStringLiteral("1、第三句"));

        // A click on a paragraph that is not the current one adds nothing.
        QVERIFY(settle(QStringLiteral("click(paragraph(1))")));
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.abstruct-item').length")).toInt(), 1);

        // Sentence 1 edited with the switch off, then added with it on.
        const QString toggle = QStringLiteral("click(document.querySelector('.el-switch'))");
        QVERIFY(settle(toggle));
        QVERIFY(settle(QStringLiteral("click(text(1)); typeInto(text(1), '改过'); text(1).blur();")));
        QVERIFY(settle(toggle));
        QVERIFY(settle(QStringLiteral("click(text(1)); click(paragraph(1));")));
        QVERIFY(settle(QStringLiteral("click(paragraph(1))")));
        QTRY_COMPARE(js(QStringLiteral("return toasts()")).toStringList(), QStringList{QStringLiteral("摘要里面已经添加过这句话")});
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.abstruct-item').length")).toInt(), 2);

        QVERIFY(settle(QStringLiteral("click(text(0)); click(paragraph(0));")));
        // With the switch on, a chosen sentence takes no typing.
        QVERIFY(settle(QStringLiteral("typeInto(text(0), '不该变')")));
        QCOMPARE(js(QStringLiteral("return text(0).textContent")).toString(), QStringLiteral("第一句"));
        QCOMPARE(js(QStringLiteral("return entries()")).toString(),
                 QStringLiteral("1、第一句|2、第二句换行 <b>|3、第三句"));
        // For a look by eye: the page in summary mode.
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(shots);
        QVERIFY(m_view->grab().save(shots + QStringLiteral("/editor_page_summary.png")));

        QString zhaiyao;
        QVERIFY(!savedContent(&zhaiyao).isEmpty());
        QCOMPARE(zhaiyao, QStringLiteral(R"([{"result_id":"a0","content":"第一句","index":0},)"
                                         R"({"result_id":"a1","content":"第二句<br>换行 &lt;b&gt;","index":1},)"
                                         R"({"index":2,"content":"第三句","result_id":"a2"}])"));

        QVERIFY(settle(QStringLiteral("click(document.querySelectorAll('.abstruct-item .el-icon-close')[1])")));
        QVERIFY(!savedContent(&zhaiyao).isEmpty());
        QCOMPARE(QJsonDocument::fromJson(zhaiyao.toUtf8()).array().size(), 2);

        // Switched off, the panel hides and the markers go.
        QVERIFY(settle(toggle));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.abstruct-panel').classList.contains('abstruct-hidden')")).toBool(), true);
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.sentences p.abstruct').length")).toInt(), 0);
    }

    // Markup from the server shows as the characters it is written with,
    // runs nothing and calls nothing.
    void serverTextStaysText()
    {
        const QString attack = QStringLiteral("<img src=x onerror=\"webobj.jsMessage('xss','img')\">"
                                              "<script>webobj.jsMessage('xss','script')</script>");
        QJsonObject sentence{{QStringLiteral("result_id"), QStringLiteral("x0")},
                             {QStringLiteral("start_time"), 0},
                             {QStringLiteral("end_time"), 1000},
                             {QStringLiteral("silence"), 0},
                             {QStringLiteral("content"), attack}};
        QJsonObject entry{{QStringLiteral("result_id"), QStringLiteral("x0")},
                          {QStringLiteral("content"), attack},
                          {QStringLiteral("index"), 0}};
        QVERIFY(open(QStringLiteral("RealTimeConfModify.htm"), QStringLiteral("realtimeconf"),
                     QString::fromUtf8(QJsonDocument(QJsonArray{sentence}).toJson()),
                     QString::fromUtf8(QJsonDocument(QJsonArray{entry}).toJson()), attack));
        QCOMPARE(js(QStringLiteral("return text(0).textContent")).toString(), attack);
        QCOMPARE(js(QStringLiteral("return document.querySelector('.abstruct-text').textContent")).toString(), attack);
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), attack);
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.editor img, .editor script').length")).toInt(), 0);

        // The pages themselves need nothing their policy refuses; a script
        // in them could reach neither eval nor the network.
        QCOMPARE(js(QStringLiteral("return refused.join('|')")).toString(), QString());
        QCOMPARE(js(QStringLiteral("try { eval('1'); return 'eval'; } catch (e) { return 'blocked'; }")).toString(),
                 QStringLiteral("blocked"));
        QCOMPARE(js(QStringLiteral("return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content"))
                     .toString()
                     .contains(QStringLiteral("connect-src 'none'")),
                 true);
        QVERIFY(settle());
        for (const WebPageDriver::Message &m : m_page->messages())
            QVERIFY2(m.first != QLatin1String("xss"), qPrintable(m.second));
    }

    // A bridge call that fails does not stop the page: here the choice of
    // a sentence is still taken in, so choosing it again reports nothing.
    void loadedAhead_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("model");
        QTest::newRow("fast transcription") << "VoiceFastModify.htm" << "voicefast";
        QTest::newRow("offline meeting") << "OffLineConfModify.htm" << "offlineconf";
        QTest::newRow("real-time meeting") << "RealTimeConfModify.htm" << "realtimeconf";
        QTest::newRow("live meeting") << "RealTimeConfStart.htm" << "realtimeconfstart";
    }

    // A page loaded ahead of its first use says nothing to the window (whose
    // loading overlay follows the page's messages); loaded again for a
    // record, it starts as any page does.
    void loadedAhead()
    {
        QFETCH(QString, page);
        QFETCH(QString, model);
        QSignalSpy messages(&m_bridge, &PreviewPage::sign_jsmessage);
        QSignalSpy loads(m_view, &QWebEngineView::loadFinished);
        EditorWebPage::loadAhead(m_view, page);
        QVERIFY(loads.wait(15000));
        QVERIFY(loads.first().first().toBool());
        QVERIFY(open(page, model, kThree));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), kTitle);
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("loading"));
        QCOMPARE(messages.last().first().toString(), QStringLiteral("loaded"));
    }

    void bridgeErrorIgnored()
    {
        QVERIFY(open(QStringLiteral("RealTimeConfModify.htm"), QStringLiteral("realtimeconf"), kContent));
        QSignalSpy chosen(&m_bridge, &PreviewPage::sign_jsSetEditIndex);
        QVERIFY(settle(QStringLiteral("click(text(0))")));
        QCOMPARE(chosen.size(), 1);
        QVERIFY(settle(QStringLiteral("var working = webobj.setEditIndex;"
                                      "webobj.setEditIndex = function () { throw new Error('gone'); };"
                                      "click(text(1));"
                                      "webobj.setEditIndex = working;"
                                      "click(text(1));")));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(js(QStringLiteral("return activeIndex()")).toInt(), 1);
    }

    void brokenInput_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("zhaiyao");
        QTest::addColumn<int>("sentences");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("saves");
        QTest::newRow("summary not JSON") << kContent << "[{" << 4 << "摘要加载失败:" << true;
        QTest::newRow("summary not an array") << kContent << "{}" << 4 << "摘要加载失败:" << true;
        QTest::newRow("content empty") << QString() << QString() << 0 << "加载失败:" << false;
        QTest::newRow("content not JSON") << "[{\"result_id\":" << QString() << 0 << "加载失败:" << false;
        QTest::newRow("content not an array") << "{\"result_id\":\"a\"}" << QString() << 0 << "加载失败:" << false;
        QTest::newRow("sentence not an object") << "[1]" << QString() << 0 << "加载失败:" << false;
    }

    // A summary that cannot be read costs only the summary, and is kept as it
    // was; a transcript that cannot be read is never saved over.
    void brokenInput()
    {
        QFETCH(QString, content);
        QFETCH(QString, zhaiyao);
        QFETCH(int, sentences);
        QFETCH(QString, toast);
        QFETCH(bool, saves);
        QVERIFY(open(QStringLiteral("VoiceFastModify.htm"), QStringLiteral("voicefast"), content, zhaiyao));
        QCOMPARE(js(QStringLiteral("return texts().length")).toInt(), sentences);
        QTRY_VERIFY(js(QStringLiteral("return toasts().join('|')")).toString().startsWith(toast));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.el-switch').classList.contains('is-checked')")).toBool(), false);

        QSignalSpy saved(&m_bridge, &PreviewPage::sign_jssavecontent);
        js(QStringLiteral("webobj.saveContented.connect(function () { probe('save'); });"));
        m_bridge.savePreviewContent();
        QVERIFY(m_page->waitFor(QStringLiteral("probe"), QStringLiteral("save")));
        QCOMPARE(saved.size(), saves ? 1 : 0);
        if (saves) {
            QCOMPARE(QJsonDocument::fromJson(saved.first().at(2).toString().toUtf8()).array().size(), 4);
            QCOMPARE(saved.first().at(3).toString(), zhaiyao);
        }
        // Previous and next have nothing to move to.
        QSignalSpy played(&m_bridge, &PreviewPage::sign_jsSetEditPlay);
        emit m_bridge.playNexted();
        QVERIFY(settleSignals());
        QCOMPARE(played.size(), saves ? 1 : 0);
    }
};

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebEditorPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_editor_page.moc"
