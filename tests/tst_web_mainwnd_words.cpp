// The replacement-word and common-word pages through the window: entering
// the tab, the forms' checks, and what create, edit and save send.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "item/ReplaceWordListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// A minimal success reply, queued before saves that should be accepted.
const QByteArray kOk = R"({"status":"success","message":"ok"})";

} // namespace

class TestMainWndWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void enteringTheTabListsTheWords();
    void replacementChecks_data();
    void replacementChecks();
    void createAndEditSendTheirFields();
    void commonWordWeights();
    void refusedSaveKeepsTheForm();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    void openReplacementPage();

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndWords::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndWords::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

void TestMainWndWords::openReplacementPage()
{
    // Queues a one-entry list (id 7, state 1) before the tab click, so entering the tab builds
    // exactly one card for the later edits to open.
    m_fx->standIn().reply("replaceword/pagelist",
                          R"({"status":"success","message":"ok","total":1,"data":[{"ReplaceWord_Id":7,)"
                          R"("VoiceWord":"董事长","ReplaceWord":"董司长","WordState":1}]})");
    click("btnTabReplaceWord");
}

void TestMainWndWords::enteringTheTabListsTheWords()
{
    openReplacementPage();
    const QList<RecordedRequest> lists = m_fx->requests("replaceword", "pagelist");
    // Entering the tab sends exactly one list request, with these fields in this order.
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first().fieldNames(), QStringList({"action", "user", "page", "size", "key"}));
    QCOMPARE(m_fx->window()->currentTab(), int(MainReplaceWord));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainReplaceWord));
    // The current tab's own button is disabled while its page is shown.
    QVERIFY(!w<QPushButton>("btnTabReplaceWord")->isEnabled());
    QListWidget *list = w<QListWidget>("listWidgetReplaceWord");
    QCOMPARE(list->count(), 1);
    // qobject_cast returns null unless the row's widget is a ReplaceWordListItem, so the card's
    // type is checked too.
    auto card = qobject_cast<ReplaceWordListItem *>(list->itemWidget(list->item(0)));
    QVERIFY(card);
    QCOMPARE(card->findChild<QLabel *>("labVoiceWord")->text(), QStringLiteral("董事长"));
    // Loading the list raises no message box.
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

void TestMainWndWords::replacementChecks_data()
{
    // Each row names the warning and the field that must take the focus.
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focused");
    QTest::newRow("voice blank") << "   " << "董司长" << "语音词不能为空" << "txtVoiceWord";
    // "董" is one character, below the minimum of two.
    QTest::newRow("voice short") << "董" << "董司长" << "语音词不能少于二个字符" << "txtVoiceWord";
    QTest::newRow("replacement empty") << "董事长" << "" << "替换词不能为空" << "txtReplaceWord";
    // " 董 " trims to one character, so lengths are counted after trimming.
    QTest::newRow("replacement short") << "董事长" << " 董 " << "替换词不能少于二个字符" << "txtReplaceWord";
    // " 董事长" trims to the voice word itself, so the sameness check also compares trimmed text.
    QTest::newRow("same word") << "董事长" << " 董事长" << "替换词不能与语音词相同" << "txtReplaceWord";
}

void TestMainWndWords::replacementChecks()
{
    QFETCH(QString, voice);
    QFETCH(QString, replacement);
    QFETCH(QString, warning);
    QFETCH(QString, focused);
    openReplacementPage();
    click("btnReplaceWordCreate");
    w<QLineEdit>("txtVoiceWord")->setText(voice);
    w<QLineEdit>("txtReplaceWord")->setText(replacement);
    click("btnCreateReplaceWordSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({warning}));
    QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>(focused));
    // A refused form sends no SaveRecord and stays on its page, index 1.
    QVERIFY(m_fx->requests("replaceword", "SaveRecord").isEmpty());
    QCOMPARE(w<QStackedWidget>("stackedReplaceWord")->currentIndex(), 1);
}

void TestMainWndWords::createAndEditSendTheirFields()
{
    openReplacementPage();
    click("btnReplaceWordCreate");
    QCOMPARE(w<QLabel>("labCreateReplaceWordTitle")->text(), QStringLiteral("新建替换词"));
    // A new word starts enabled, with its id field hidden.
    QVERIFY(w<QCheckBox>("txtWordState")->isChecked());
    QVERIFY(w<QLineEdit>("txtReplaceWord_Id")->isHidden());
    // " ABC " trims to "ABC". "abc" differs from it only in case, which the sameness check lets
    // through.
    w<QLineEdit>("txtVoiceWord")->setText(" ABC ");
    w<QLineEdit>("txtReplaceWord")->setText("abc");
    m_fx->standIn().reply("replaceword/SaveRecord", kOk);
    click("btnCreateReplaceWordSave");
    QVERIFY(m_fx->boxes().shown().isEmpty());
    RecordedRequest save = m_fx->requests("replaceword", "SaveRecord").last();
    // A create adds NewId between WordState and VoiceWord. The edit below sends the same fields
    // without it.
    QCOMPARE(save.fieldNames(), QStringList({"action", "UserName", "UserId", "ReplaceWord_Id", "WordState", "NewId",
                                             "VoiceWord", "ReplaceWord"}));
    // Id 0 marks a new word, and WordState 1 comes from the checked box.
    QCOMPARE(save.field("ReplaceWord_Id"), QByteArray("0"));
    QCOMPARE(save.field("WordState"), QByteArray("1"));
    // NewId must be exactly 32 lowercase hex digits.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(save.field("NewId"))).hasMatch());
    QCOMPARE(save.field("VoiceWord"), QByteArray("ABC"));
    QCOMPARE(save.field("ReplaceWord"), QByteArray("abc"));
    // Back to the first page of the list, without key word.
    QCOMPARE(w<QStackedWidget>("stackedReplaceWord")->currentIndex(), 0);
    QCOMPARE(m_fx->requests("replaceword", "pagelist").last().field("page"), QByteArray("1"));

    // The stored state 2 is not 1, so the box shows unchecked and the save below sends 0 rather
    // than 2.
    m_fx->standIn().reply("replaceword/getinfo", R"({"status":"success","message":"ok","data":{"ReplaceWord_Id":7,)"
                                                 R"("VoiceWord":"董事长","ReplaceWord":"董司长","WordState":2}})");
    QListWidget *list = w<QListWidget>("listWidgetReplaceWord");
    list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn")->click();
    const RecordedRequest info = m_fx->requests("replaceword", "getinfo").last();
    // The edit fetch names the word by taskid, which carries the card's id 7.
    QCOMPARE(info.fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(info.field("taskid"), QByteArray("7"));
    QCOMPARE(w<QLabel>("labCreateReplaceWordTitle")->text(), QStringLiteral("编辑替换词"));
    QCOMPARE(w<QLineEdit>("txtVoiceWord")->text(), QStringLiteral("董事长"));
    QVERIFY(!w<QCheckBox>("txtWordState")->isChecked());
    click("btnCreateReplaceWordSave");
    save = m_fx->requests("replaceword", "SaveRecord").last();
    QCOMPARE(save.fieldNames(), QStringList({"action", "UserName", "UserId", "ReplaceWord_Id", "WordState",
                                             "VoiceWord", "ReplaceWord"}));
    // The edit keeps the fetched id 7.
    QCOMPARE(save.field("ReplaceWord_Id"), QByteArray("7"));
    QCOMPARE(save.field("WordState"), QByteArray("0"));
}

void TestMainWndWords::commonWordWeights()
{
    m_fx->standIn().reply("commonword/pagelist",
                          R"({"status":"success","message":"ok","total":1,"data":[{"CommonWord_Id":3,)"
                          R"("VobWord":"多酒","WordWeights":"四级","WordState":1}]})");
    click("btnTabCommonWord");
    QCOMPARE(m_fx->window()->currentTab(), int(MainCommonWord));
    click("btnCommonWordCreate");
    // The create form's weight box starts on 三级, and a one-character word is refused with its own
    // warning.
    QCOMPARE(w<QComboBox>("txtWordWeights")->currentText(), QStringLiteral("三级"));
    w<QLineEdit>("txtVobWord")->setText("多");
    click("btnCreateCommonWordSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"常用词不能少于二个字符"}));

    // A stored weight that is no level leaves the box on the level it had.
    w<QComboBox>("txtWordWeights")->setCurrentIndex(4);
    // The fetch reply's "9" matches no item, so the index 4 picked above decides the text the save
    // sends.
    m_fx->standIn().reply("commonword/getinfo", R"({"status":"success","message":"ok","data":{"CommonWord_Id":3,)"
                                                R"("VobWord":"多酒","WordWeights":"9","WordState":1}})");
    QListWidget *list = w<QListWidget>("listWidgetCommonWord");
    list->itemWidget(list->item(0))->findChild<QPushButton *>("modItemBtn")->click();
    QCOMPARE(w<QComboBox>("txtWordWeights")->currentText(), QStringLiteral("五级"));
    m_fx->standIn().reply("commonword/SaveRecord", kOk);
    click("btnCreateCommonWordSave");
    const RecordedRequest save = m_fx->requests("commonword", "SaveRecord").last();
    QCOMPARE(save.fieldNames(), QStringList({"action", "UserName", "UserId", "CommonWord_Id", "WordState", "VobWord",
                                             "WordWeights"}));
    QCOMPARE(save.field("CommonWord_Id"), QByteArray("3"));
    // The weight goes as the box's text, not as its index.
    QCOMPARE(QString::fromUtf8(save.field("WordWeights")), QStringLiteral("五级"));
}

void TestMainWndWords::refusedSaveKeepsTheForm()
{
    openReplacementPage();
    click("btnReplaceWordCreate");
    w<QLineEdit>("txtVoiceWord")->setText("董事长");
    w<QLineEdit>("txtReplaceWord")->setText("董司长");
    // The server refuses with its own message. Unlike the user page, which shows the reply's
    // wording, this page shows a fixed failure text.
    m_fx->standIn().reply("replaceword/SaveRecord", R"({"status":"error","message":"重复"})");
    click("btnCreateReplaceWordSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"操作失败!"}));
    // The form stays on index 1 with the typed words.
    QCOMPARE(w<QStackedWidget>("stackedReplaceWord")->currentIndex(), 1);
    QCOMPARE(w<QLineEdit>("txtVoiceWord")->text(), QStringLiteral("董事长"));
    // Cancel keeps the values; the next create clears them.
    click("btnCreateReplaceWordCancel");
    QCOMPARE(w<QStackedWidget>("stackedReplaceWord")->currentIndex(), 0);
    click("btnReplaceWordCreate");
    QCOMPARE(w<QLineEdit>("txtVoiceWord")->text(), QString());
}

int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The app starts as in the user tests: the attribute is set before QApplication exists, and
    // each test gets its own fixture through init and cleanup.
    TestMainWndWords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_words.moc"
