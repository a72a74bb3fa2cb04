// The text training page through the window against the stand-in: the list
// and its entry, the create form, the file import through the worker, and a
// training followed by its state poll until the text is deployed.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "ZipCraft.h"
#include "item/TxtTrainListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTextCodec>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QByteArray kTraining = R"({"status":"success","message":"Training"})";

QByteArray docx(const QByteArray &body)
{
    return zipBytes({{ZipCraftEntry::File, QStringLiteral("[Content_Types].xml"), "<Types/>"},
                     {ZipCraftEntry::File, QStringLiteral("word/document.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\""
                      "http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                          + body + "</w:body></w:document>"}});
}

} // namespace

class TestMainWndTrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void entryKeepsTheSearchAndCreateSends();
    void formChecks_data();
    void formChecks();
    void importFillsTheForm();
    void trainingIsFollowedUntilDeployed();
    void unknownStateEndsThePoll();
    void pollEndingOnAnotherTabLeavesItsPaging();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void openTrainPage();
    void createText(const QString &name, const QString &content);
    TxtTrainListItem *card(int row);
    QString writeFile(const QString &name, const QByteArray &bytes);

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndTrain::initTestCase()
{
    UiHelper::SetChinese();
}

void TestMainWndTrain::init()
{
    // Nobody waits half a minute for a poll here.
    CMainWnd::setTrainPollInterval(50);
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndTrain::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// Counts the list requests before the click, so entering the tab must send exactly one more: 0
// before and 1 after on a first visit, or n and n+1 on a return. It also checks that the window's
// current tab becomes the training tab.
void TestMainWndTrain::openTrainPage()
{
    const int lists = m_fx->requests("txttrain", "pagelist").size();
    click("btnTabTxtTrain");
    QCOMPARE(m_fx->requests("txttrain", "pagelist").size(), lists + 1);
    QCOMPARE(m_fx->window()->currentTab(), int(MainTxtTrain));
}

// Fills the create form and presses save, but checks nothing itself. Callers judge the outcome
// from boxes, requests and the stack. The text goes in as given, spaces included, so the tests can
// see where trimming does and does not happen.
void TestMainWndTrain::createText(const QString &name, const QString &content)
{
    click("btnTxtTrainCreate");
    w<QLineEdit>("txtTxtTrainName")->setText(name);
    w<QTextEdit>("editCreateTxtTrainContent")->setPlainText(content);
    click("btnTxtTrainCreateSave");
}

// The card is the widget set on the row's item. qobject_cast yields null when that widget is
// missing or of another type, which is why callers verify the result before using it.
TxtTrainListItem *TestMainWndTrain::card(int row)
{
    QListWidget *list = w<QListWidget>("listWidgetTxtTrain");
    return qobject_cast<TxtTrainListItem *>(list->itemWidget(list->item(row)));
}

// Every imported file lives under the working folder's import subfolder, which is created on
// demand. A file that cannot be written in full aborts the whole run with qFatal, since no later
// check would mean anything without it.
QString TestMainWndTrain::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_fx->workDir().path() + QStringLiteral("/import/") + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The list, its entry and the create form are checked in one sequence, because the search kept
// across tabs needs a text to exist first.
void TestMainWndTrain::entryKeepsTheSearchAndCreateSends()
{
    openTrainPage();
    // With no texts yet, the page hides bulk delete, select-all and the list itself.
    QVERIFY(w<QPushButton>("btnTxtTrainAllDelete")->isHidden());
    QVERIFY(w<QCheckBox>("chkTxtTrainCheckAll")->isHidden());
    QVERIFY(!w<QListWidget>("listWidgetTxtTrain")->isVisible());

    createText(QStringLiteral(" 会议 "), QStringLiteral("一二三四五六七八"));
    QVERIFY(m_fx->boxes().shown().isEmpty());
    const RecordedRequest create = m_fx->requests("txttrain", "createrecord").last();
    // Both the field names and their order are compared, so an added, dropped or reordered field
    // fails here.
    QCOMPARE(create.fieldNames(), QStringList({"action", "UserName", "UserId", "TxtName", "TxtContent"}));
    // The name is sent as typed, with its surrounding spaces.
    QCOMPARE(QString::fromUtf8(create.field("TxtName")), QStringLiteral(" 会议 "));
    QCOMPARE(QString::fromUtf8(create.field("TxtContent")), QStringLiteral("一二三四五六七八"));
    // A successful save returns the stack to its first page, the list, and the new text becomes
    // row 0. Its card shows the untrained state and a visible train button.
    QCOMPARE(w<QStackedWidget>("stackedTxtTrain")->currentIndex(), 0);
    TxtTrainListItem *created = card(0);
    QVERIFY(created);
    QCOMPARE(created->findChild<QLabel *>("labTxtName")->text(), QStringLiteral(" 会议 "));
    QCOMPARE(created->findChild<QLabel *>("labTxtState")->text(), QStringLiteral("未开始"));
    QVERIFY(!created->findChild<QPushButton *>("trainItemBtn")->isHidden());

    // A search survives leaving the tab; the other pages start afresh.
    w<QLineEdit>("editTxtTrainKeyword")->setText(QStringLiteral(" 会议 "));
    click("btnTxtTrainSearch");
    click("btnTabReplaceWord");
    openTrainPage();
    // The keyword was typed with spaces. The list request sends it trimmed, while the field keeps
    // it as typed, as the next check shows.
    QCOMPARE(QString::fromUtf8(m_fx->requests("txttrain", "pagelist").last().field("key")), QStringLiteral("会议"));
    QCOMPARE(w<QLineEdit>("editTxtTrainKeyword")->text(), QStringLiteral(" 会议 "));
    QCOMPARE(w<QListWidget>("listWidgetTxtTrain")->count(), 1);

    // A refused create keeps the form and tells the server's reason.
    m_fx->standIn().reply("txttrain/createrecord", R"({"status":"error","message":"名称重复"})");
    createText(QStringLiteral("会议"), QStringLiteral("一二三四五六七八"));
    // The box shows the server's message verbatim, and the stack stays on the form with the typed
    // name kept.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"名称重复"}));
    QCOMPARE(w<QStackedWidget>("stackedTxtTrain")->currentIndex(), 1);
    QCOMPARE(w<QLineEdit>("txtTxtTrainName")->text(), QStringLiteral("会议"));
}

// Each row is a create that the form itself must refuse. Eight characters of content pass
// elsewhere in this file, while seven fail. Seven blanks give the short-text message, not the
// empty-text one, so blank content is not treated as empty.
void TestMainWndTrain::formChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("no name") << "" << "一二三四五六七八" << "请输入文本名称！" << "txtTxtTrainName";
    QTest::newRow("no text") << "会议" << "" << "请输入要训练的文本！" << "editCreateTxtTrainContent";
    QTest::newRow("seven characters") << "会议" << "一二三四五六七" << "待训练的文本不能少于4个词！"
                                      << "editCreateTxtTrainContent";
    QTest::newRow("seven blanks") << "会议" << "       " << "待训练的文本不能少于4个词！"
                                  << "editCreateTxtTrainContent";
}

// A refused form shows an info box, moves focus to the field at fault, sends no create request and
// stays on the form page.
void TestMainWndTrain::formChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    openTrainPage();
    createText(name, content);
    QCOMPARE(m_fx->boxes().texts(), QStringList({message}));
    QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxInfo));
    QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>(focused));
    QVERIFY(m_fx->requests("txttrain", "createrecord").isEmpty());
    QCOMPARE(w<QStackedWidget>("stackedTxtTrain")->currentIndex(), 1);
}

// Imports five readable kinds of file into the editor, then checks which files are refused before
// any work starts and which fail while being read.
void TestMainWndTrain::importFillsTheForm()
{
    openTrainPage();
    click("btnTxtTrainCreate");
    w<QLineEdit>("txtTxtTrainName")->setText(QStringLiteral("名称"));
    QTextEdit *content = w<QTextEdit>("editCreateTxtTrainContent");
    QWidget *overlay = m_fx->window()->loadingLayer();
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("中文训练文本内容"));
    // Builds an RTF body declaring the GBK code page. Each byte of the GBK text becomes a hex
    // escape. Every GBK byte of these characters is 0x40 or above, so number(..., 16) always gives
    // the two hex digits the escape needs.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 ";
    for (const char byte : gbk)
        rtf += "\\'" + QByteArray::number(uchar(byte), 16);
    // The Unicode escape supplies the last character of the expected text. The question mark after
    // it is the fallback a Unicode-aware reader skips.
    rtf += "\\u12290?}";

    // One import: the file name given to the dialog, the bytes written to it, and the text the
    // editor must then hold.
    struct Case
    {
        const char *file;
        QByteArray bytes;
        QString text;
    };
    // The cases cover a Word body split over two runs with an escaped ampersand, the GBK RTF,
    // ASCII and UTF-8 plain text, and a CSV whose newlines must survive.
    const QList<Case> cases{
        {"a.docx", docx("<w:p><w:r><w:t xml:space=\"preserve\">Tom &amp; </w:t></w:r><w:r><w:t>Jerry</w:t></w:r></w:p>"),
         QStringLiteral("Tom & Jerry")},
        {"b.rtf", rtf, QStringLiteral("中文训练文本内容。")},
        {"c.txt", "plain ascii text", QStringLiteral("plain ascii text")},
        {"d.txt", QStringLiteral("纯文本的训练材料内容").toUtf8(), QStringLiteral("纯文本的训练材料内容")},
        {"e.csv", "a,b,c\n1,2,3\n", QStringLiteral("a,b,c\n1,2,3\n")},
    };
    // Each pass first sets the editor to a known text, so a match can only come from the import
    // replacing it. The dialog's answer is queued before the click that opens the dialog.
    for (const Case &c : cases) {
        content->setPlainText(QStringLiteral("earlier"));
        m_fx->queueFileAnswer(writeFile(QString::fromLatin1(c.file), c.bytes));
        click("btnTxtTrainCreateImport");
        // The overlay text is already set when the click returns, while the worker is still
        // reading. The editor text is therefore awaited with QTRY.
        QCOMPARE(m_fx->window()->loadingLabel()->text(), QStringLiteral("正在导入文件内容..."));
        QTRY_COMPARE(content->toPlainText(), c.text);
        QTRY_VERIFY(overlay->isHidden());
        // The message names the file, so a failing case can be identified.
        QVERIFY2(m_fx->boxes().shown().isEmpty(), c.file);
    }
    // Importing fills only the content and leaves the name untouched.
    QCOMPARE(w<QLineEdit>("txtTxtTrainName")->text(), QStringLiteral("名称"));
    const QString folder = m_fx->workDir().path() + QStringLiteral("/import/");
    // The last dialog opened in the import folder where the earlier files were chosen. The
    // recorded dialog string starts with its title and that folder, separated by bars.
    QVERIFY(m_fx->fileDialogs().last().startsWith(QStringLiteral("导入文件|") + folder + QLatin1Char('|')));

    // A file nothing reads is refused before any work starts, and a short or
    // unreadable one leaves the editor as it was.
    QSettings settings(m_fx->workDir().path() + QStringLiteral("/data/config.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("LastTrainPath"), QStringLiteral("/elsewhere/"));
    settings.sync();
    // Besides the PDF, the upper-case TXT suffix is refused, so the suffix match is
    // case-sensitive.
    const QList<QPair<QString, QByteArray>> refused{
        {QStringLiteral("f.pdf"), "%PDF-1.4 training text"},
        {QStringLiteral("g.TXT"), "upper-case suffix text"}};
    for (const auto &file : refused) {
        m_fx->queueFileAnswer(writeFile(file.first, file.second));
        click("btnTxtTrainCreateImport");
        QCOMPARE(m_fx->boxes().texts(), QStringList({"请选择要导入的文件"}));
        QVERIFY(overlay->isHidden());
        m_fx->boxes().clear();
    }
    QCOMPARE(QSettings(m_fx->workDir().path() + QStringLiteral("/data/config.ini"), QSettings::IniFormat)
                 .value(QStringLiteral("LastTrainPath")).toString(),
             QStringLiteral("/elsewhere/"));

    // These files pass the suffix check but fail while being read. One is plain text the content
    // check rejects, the other starts like a zip but is not one. The messages list is indexed in
    // step with this list.
    content->setPlainText(QStringLiteral("earlier"));
    const QList<QPair<QString, QByteArray>> failing{
        {QStringLiteral("h.txt"), "12345678"}, {QStringLiteral("i.docx"), "PK not a zip"}};
    const QStringList messages{"训练文本不能为空\n且不能少于4个词！", "无效的Word文件！"};
    for (int i = 0; i < failing.size(); ++i) {
        m_fx->queueFileAnswer(writeFile(failing[i].first, failing[i].second));
        click("btnTxtTrainCreateImport");
        QTRY_COMPARE(m_fx->boxes().texts(), QStringList({messages[i]}));
        QTRY_VERIFY(overlay->isHidden());
        QCOMPARE(content->toPlainText(), QStringLiteral("earlier"));
        m_fx->boxes().clear();
    }
}

// Trains a new text, follows its progress polls until the list shows it finished, then enables it.
void TestMainWndTrain::trainingIsFollowedUntilDeployed()
{
    openTrainPage();
    createText(QStringLiteral("周报"), QStringLiteral("一二三四五六七八"));
    const int listsBefore = m_fx->requests("txttrain", "pagelist").size();
    // The train button belongs to the card of row 0, which is the text just created.
    QPushButton *train = card(0)->findChild<QPushButton *>("trainItemBtn");
    QTest::mouseClick(train, Qt::LeftButton);
    const RecordedRequest start = m_fx->requests("txttrain", "trainstart").last();
    QCOMPARE(start.fieldNames(), QStringList({"action", "UserName", "UserId", "trainid"}));
    QCOMPARE(m_fx->window()->loadingLabel()->text(), QStringLiteral("正在训练中..."));
    QVERIFY(m_fx->window()->loadingLayer()->isVisible());
    // The interval is the one set in init, not the default.
    QCOMPARE(m_fx->window()->trainStateTimer()->interval(), 50);

    // The stand-in's training answers "Training" once, then "Deployed".
    QVERIFY(m_fx->waitForRequests("txttrain", "trainprogress", 2));
    QTRY_VERIFY(m_fx->window()->loadingLayer()->isHidden());
    const QList<RecordedRequest> polls = m_fx->requests("txttrain", "trainprogress");
    // Every poll carries the same trainid as the start request.
    for (const RecordedRequest &poll : polls) {
        QCOMPARE(poll.fieldNames(), QStringList({"action", "UserName", "UserId", "trainid"}));
        QCOMPARE(poll.field("trainid"), start.field("trainid"));
    }
    // Once the state is final the timer is stopped, the list is reloaded exactly once, and the
    // card shows the finished state with no box.
    QVERIFY(!m_fx->window()->trainStateTimer()->isActive());
    QCOMPARE(m_fx->requests("txttrain", "pagelist").size(), listsBefore + 1);
    QCOMPARE(card(0)->findChild<QLabel *>("labTxtState")->text(), QStringLiteral("完成"));
    QVERIFY(m_fx->boxes().shown().isEmpty());

    // Trained: enable it, after which it cannot be deleted.
    QList<QPushButton *> switches = card(0)->findChildren<QPushButton *>("enableItemBtn");
    // Two buttons on the card share this object name, so the enable one is picked by its text
    // rather than by its position.
    QCOMPARE(switches.size(), 2);
    QPushButton *enable = switches.at(0)->text() == QStringLiteral("启用") ? switches.at(0) : switches.at(1);
    QTest::mouseClick(enable, Qt::LeftButton);
    QCOMPARE(m_fx->requests("txttrain", "trainenable").last().fieldNames(),
             QStringList({"action", "UserName", "UserId", "trainid"}));
    // After enabling, the card shows the enabled state and hides its delete button. The overlay
    // does not come back for this request.
    QCOMPARE(card(0)->findChild<QLabel *>("labTxtEnabled")->text(), QStringLiteral("启用中"));
    QVERIFY(card(0)->findChild<QPushButton *>("txtdelItemBtn")->isHidden());
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());
}

// A progress state the window does not know stops polling after its first answer.
void TestMainWndTrain::unknownStateEndsThePoll()
{
    openTrainPage();
    createText(QStringLiteral("周报"), QStringLiteral("一二三四五六七八"));
    m_fx->standIn().reply("txttrain/trainstart", kTraining);
    m_fx->standIn().reply("txttrain/trainprogress", R"({"status":"success","message":"Queued"})");
    QTest::mouseClick(card(0)->findChild<QPushButton *>("trainItemBtn"), Qt::LeftButton);
    // The box joins a fixed prefix to the state exactly as the server sent it.
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList({"未知状态!Queued"}));
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());
    QVERIFY(!m_fx->window()->trainStateTimer()->isActive());
    // Exactly one poll went out, so the timer stopped on that first unknown answer.
    QCOMPARE(m_fx->requests("txttrain", "trainprogress").size(), 1);
}

void TestMainWndTrain::pollEndingOnAnotherTabLeavesItsPaging()
{
    // Seen once, the word page shows its list when entered again, and so
    // leaves the training's overlay up.
    m_fx->standIn().reply("replaceword/pagelist", R"({"status":"success","message":"ok","total":17,"data":[]})");
    click("btnTabReplaceWord");
    openTrainPage();
    createText(QStringLiteral("周报"), QStringLiteral("一二三四五六七八"));
    m_fx->standIn().reply("txttrain/trainstart", kTraining);
    m_fx->standIn().reply("txttrain/trainprogress", R"({"status":"success","message":"Deployed"})");
    // The poll is due only once the user is on another page.
    CMainWnd::setTrainPollInterval(3600 * 1000);
    QTest::mouseClick(card(0)->findChild<QPushButton *>("trainItemBtn"), Qt::LeftButton);

    // Page 2 of 3 of the replacement words while the training runs.
    click("btnTabReplaceWord");
    click("btnReplaceWordPageNext");
    // The word page is on its second page before the poll ends.
    QCOMPARE(w<QLabel>("labReplaceWordPage")->text(), QStringLiteral("2/3"));
    const int trainLists = m_fx->requests("txttrain", "pagelist").size();
    const int wordLists = m_fx->requests("replaceword", "pagelist").size();

    QVERIFY(m_fx->window()->loadingLayer()->isVisible());
    QTimer *poll = m_fx->window()->trainStateTimer();
    QVERIFY(poll->isActive());
    // Restarting the timer with zero interval makes the hour-long poll due at once.
    poll->start(0);
    QVERIFY(m_fx->waitForRequests("txttrain", "trainprogress", 1));
    QTRY_VERIFY(!poll->isActive());
    QTRY_VERIFY(m_fx->window()->loadingLayer()->isHidden());
    // A poll that ends while another tab is shown requests neither list. The word page keeps its
    // paging: its label still reads 2/3, and refreshing asks for page 2.
    QCOMPARE(m_fx->requests("txttrain", "pagelist").size(), trainLists);
    QCOMPARE(m_fx->requests("replaceword", "pagelist").size(), wordLists);
    QCOMPARE(w<QLabel>("labReplaceWordPage")->text(), QStringLiteral("2/3"));
    click("btnReplaceWordPageRefresh");
    QCOMPARE(m_fx->requests("replaceword", "pagelist").last().field("page"), QByteArray("2"));
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

int main(int argc, char **argv)
{
    // Unsetting the variable keeps the application from connecting to the session bus of the
    // machine running the tests.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt requires this attribute to be set before the QApplication is constructed.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndTrain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_train.moc"
