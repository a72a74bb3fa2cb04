// The live meeting page driven as the window and the user would: the bridge
// is filled and the page loads into a real web view; sentences arrive
// through the bridge's signals as the recognition display sends them; the
// test clicks and types in the page and checks its document and what
// reaches the bridge.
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

const QString kModel = QStringLiteral("realtimeconfstart");
const QString kNewId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kTitle = QStringLiteral("周例会");
const QUrl kPage(QStringLiteral("qrc:/image/thirdpart/RealTimeConfStart.htm"));

// A re-opened meeting's transcript: keys in another order than a save
// writes them, times as strings and numbers, one text with a line break
// and escaped markup.
const QString kLoaded = QStringLiteral(
    R"([{"result_id":"a0","content":"第一句","start_time":"1500","end_time":2900,"silence":0},)"
    R"({"content":"第二句<br>换行 &lt;b&gt;","result_id":"a1","start_time":2900,"end_time":"4000","silence":"120"}])");
// The same as a save writes it.
const QString kLoadedSaved = QStringLiteral(
    R"([{"start_time":"1500","end_time":2900,"silence":0,"content":"第一句","result_id":"a0"},)"
    R"({"start_time":2900,"end_time":"4000","silence":"120","content":"第二句<br>换行 &lt;b&gt;","result_id":"a1"}])");

const char kPrelude[] = R"(
function texts() { return document.querySelectorAll('.main-content .content-text'); }
function text(i) { return texts()[i]; }
function markedIndex() {
  var ps = document.querySelectorAll('.main-content p.content:not(.transchange)');
  for (var i = 0; i < ps.length; ++i) if (ps[i].classList.contains('active')) return i;
  return -1;
}
function pendingMarked() { return document.querySelector('.transchange').classList.contains('active'); }
function pending() { return shown(document.querySelector('.transchange .change-text')); }
function shownTexts() { return Array.prototype.map.call(texts(), shown); }
)";

// Stored form of a text: "<", ">" and "&" escaped.
QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

QString quoted(QString text)
{
    return QLatin1Char('\'') +
           text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
               .replace(QLatin1Char('\''), QLatin1String("\\'"))
               .replace(QLatin1Char('\n'), QLatin1String("\\n")) +
           QLatin1Char('\'');
}

} // namespace

class TestWebLivePage : public QObject
{
    Q_OBJECT

private:
    QWebEngineView *m_view = nullptr;
    PreviewPage m_bridge;
    WebPageDriver *m_page = nullptr;
    int m_sentences = 0;

    bool open(const QString &content, const QString &title = kTitle)
    {
        m_sentences = 0;
        return m_page->open(kPage, kModel, kNewId, title, content);
    }

    QVariant js(const QString &body) { return m_page->js(body); }
    bool settle(const QString &body = QString()) { return m_page->settle(body); }

    // The page acts on every signal of the bridge but "playNexted".
    bool settleSignals()
    {
        return m_page->settleSignals(QStringLiteral("playNexted"), [this] { emit m_bridge.playNexted(); });
    }

    // A sentence as the recognition display sends it; a final one by default.
    void sentence(const QString &content, int start, int end, int type = 1)
    {
        emit m_bridge.appendContented(QStringLiteral("%1").arg(++m_sentences, 32, 16, QLatin1Char('0')), start, end,
                                      content, type);
    }

    // Saves, waiting also for the page's handling of the request, and tells
    // whether the page sent anything.
    bool saveSent(QString *text)
    {
        QSignalSpy saves(&m_bridge, &PreviewPage::sign_jssavecontent);
        js(QStringLiteral("webobj.saveContented.connect(function () { probe('save'); });"));
        m_bridge.savePreviewContent();
        if (!m_page->waitFor(QStringLiteral("probe"), QStringLiteral("save")))
            return false;
        if (saves.isEmpty())
            return false;
        const QList<QVariant> args = saves.first();
        if (args.at(0).toString() != kModel || args.at(1).toString() != kNewId || !args.at(3).toString().isEmpty())
            return false;
        *text = args.at(2).toString();
        return true;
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

    void loadAndSave_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("saved");
        const QString appended = QStringLiteral(
            R"({"start_time":0,"end_time":1200,"silence":0,"content":"新的一句","result_id":"00000000000000000000000000000002"})");
        const QStringList loadedShown{QStringLiteral("第一句"), QStringLiteral("第二句\n换行 <b>")};
        QTest::newRow("nothing") << QString() << false << QStringList() << "[]";
        QTest::newRow("empty array") << "[]" << false << QStringList() << "[]";
        QTest::newRow("appended only") << QString() << true << QStringList{QStringLiteral("新的一句")}
                                       << QStringLiteral("[") + appended + QStringLiteral("]");
        QTest::newRow("loaded") << kLoaded << false << loadedShown << kLoadedSaved;
        QTest::newRow("loaded as Base64") << QString::fromLatin1(kLoaded.toUtf8().toBase64()) << false << loadedShown
                                          << kLoadedSaved;
        QTest::newRow("loaded, then appended")
            << kLoaded << true << loadedShown + QStringList{QStringLiteral("新的一句")}
            << kLoadedSaved.chopped(1) + QStringLiteral(",") + appended + QStringLiteral("]");
    }

    // A re-opened meeting shows its transcript and saves it with the new
    // sentences after it; a save right after loading sends what was loaded.
    void loadAndSave()
    {
        QFETCH(QString, content);
        QFETCH(bool, append);
        QFETCH(QStringList, shown);
        QFETCH(QString, saved);
        QVERIFY(open(content));
        const QList<WebPageDriver::Message> messages = m_page->messages();
        QCOMPARE(messages.first(), WebPageDriver::Message(QStringLiteral("loading"), QStringLiteral("加载中...")));
        QCOMPARE(messages.last(), WebPageDriver::Message(QStringLiteral("loaded"), QStringLiteral("加载完成!")));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), kTitle);
        if (append) {
            sentence(QStringLiteral("新的"), 0, 600, 0);
            sentence(QStringLiteral("新的一句"), 0, 1200);
            QVERIFY(settleSignals());
        }
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), shown);
        // Paragraphs, then the anchor, then the pending line.
        QStringList classes;
        for (int i = 0; i < shown.size(); ++i)
            classes << QStringLiteral("content");
        classes << QStringLiteral("contspan") << QStringLiteral("content transchange");
        QCOMPARE(js(QStringLiteral("return Array.prototype.map.call(document.querySelectorAll('.main-content p'),"
                                   " function (p) { return p.className; }).join('|')"))
                     .toString(),
                 classes.join(QLatin1Char('|')));
        QString sent;
        QVERIFY(saveSent(&sent));
        QCOMPARE(sent, saved);
        QCOMPARE(js(QStringLiteral("return refused.join('|')")).toString(), QString());
    }

    void unreadableTranscript_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("not JSON") << "[{\"result_id\":";
        QTest::newRow("not an array") << "{\"result_id\":\"a\"}";
        QTest::newRow("sentence not an object") << "[1]";
        QTest::newRow("Base64 of no JSON") << QString::fromLatin1(QByteArray("no JSON").toBase64());
    }

    // A transcript the page cannot read still lets the window take its
    // overlay down, shows nothing of it, and is never saved over: the new
    // sentences still show.
    void unreadableTranscript()
    {
        QFETCH(QString, content);
        QVERIFY(open(content));
        QTRY_VERIFY(js(QStringLiteral("return toasts().join('|')")).toString().startsWith(QStringLiteral("加载失败:")));
        sentence(QStringLiteral("新的一句"), 0, 1200);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), QStringList{QStringLiteral("新的一句")});
        QString sent;
        QVERIFY(!saveSent(&sent));
    }

    // The pending line shows the latest interim text only; a final sentence
    // becomes a paragraph and empties it.
    void interimThenFinal()
    {
        QVERIFY(open(QString()));
        sentence(QStringLiteral("大家"), 0, 500, 0);
        sentence(QStringLiteral("大家好"), 0, 900, 0);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return pending()")).toString(), QStringLiteral("大家好"));
        QCOMPARE(js(QStringLiteral("return texts().length")).toInt(), 0);

        sentence(QStringLiteral("大家好。"), 0, 1000);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return pending()")).toString(), QString());
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), QStringList{QStringLiteral("大家好。")});
        // Each paragraph carries its index.
        QCOMPARE(js(QStringLiteral("var t = text(0); return [t.id, t.getAttribute('data-id'),"
                                   " t.getAttribute('data-resultid'), t.isContentEditable].join('|')"))
                     .toString(),
                 QStringLiteral("text_0|0|0|true"));
    }

    // The break the program puts before every twelfth sentence starts a new
    // indented line right under the last one, from the left edge, and the
    // next sentence runs on in that line; it is saved as it came.
    void twelfthSentenceBreak()
    {
        QVERIFY(open(QString()));
        sentence(QStringLiteral("第十一句。"), 0, 1000);
        sentence(QStringLiteral("<br>　　第十二句。"), 1000, 2000);
        sentence(QStringLiteral("第十三句。"), 2000, 3000);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return text(1).querySelectorAll('br').length")).toInt(), 1);
        QCOMPARE(js(QStringLiteral("return text(1).textContent")).toString(), QStringLiteral("　　第十二句。"));
        // Line tops, lefts and the line pitch in px.
        QCOMPARE(js(QStringLiteral(
                        "var r = document.createRange(); r.selectNodeContents(text(1).lastChild);"
                        "var first = text(0).getClientRects()[0], twelfth = r.getClientRects()[0],"
                        "    next = text(2).getClientRects()[0];"
                        "var pitch = parseFloat(getComputedStyle(document.querySelector('.main-content')).lineHeight);"
                        "return [Math.round(twelfth.top - first.top) === pitch, Math.round(twelfth.left) === Math.round(first.left),"
                        "        Math.round(next.top) === Math.round(twelfth.top), next.left > twelfth.left].join('|')"))
                     .toString(),
                 QStringLiteral("true|true|true|true"));
        QString sent;
        QVERIFY(saveSent(&sent));
        QCOMPARE(QJsonDocument::fromJson(sent.toUtf8()).array().at(1).toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("<br>　　第十二句。"));
    }

    // A long meeting, loaded and growing, reads as one running text in the
    // order it came, and is saved whole in that order.
    void longMeetingRunsOn()
    {
        QJsonArray loaded;
        for (int i = 0; i < 150; ++i)
            loaded.append(QJsonObject{{"result_id", QStringLiteral("s%1").arg(i)}, {"content", QString::number(i)},
                                      {"start_time", i * 1000}, {"end_time", (i + 1) * 1000}, {"silence", 0}});
        QVERIFY(open(QString::fromUtf8(QJsonDocument(loaded).toJson(QJsonDocument::Compact))));
        QStringList shown;
        for (int i = 0; i < 150; ++i)
            shown << QString::number(i);
        for (int i = 150; i < 200; ++i) {
            sentence(QString::number(i), i * 1000, (i + 1) * 1000);
            shown << QString::number(i);
        }
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), shown);
        // No sentence starts a line of its own: each one either runs on to
        // the right of the one before, or the line was full.
        QCOMPARE(js(QStringLiteral("var all = texts(), right = document.querySelector('.main-content').getBoundingClientRect().right - 16;"
                                   "for (var i = 1; i < all.length; ++i) {"
                                   "  var before = all[i - 1].getClientRects(), r = all[i].getClientRects()[0];"
                                   "  var last = before[before.length - 1];"
                                   "  if (!(r.left > last.left && Math.round(r.top) === Math.round(last.top))"
                                   "      && !(Math.round(r.top) > Math.round(last.top) && last.right > right - 50)) return i;"
                                   "}"
                                   "return -1;"))
                     .toInt(),
                 -1);
        QString sent;
        QVERIFY(saveSent(&sent));
        const QJsonArray saved = QJsonDocument::fromJson(sent.toUtf8()).array();
        QCOMPARE(saved.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(saved.at(i).toObject().value(QStringLiteral("content")).toString(), QString::number(i));
    }

    void engineTextStaysText_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        const QString img = QStringLiteral("<img src=x onerror=\"webobj.jsMessage('xss','img')\">");
        QTest::newRow("image with a handler") << img << img << escaped(img);
        const QString bold = QStringLiteral("<b>粗</b>和&amp;<script>webobj.jsMessage('xss','script')</script>");
        QTest::newRow("tags and an entity") << bold << bold << escaped(bold);
        QTest::newRow("a break inside the text") << "中间<br>换行" << "中间<br>换行" << "中间&lt;br&gt;换行";
        QTest::newRow("markup after the program's break")
            << "<br>　　<i onmouseover=\"webobj.jsMessage('xss','i')\">斜</i>"
            << "\n　　<i onmouseover=\"webobj.jsMessage('xss','i')\">斜</i>"
            << "<br>　　" + escaped(QStringLiteral("<i onmouseover=\"webobj.jsMessage('xss','i')\">斜</i>"));
    }

    // Markup from the recognition engine shows as the characters it is
    // written with, on the pending line and in a paragraph, runs nothing and
    // calls nothing; it is saved as text.
    void engineTextStaysText()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        QVERIFY(open(QString()));
        sentence(content, 0, 800, 0);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return pending()")).toString(), shown);
        sentence(content, 0, 1000);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), QStringList{shown});
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.main-content *:not(p):not(span):not(br)').length")).toInt(), 0);
        QVERIFY(settle(QStringLiteral("text(0).dispatchEvent(new MouseEvent('mouseover', {bubbles: true}))")));
        for (const WebPageDriver::Message &m : m_page->messages())
            QVERIFY2(m.first != QLatin1String("xss"), qPrintable(m.second));
        QString sent;
        QVERIFY(saveSent(&sent));
        QCOMPARE(QJsonDocument::fromJson(sent.toUtf8()).array().at(0).toObject().value(QStringLiteral("content")).toString(),
                 saved);
        QCOMPARE(js(QStringLiteral("return refused.join('|')")).toString(), QString());
    }

    void speakerPrefix_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name replaced") << "张三：大家好" << true << "李四" << "李四：大家好";
        QTest::newRow("no name") << "大家好" << true << "李四" << "李四：大家好";
        QTest::newRow("colon mid-sentence") << "今天的议题：预算" << true << "李四" << "李四：预算";
        QTest::newRow("after the program's break") << "<br>　　大家好" << true << "李四" << "李四：\n　　大家好";
        QTest::newRow("name with markup") << "大家好" << true << "<b>王</b>" << "<b>王</b>：大家好";
        QTest::newRow("nothing chosen") << "张三：大家好" << false << "李四" << "张三：大家好";
    }

    // A participant chosen in the side panel becomes the speaker of the
    // chosen paragraph; with none chosen the page says so and changes nothing.
    void speakerPrefix()
    {
        QFETCH(QString, content);
        QFETCH(bool, choose);
        QFETCH(QString, speaker);
        QFETCH(QString, shown);
        QVERIFY(open(QString()));
        sentence(content, 0, 1000);
        QVERIFY(settleSignals());
        if (choose)
            QVERIFY(settle(QStringLiteral("click(text(0))")));
        QSignalSpy changes(&m_bridge, &PreviewPage::sign_jsSetEditChange);
        emit m_bridge.setContentSpeakered(speaker);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return shownTexts()")).toStringList(), QStringList{shown});
        QCOMPARE(js(QStringLiteral("return text(0).children.length")).toInt(), int(shown.count(QLatin1Char('\n'))));
        if (choose) {
            QCOMPARE(changes.size(), 1);
            QCOMPARE(js(QStringLiteral("return toasts().length")).toInt(), 0);
        } else {
            QCOMPARE(changes.size(), 0);
            QTRY_COMPARE(js(QStringLiteral("return toasts()")).toStringList(), QStringList{QStringLiteral("请选择内容")});
        }
    }

    // A click chooses a paragraph and sends its times to the millisecond, in
    // seconds (again on the second click after the choice began, not on
    // later ones); leaving the
    // paragraph reports an edit, and a typed text is saved as text.
    void chooseAndEdit()
    {
        QVERIFY(open(QStringLiteral(R"([{"result_id":"a0","start_time":14010,"end_time":"24990","silence":0,"content":"第一句"}])")));
        sentence(QStringLiteral("第二句"), 25000, 31500);
        QVERIFY(settleSignals());

        QSignalSpy chosen(&m_bridge, &PreviewPage::sign_jsSetEditIndex);
        QVERIFY(settle(QStringLiteral("click(text(0))")));
        QVERIFY(settle(QStringLiteral("click(text(0))")));
        QVERIFY(settle(QStringLiteral("click(text(0))")));
        QVERIFY(settle(QStringLiteral("click(text(1))")));
        const QList<QVariant> first{kModel, 0, 14.01, 24.99};
        QCOMPARE(QList<QList<QVariant>>(chosen), (QList<QList<QVariant>>{first, first, {kModel, 1, 25.0, 31.5}}));
        QCOMPARE(js(QStringLiteral("return markedIndex()")).toInt(), 1);
        QCOMPARE(js(QStringLiteral("return app.rows")).toInt(), 1);

        QSignalSpy changes(&m_bridge, &PreviewPage::sign_jsSetEditChange);
        QVERIFY(settle(QStringLiteral("typeInto(text(1), 'a<b> & c\\nd'); text(1).blur();")));
        QCOMPARE(QList<QList<QVariant>>(changes), (QList<QList<QVariant>>{{kModel, true}}));
        QString sent;
        QVERIFY(saveSent(&sent));
        const QJsonArray saved = QJsonDocument::fromJson(sent.toUtf8()).array();
        QCOMPARE(saved.at(0).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("第一句"));
        QCOMPARE(saved.at(1).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("a&lt;b&gt; &amp; c<br>d"));
    }

    // The mark follows the monitor's position in ms while no paragraph is
    // chosen. Two loaded sentences, then the new recording's: it starts
    // again at 0, so the times are not in order over the whole list.
    void followMonitor()
    {
        QVERIFY(open(kLoaded));
        sentence(QStringLiteral("第三句"), 5000, 6000);
        sentence(QStringLiteral("第四句"), 300, 1000);
        emit m_bridge.setDurationed(8000);
        QVERIFY(settleSignals());
        const struct {
            int ms;
            int marked; // paragraph, -1 none
            bool pending;
            int rows;
        } steps[] = {
            {1499, -1, true, -1},
            {1500, 0, false, 0},
            {2899, 0, false, 0},
            {2900, 1, false, 1},
            {4500, -1, true, -1}, // in a gap
            {5999, 2, false, 2},
            {500, 3, false, 3},
            {8098, -1, true, -1}, // after the last sentence
            {8099, -1, true, 3},  // the monitor's length: the last one is current
            {1600, 0, false, 0},
            {9000, -1, true, 3},
        };
        for (const auto &step : steps) {
            emit m_bridge.setPlayCurrented(step.ms);
            QVERIFY(settleSignals());
            QCOMPARE(js(QStringLiteral("return [markedIndex(), pendingMarked(), app.rows].join(' ')")).toString(),
                     QStringLiteral("%1 %2 %3").arg(step.marked).arg(QLatin1String(step.pending ? "true" : "false")).arg(step.rows));
        }

        // For a look by eye: the transcript with the pending line marked.
        sentence(QStringLiteral("正在识别的话"), 6000, 6500, 0);
        QVERIFY(settleSignals());
        js(QStringLiteral("requestAnimationFrame(function () { requestAnimationFrame(function () { probe('painted'); }); })"));
        QVERIFY(m_page->waitFor(QStringLiteral("probe"), QStringLiteral("painted")));
        const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(shots);
        QVERIFY(m_view->grab().save(shots + QStringLiteral("/live_page.png")));

        // A chosen paragraph holds the mark until the window releases it.
        QVERIFY(settle(QStringLiteral("click(text(1))")));
        emit m_bridge.setPlayCurrented(5500);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return markedIndex()")).toInt(), 1);
        emit m_bridge.setWebEdited(false);
        emit m_bridge.setPlayCurrented(5500);
        QVERIFY(settleSignals());
        QCOMPARE(js(QStringLiteral("return markedIndex()")).toInt(), 2);
    }

    void title_data()
    {
        QTest::addColumn<QString>("typed"); // "\n" is Enter
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("sent");
        const QString sixty = QString(QStringLiteral("标题")).repeated(30);
        QTest::newRow("cut to 49") << sixty << sixty.left(49) << 1;
        QTest::newRow("one line") << QStringLiteral("上半\n\n下半") << QStringLiteral("上半下半") << 1;
        QTest::newRow("unchanged") << kTitle << kTitle << 0;
        QTest::newRow("markup is text") << QStringLiteral("<b>粗</b>") << QStringLiteral("<b>粗</b>") << 1;
    }

    // The title stays one short line and is sent when it leaves changed.
    void title()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, sent);
        QVERIFY(open(QString()));
        QSignalSpy titles(&m_bridge, &PreviewPage::sign_jsSaveEditTitle);
        js(QStringLiteral("typeInto(document.querySelector('.title'), %1)").arg(quoted(typed)));
        QVERIFY(settle(QStringLiteral("document.querySelector('.title').blur()")));
        QCOMPARE(js(QStringLiteral("return document.querySelector('.title').textContent")).toString(), shown);
        QCOMPARE(js(QStringLiteral("return document.querySelectorAll('.title *').length")).toInt(), 0);
        QCOMPARE(titles.size(), sent);
        if (sent)
            QCOMPARE(titles.first(), (QList<QVariant>{kModel, kNewId, shown}));
    }

    // Without a program around the page still shows itself, with its
    // defaults.
    void withoutProgram()
    {
        QWebEngineView bare;
        bare.resize(600, 400);
        bare.show();
        bare.load(kPage);
        WebPageDriver page(&bare, &m_bridge, QLatin1String(kPrelude));
        QTRY_COMPARE_WITH_TIMEOUT(page.js(QStringLiteral("var t = document.querySelector('.title');"
                                                         "return t ? t.textContent : ''"))
                                      .toString(),
                                  QStringLiteral("test"), 15000);
        QCOMPARE(page.js(QStringLiteral("return document.querySelectorAll('.main-content .contspan').length")).toInt(), 1);
        QVERIFY(page.js(QStringLiteral("return document.querySelector('.main-scroll').offsetHeight")).toInt() > 0);
    }
};

int main(int argc, char **argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebLivePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_live_page.moc"
