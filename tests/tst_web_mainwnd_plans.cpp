// The meeting plans page through the window against the stand-in: what the
// plan form sends, its checks (the telephone among them), the editable plan
// template, and the plan's Word export read back by python-docx and
// LibreOffice.
#include "CMainWnd.h"
#include "DesktopOpener.h"
#include "DocumentText.h"
#include "MainWndFixture.h"
#include "UiHelper.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The ten plan fields in the order the save request must send them after its fixed fields. Both
// the create and the edit checks append this list, so a change of order on either side fails both.
const QStringList kPlanTexts{"ConferencePlan_Name",       "ConferencePlan_Topic",    "ConferencePlan_Guimo",
                             "ConferencePlan_Huiqi",      "ConferencePlan_Zhubanfang", "ConferencePlan_Chuxiren",
                             "ConferencePlan_Buzhi",      "ConferencePlan_YiCheng",  "ConferencePlan_Contact",
                             "ConferencePlan_Telephone"};

} // namespace

// Each test gets a new fixture and window from init(). The private helpers find widgets by object
// name through that fixture.
class TestMainWndPlans : public QObject
{
    Q_OBJECT

private slots:
    // Sets the Chinese language once, because the titles and warnings below are compared against
    // Chinese strings.
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void createAndEditSendThePlan();
    void formChecks_data();
    void formChecks();
    void templateButtonOpensAWritableCopy();
    void wordExportFillsThePlan();

private:
    // Finds a widget of type T by its object name through the fixture. Every helper below uses it.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    // Sends a real left mouse click, so the button's clicked signal fires as it would for a user.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // Uses setText rather than key events, so textChanged fires but textEdited does not.
    void type(const QString &field, const QString &text) { w<QLineEdit>(field)->setText(text); }
    // Resolves a path against the fixture's working folder. That folder holds the window's data/
    // files and its config.ini.
    QString path(const QString &relative) const { return m_fx->workDir().filePath(relative); }
    void openPage();
    // Fills every field of the open form.
    void fillPlan(const QString &telephone);
    QWidget *firstCard();

    // Created in init() and deleted in cleanup(), so no test sees another test's window or
    // recorded requests.
    MainWndFixture *m_fx = nullptr;
    // Collects each path the window hands to the DesktopOpener hook, in the order they were
    // opened.
    QStringList m_opened;
};

// The fixture must be ready before anything else is checked. The hook is installed before the
// window opens, so any open made while the window starts up is recorded too.
void TestMainWndPlans::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    m_opened.clear();
    DesktopOpener::setHook([this](const QString &opened) { m_opened << opened; });
    QVERIFY(m_fx->openWindow());
}

// The hook lambda captures this, so it is cleared along with the fixture.
void TestMainWndPlans::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
    DesktopOpener::setHook(nullptr);
}

// Opens the plans tab. It then checks three things: the window's tab index and the stacked page
// agree, the tab's own button is disabled while its page shows, and the list request sent its
// fields in this exact order.
void TestMainWndPlans::openPage()
{
    click("btnTabConfPlan");
    QCOMPARE(m_fx->window()->currentTab(), int(MainConfPlan));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainConfPlan));
    QVERIFY(!w<QPushButton>("btnTabConfPlan")->isEnabled());
    QCOMPARE(m_fx->requests("conferenceplan", "pagelist").last().fieldNames(),
             QStringList({"action", "user", "page", "size", "key"}));
}

// Several values carry spaces at both ends so the saves can show trimming. The agenda holds markup
// so the tests can show it stays literal text.
void TestMainWndPlans::fillPlan(const QString &telephone)
{
    type("txtConferencePlan_Name", " 年度总结会 ");
    type("txtConferencePlan_Topic", "全年工作回顾");
    type("txtConferencePlan_Guimo", "120人");
    type("txtConferencePlan_Huiqi", "两天");
    type("txtConferencePlan_Zhubanfang", " 集团办公室 ");
    w<QTextEdit>("txtConferencePlan_Chuxiren")->setPlainText(" 各部门负责人\n职工代表 ");
    w<QTextEdit>("txtConferencePlan_Buzhi")->setPlainText("课桌式");
    w<QTextEdit>("txtConferencePlan_YiCheng")->setPlainText("<b>一、报告</b>");
    type("txtConferencePlan_Contact", "张伟");
    type("txtConferencePlan_Telephone", telephone);
}

// Returns null when the list is empty; otherwise returns the widget set on row 0, which is the
// plan's card.
QWidget *TestMainWndPlans::firstCard()
{
    QListWidget *list = w<QListWidget>("listWidgetConferencePlan");
    return list->count() ? list->itemWidget(list->item(0)) : nullptr;
}

// Creates a plan, checks the saved request and the listed card, then edits that card and saves
// again.
void TestMainWndPlans::createAndEditSendThePlan()
{
    openPage();
    click("btnConferencePlanCreate");
    QCOMPARE(w<QLabel>("labCreateConferencePlanTitle")->text(), QStringLiteral("新建会议预案"));
    // A new plan's form starts with the id "0" in a hidden field. That value is sent as
    // ConferecePlan_Id, spelled as the request spells it.
    QCOMPARE(w<QLineEdit>("txtConferencePlan_Id")->text(), QStringLiteral("0"));
    QVERIFY(w<QLineEdit>("txtConferencePlan_Id")->isHidden());
    fillPlan(" 010-62345678 ");
    click("btnCreateConferencePlanSave");
    QVERIFY(m_fx->boxes().shown().isEmpty());
    RecordedRequest save = m_fx->requests("conferenceplan", "saverecord").last();
    // Only a create sends NewId, checked as 32 lowercase hex digits. The edit save at the end
    // sends the same fields without it.
    QCOMPARE(save.fieldNames(), QStringList({"action", "UserName", "UserId", "ConferecePlan_Id", "NewId"}) + kPlanTexts);
    QCOMPARE(save.field("ConferecePlan_Id"), QByteArray("0"));
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(QString::fromLatin1(save.field("NewId"))).hasMatch());
    // Values are trimmed only at their ends. The attendees text loses its outer spaces but keeps
    // its inner newline.
    QCOMPARE(QString::fromUtf8(save.field("ConferencePlan_Name")), QStringLiteral("年度总结会"));
    QCOMPARE(QString::fromUtf8(save.field("ConferencePlan_Chuxiren")), QStringLiteral("各部门负责人\n职工代表"));
    QCOMPARE(save.field("ConferencePlan_Telephone"), QByteArray("010-62345678"));

    // The new plan is listed; its card shows the list's fields.
    QCOMPARE(w<QStackedWidget>("stackedConferencePlan")->currentIndex(), 0);
    QWidget *card = firstCard();
    QVERIFY(card);
    QCOMPARE(card->findChild<QLabel *>("labConferencePlan_Name")->text(), QStringLiteral("年度总结会"));
    QCOMPARE(card->findChild<QLabel *>("labConferencePlan_Zhubanfang")->text(), QStringLiteral("集团办公室"));

    // Editing fills the form from the server, markup shown as text, and
    // saves under the plan's own id without a new NewId.
    card->findChild<QPushButton *>("modItemBtn")->click();
    // Editing asks getinfo for the card's taskid. That same id must land in the hidden id field
    // and then travel as ConferecePlan_Id on the next save.
    const RecordedRequest info = m_fx->requests("conferenceplan", "getinfo").last();
    QCOMPARE(info.fieldNames(), QStringList({"action", "serial", "taskid"}));
    const QByteArray id = info.field("taskid");
    QCOMPARE(w<QLabel>("labCreateConferencePlanTitle")->text(), QStringLiteral("编辑会议预案"));
    QCOMPARE(w<QLineEdit>("txtConferencePlan_Topic")->text(), QStringLiteral("全年工作回顾"));
    QCOMPARE(w<QTextEdit>("txtConferencePlan_YiCheng")->toPlainText(), QStringLiteral("<b>一、报告</b>"));
    QCOMPARE(w<QLineEdit>("txtConferencePlan_Id")->text().toUtf8(), id);
    type("txtConferencePlan_Telephone", "13812345678");
    click("btnCreateConferencePlanSave");
    save = m_fx->requests("conferenceplan", "saverecord").last();
    QCOMPARE(save.fieldNames(), QStringList({"action", "UserName", "UserId", "ConferecePlan_Id"}) + kPlanTexts);
    QCOMPARE(save.field("ConferecePlan_Id"), id);
    // After the edit is saved, the reloaded list shows the new telephone on the first card.
    QCOMPARE(firstCard()->findChild<QLabel *>("labConferencePlan_Telephone")->text(), QStringLiteral("13812345678"));
}

// One row per case. An empty warning means the save should go through with no message box.
void TestMainWndPlans::formChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("warning"); // empty: the plan is saved
    // The telephone rules as the rows show them. A mobile number has 11 digits and "12812345678"
    // is refused. A fixed line needs an area code starting with 0 and a local number of full
    // length that does not start with 0. Surrounding spaces are allowed.
    QTest::newRow("mobile") << "txtConferencePlan_Telephone" << "13812345678" << "";
    QTest::newRow("fixed line, zero in the area code") << "txtConferencePlan_Telephone" << "010-62345678" << "";
    QTest::newRow("fixed line, zeros in the number") << "txtConferencePlan_Telephone" << " 0571-88086600 " << "";
    QTest::newRow("too short") << "txtConferencePlan_Telephone" << "12345" << "联系电话不正确";
    QTest::newRow("mobile 12x") << "txtConferencePlan_Telephone" << "12812345678" << "联系电话不正确";
    QTest::newRow("local number starts with 0") << "txtConferencePlan_Telephone" << "010-02345678" << "联系电话不正确";
    QTest::newRow("local number too short") << "txtConferencePlan_Telephone" << "010-62345" << "联系电话不正确";
    QTest::newRow("area code without 0") << "txtConferencePlan_Telephone" << "571-88886666" << "联系电话不正确";
    // Whitespace-only values count as empty and get the field's own "cannot be empty" warning
    // rather than a format warning.
    QTest::newRow("telephone blank") << "txtConferencePlan_Telephone" << "  " << "联系电话不能为空";
    QTest::newRow("name blank") << "txtConferencePlan_Name" << " " << "会议名称不能为空";
    QTest::newRow("topic empty") << "txtConferencePlan_Topic" << "" << "会议主题不能为空";
    QTest::newRow("contact blank") << "txtConferencePlan_Contact" << "  " << "联系人不能为空";
}

// Fills a valid plan first and then overwrites one field, so only that field can cause a warning.
void TestMainWndPlans::formChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, warning);
    openPage();
    click("btnConferencePlanCreate");
    fillPlan("13812345678");
    type(field, value);
    click("btnCreateConferencePlanSave");
    if (warning.isEmpty()) {
        QVERIFY(m_fx->boxes().shown().isEmpty());
        // Exactly one save request, so one click does not send twice.
        QCOMPARE(m_fx->requests("conferenceplan", "saverecord").size(), 1);
        return;
    }
    // A refusal shows exactly one box with the warning and moves focus to the offending field. No
    // save is sent, and the stack stays on the form at index 1.
    QCOMPARE(m_fx->boxes().texts(), QStringList({warning}));
    QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>(field));
    QVERIFY(m_fx->requests("conferenceplan", "saverecord").isEmpty());
    QCOMPARE(w<QStackedWidget>("stackedConferencePlan")->currentIndex(), 1);
}

// The first click copies the template from the resources into data/template and opens the copy.
// The copy must match the resource byte for byte and be writable by its owner so the user can edit
// it.
void TestMainWndPlans::templateButtonOpensAWritableCopy()
{
    openPage();
    click("btnConferencePlanTemplate");
    const QString copy = path("data/template/PlanTemplate.docx");
    QCOMPARE(m_opened, QStringList({QFileInfo(copy).absoluteFilePath()}));
    QCOMPARE(readFile(copy), readFile(":/image/template/PlanTemplate.docx"));
    QVERIFY(QFile::permissions(copy) & QFile::WriteOwner);

    // The user's edits are kept: the copy is never made again.
    QVERIFY(writeFile(copy, "edited"));
    click("btnConferencePlanTemplate");
    QCOMPARE(readFile(copy), QByteArray("edited"));
    QCOMPARE(m_opened.size(), 2);
    QVERIFY(m_fx->boxes().shown().isEmpty());
}

// Saves a plan, exports it to Word through its card, then reads the document back two ways.
void TestMainWndPlans::wordExportFillsThePlan()
{
    openPage();
    click("btnConferencePlanCreate");
    fillPlan("010-62345678");
    click("btnCreateConferencePlanSave");
    QWidget *card = firstCard();
    QVERIFY(card);

    // An existing target stays until the finished document replaces it.
    QDir().mkpath(path("out"));
    // A file already sits at the target, so the check at the PK wait below can tell the old file
    // from the finished export.
    const QString target = path("out/plan.docx");
    QVERIFY(writeFile(target, "old"));
    // Queues the answer the next file dialog gives, so the export button gets this target without
    // a real dialog.
    m_fx->queueFileAnswer(target);
    card->findChild<QPushButton *>("exDocItemBtn")->click();
    QCOMPARE(m_fx->fileDialogs().size(), 1);
    // Each recorded dialog reads "title|suggested path|filter". The suggested name ends in a
    // 32-hex id and .docx.
    const QStringList dialog = m_fx->fileDialogs().first().split('|');
    QCOMPARE(dialog.value(0), QStringLiteral("导出预案"));
    QVERIFY(QRegularExpression("/会议预案_[0-9a-f]{32}\\.docx$").match(dialog.value(1)).hasMatch());
    QCOMPARE(dialog.value(2), QStringLiteral("*.docx"));
    // The folder that was chosen is saved as LastDocxPath with a trailing slash.
    QCOMPARE(QSettings(path("data/config.ini"), QSettings::IniFormat).value("LastDocxPath").toString(),
             path("out") + "/");
    // The export finishes asynchronously. The test waits up to 20 s until the target starts with
    // "PK", the zip signature every .docx file begins with.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(target).startsWith("PK"), 20000);
    QTRY_COMPARE(m_fx->boxes().texts(), QStringList({"导出成功，是否要打开？"}));
    QCOMPARE(m_opened, QStringList({QFileInfo(target).absoluteFilePath()}));

    // Each filled label line must appear as a whole paragraph. The agenda markup must appear as
    // literal text, and no double opening brace may remain anywhere.
    const QStringList paragraphs = docxParagraphs(target);
    for (const QString &line : {QStringLiteral("主 办 方：集团办公室"), QStringLiteral("联 系 人：张伟"),
                                QStringLiteral("联系电话：010-62345678"), QStringLiteral("会议主题：全年工作回顾")})
        QVERIFY2(paragraphs.contains(line), qPrintable(paragraphs.join('\n')));
    QVERIFY2(paragraphs.join('\n').contains(QStringLiteral("<b>一、报告</b>")), qPrintable(paragraphs.join('\n')));
    QVERIFY(!paragraphs.join('\n').contains("{{"));

    // A second reading through LibreOffice's text output, using the same folder, checks two of the
    // same lines.
    const QString text = libreOfficeTexts({target}, path("out")).value(0);
    QVERIFY2(text.contains(QStringLiteral("主 办 方：集团办公室")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("联 系 人：张伟")), qPrintable(text));
}

// Unsetting the session bus address means Qt cannot find a session bus during the run.
int main(int argc, char *argv[])
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Qt requires this attribute to be set before the QApplication is built, and the web engine
    // needs it.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndPlans test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_plans.moc"
