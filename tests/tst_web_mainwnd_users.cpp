// The user management page through the window against the stand-in: the
// account form's checks, what create and edit send (the password only as its
// MD5, and never into the log), administrators kept out of deletions, and
// entering the tab with the form open.
#include "CMainWnd.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "item/UserManageListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Field names that both CreateUser and ModifyUser must carry, in this order. QCOMPARE on
// fieldNames() checks the order too, and an edit still sends password, only empty.
const QStringList kSaveFields{"action",   "serial",     "userid",    "user",     "password",
                              "truename", "mobile",     "department", "userlevel", "useraudit"};

// Every message the program logs while it lives.
QStringList g_logged;
// Matches QtMessageHandler and keeps only the message text, dropping its type and context. While
// it is installed, nothing goes to the usual output.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logged << message;
}

} // namespace

class TestMainWndUsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UiHelper::SetChinese(); }
    void init();
    void cleanup();
    void createSendsTheAccount();
    void createChecks_data();
    void createChecks();
    void editSkipsNameChecksAndKeepsThePassword();
    void administratorsStayOutOfDeletions();
    void enteringTheTabKeepsAnOpenForm();

private:
    // Looks a widget up by object name through the fixture, so every step below names widgets the
    // way the window's form does.
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    // Sends a real left-button press and release through QTest, so the button's clicked signal
    // fires as it would for a user.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // setText fills the field without key events, so textChanged fires but textEdited does not.
    void type(const QString &field, const QString &text) { w<QLineEdit>(field)->setText(text); }
    // Creates an account on standIn() through its control channel, not through the window, and
    // returns the id its reply names. toInt() yields 0 when the reply has no userid, which callers
    // rule out with id > 0. Every account gets the same 8-character password.
    int addAccount(const QString &name, int level);
    void openPage();
    // The card of the listed account with this name; null when none.
    QWidget *card(const QString &name);

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndUsers::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
    QVERIFY(m_fx->openWindow());
}

void TestMainWndUsers::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

int TestMainWndUsers::addAccount(const QString &name, int level)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"user", name}, {"password", "pw123456"}, {"level", level}})
                                .toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(m_fx->standIn().control("add-user", body)).object().value("userid").toInt();
}

void TestMainWndUsers::openPage()
{
    // Counts the list requests already made, so the check below proves that the tab click sent
    // exactly one more, e.g. 2 before and 3 after.
    const int before = m_fx->requests("user", "pagelist").size();
    click("btnTabUserManage");
    QCOMPARE(m_fx->requests("user", "pagelist").size(), before + 1);
    QCOMPARE(m_fx->window()->currentTab(), int(MainUserManage));
    QCOMPARE(w<QStackedWidget>("tabContainer")->currentIndex(), int(MainUserManage));
}

QWidget *TestMainWndUsers::card(const QString &name)
{
    // Scans the rows in list order and returns the first card whose name label matches exactly,
    // with no trimming.
    QListWidget *list = w<QListWidget>("listWidgetUserManage");
    for (int row = 0; row < list->count(); ++row) {
        // A row without an item widget gives null and is skipped.
        QWidget *item = list->itemWidget(list->item(row));
        if (item && item->findChild<QLabel *>("labUserName")->text() == name)
            return item;
    }
    return nullptr;
}

void TestMainWndUsers::createSendsTheAccount()
{
    openPage();
    // A fresh form has the level box unchecked and the audit box checked, which the save sends as
    // userlevel 0 and useraudit 1. Its id field is hidden.
    click("btnUserManageCreate");
    QCOMPARE(w<QLabel>("labCreateUserTitle")->text(), QStringLiteral("创建用户"));
    QVERIFY(!w<QCheckBox>("chkUserLevel")->isChecked());
    QVERIFY(w<QCheckBox>("chkUserAudit")->isChecked());
    QVERIFY(w<QLineEdit>("txtCreateUserId")->isHidden());
    // Spaces around the name, password and true name are trimmed before sending, so " wangfang "
    // goes as "wangfang".
    type("txtUserName", " wangfang ");
    type("txtPassWord", " secret1 ");
    type("txtRePassWord", "secret1  "); // differs only in the spaces around it
    type("txtTrueName", " 王芳 ");
    type("txtMobile", "13912345678");
    type("txtDepartment", "宣传部");
    // The log is cleared and hooked only around the save click, so the check below sees just what
    // saving logs. The old handler comes back before any QCOMPARE can fail and return early.
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    click("btnCreateUserSave");
    qInstallMessageHandler(previous);

    // No message box means every local check passed.
    QVERIFY(m_fx->boxes().shown().isEmpty());
    const RecordedRequest save = m_fx->requests("user", "CreateUser").last();
    QCOMPARE(save.fieldNames(), kSaveFields);
    // The expected digest is the lowercase hex MD5 of the trimmed password. " secret1 " and
    // "secret1  " both trim to "secret1", so they also match each other.
    const QByteArray md5 = QCryptographicHash::hash("secret1", QCryptographicHash::Md5).toHex();
    // A new account goes with id 0.
    QCOMPARE(save.field("userid"), QByteArray("0"));
    QCOMPARE(save.field("user"), QByteArray("wangfang"));
    QCOMPARE(save.field("password"), md5);
    QCOMPARE(QString::fromUtf8(save.field("truename")), QStringLiteral("王芳"));
    QCOMPARE(save.field("userlevel"), QByteArray("0"));
    QCOMPARE(save.field("useraudit"), QByteArray("1"));
    // Neither the plain password nor its hex digest may appear in any logged line. A failing line
    // is printed as the test message.
    for (const QString &line : qAsConst(g_logged))
        QVERIFY2(!line.contains("secret1") && !line.contains(QString::fromLatin1(md5)), qPrintable(line));

    // Back to the first page of the list, where the new account shows.
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 0);
    // The card is looked up on the list shown after saving. Its level and audit labels come from
    // the 0 and 1 that were sent.
    QWidget *created = card("wangfang");
    QVERIFY(created);
    QCOMPARE(created->findChild<QLabel *>("labUserLevel")->text(), QStringLiteral("用户"));
    QCOMPARE(created->findChild<QLabel *>("labUserAudit")->text(), QStringLiteral("启用"));

    // The server's refusal is shown as it words it; the form keeps its contents.
    click("btnUserManageCreate");
    // The same name passes every local check, so only the server can refuse it.
    type("txtUserName", "wangfang");
    type("txtPassWord", "secret1");
    type("txtRePassWord", "secret1");
    click("btnCreateUserSave");
    // Exactly one box is shown, and stackedUserManage stays on index 1.
    QCOMPARE(m_fx->boxes().texts(), QStringList({"用户名已存在"}));
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 1);
    QCOMPARE(w<QLineEdit>("txtUserName")->text(), QStringLiteral("wangfang"));
}

void TestMainWndUsers::createChecks_data()
{
    // Each row names the expected warning, the field that must take the focus, and the text that
    // field must show afterwards.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("shownText"); // the focused field's text afterwards
    // A blank name is refused and left as typed, spaces included. " abcd " trims to 4 characters,
    // one below the minimum of 5, and is shown trimmed.
    QTest::newRow("name blank") << "   " << "secret1" << "secret1" << "用户名不能为空！" << "txtUserName" << "   ";
    QTest::newRow("name four") << " abcd " << "secret1" << "secret1" << "用户名长度应为5~30字符！"
                               << "txtUserName" << "abcd";
    // The password follows the same pattern. "  " stays as typed, while " 12345 " trims to 5
    // characters, one below 6; its confirmation matches the trimmed text, so only the length rule
    // fails.
    QTest::newRow("password empty") << "abcde" << "  " << "" << "密码不能为空！" << "txtPassWord" << "  ";
    QTest::newRow("password five") << "abcde" << " 12345 " << "12345" << "密码长度应为6~30字符！"
                                   << "txtPassWord" << "12345";
    // The two differ only in case, so the comparison must be case-sensitive to raise the mismatch.
    QTest::newRow("confirmation case") << "abcde" << "secret1" << "Secret1" << "二次密码不一致！"
                                       << "txtRePassWord" << "Secret1";
}

void TestMainWndUsers::createChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, warning);
    QFETCH(QString, focused);
    QFETCH(QString, shownText);
    openPage();
    click("btnUserManageCreate");
    type("txtUserName", name);
    type("txtPassWord", password);
    type("txtRePassWord", confirmation);
    click("btnCreateUserSave");
    // Exactly one warning per row. Focus is checked on the whole window.
    QCOMPARE(m_fx->boxes().texts(), QStringList({warning}));
    QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>(focused));
    QCOMPARE(w<QLineEdit>(focused)->text(), shownText);
    // No row may let a CreateUser request through.
    QVERIFY(m_fx->requests("user", "CreateUser").isEmpty());
}

void TestMainWndUsers::editSkipsNameChecksAndKeepsThePassword()
{
    // A name stored before the length rule, and a reply that names no id:
    // the form keeps the card's.
    const int id = addAccount("lily", 0);
    QVERIFY(id > 0);
    openPage();
    QWidget *lily = card("lily");
    QVERIFY(lily);
    m_fx->standIn().reply("user/getinfo",
                          R"({"status":"success","message":"ok","data":{"UserName":"lily","TrueName":"李莉",)"
                          R"("Department":"财务部","Mobile":"","UserLevel":0,"Audit":1}})",
                          1);
    // click() emits clicked directly, without a mouse event. The window then fetches the account
    // by userid.
    lily->findChild<QPushButton *>("modItemBtn")->click();
    const RecordedRequest info = m_fx->requests("user", "getinfo").last();
    QCOMPARE(info.fieldNames(), QStringList({"action", "serial", "userid"}));
    QCOMPARE(info.field("userid"), QByteArray::number(id));
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 1);
    QCOMPARE(w<QLabel>("labCreateUserTitle")->text(), QStringLiteral("修改用户"));
    // In edit mode the name is locked, the confirmation is hidden and focus goes to the true name.
    // The boxes follow the reply's UserLevel 0 and Audit 1.
    QVERIFY(!w<QLineEdit>("txtUserName")->isEnabled());
    QVERIFY(w<QLineEdit>("txtRePassWord")->isHidden());
    QCOMPARE(m_fx->window()->focusWidget(), w<QWidget>("txtTrueName"));
    QCOMPARE(w<QLineEdit>("txtTrueName")->text(), QStringLiteral("李莉"));
    QVERIFY(w<QCheckBox>("chkUserAudit")->isChecked());
    QVERIFY(w<QCheckBox>("chkUserLevel")->isEnabled());

    // The hidden confirmation is not read.
    type("txtRePassWord", "other text");
    // The department is trimmed before it is sent and before it is shown on the card.
    type("txtDepartment", " 审计部 ");
    click("btnCreateUserSave");
    QVERIFY(m_fx->boxes().shown().isEmpty());
    const RecordedRequest save = m_fx->requests("user", "ModifyUser").last();
    QCOMPARE(save.fieldNames(), kSaveFields);
    QCOMPARE(save.field("userid"), QByteArray::number(id));
    QCOMPARE(save.field("user"), QByteArray("lily"));
    // A blank password field goes as an empty value, not as the MD5 of an empty string.
    QCOMPARE(save.field("password"), QByteArray());
    QCOMPARE(QString::fromUtf8(save.field("department")), QStringLiteral("审计部"));
    // After saving, the list is shown again and the rebuilt card carries the new department.
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 0);
    QCOMPARE(card("lily")->findChild<QLabel *>("labDepartMent")->text(), QStringLiteral("审计部"));

    // A new password of the wrong length is refused; a good one goes as its MD5.
    card("lily")->findChild<QPushButton *>("modItemBtn")->click();
    // "12345" is 5 characters, one below the minimum of 6, so edit still checks a typed password.
    // "abcdef", at 6 characters, passes.
    type("txtPassWord", "12345");
    click("btnCreateUserSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"密码长度应为6~30字符！"}));
    type("txtPassWord", "abcdef");
    click("btnCreateUserSave");
    // The accepted password goes as its lowercase hex MD5, as it does on create.
    QCOMPARE(m_fx->requests("user", "ModifyUser").last().field("password"),
             QCryptographicHash::hash("abcdef", QCryptographicHash::Md5).toHex());
}

void TestMainWndUsers::administratorsStayOutOfDeletions()
{
    // Level 1 makes rootadmin an administrator. The two level-0 accounts are the ones that can be
    // deleted.
    const int admin = addAccount("rootadmin", 1);
    const int first = addAccount("member01", 0);
    const int second = addAccount("member02", 0);
    openPage();
    QWidget *adminCard = card("rootadmin");
    QVERIFY(adminCard);
    QCOMPARE(adminCard->findChild<QLabel *>("labUserLevel")->text(), QStringLiteral("管理员"));
    // An administrator's card can't be selected or deleted from the list, but it can still be
    // edited.
    QVERIFY(!adminCard->findChild<QCheckBox *>("chkUserId")->isEnabled());
    QVERIFY(!adminCard->findChild<QPushButton *>("delItemBtn")->isEnabled());
    QVERIFY(adminCard->findChild<QPushButton *>("modItemBtn")->isEnabled());

    // With nothing selected, the bulk delete warns and sends no request.
    click("btnUserManageAllDelete");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请选择要删除的用户!"}));
    QVERIFY(m_fx->requests("user", "DelUsers").isEmpty());

    m_fx->boxes().clear();
    // Check-all selects the member cards but leaves the disabled administrator box unchecked.
    w<QCheckBox>("chkUserManageCheckAll")->setChecked(true);
    QVERIFY(!adminCard->findChild<QCheckBox *>("chkUserId")->isChecked());
    click("btnUserManageAllDelete");
    const QList<RecordedRequest> deletes = m_fx->requests("user", "DelUsers");
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().fieldNames(), QStringList({"action", "serial", "userids"}));
    // userids is one comma-joined string. Only membership is checked, not order.
    const QList<QByteArray> ids = deletes.first().field("userids").split(',');
    QVERIFY(ids.contains(QByteArray::number(first)));
    QVERIFY(ids.contains(QByteArray::number(second)));
    QVERIFY(!ids.contains(QByteArray::number(admin)));
    // The tip is looked up through the window's translation of the same key, so the check follows
    // whatever language is loaded.
    QCOMPARE(m_fx->boxes().texts(), QStringList({CMainWnd::tr("VOICETXT_OPERATE_REMOVE_TIP")}));
    // After the delete the list is rebuilt: the administrator remains and member01 is gone.
    QVERIFY(card("rootadmin"));
    QVERIFY(!card("member01"));

    // The stand-in refuses an administrator's deletion on its own account.
    m_fx->boxes().clear();
    // This list reply reports rootadmin with UserLevel 0, so its rebuilt card has delete enabled.
    // arg() inserts the real id, so the request names that account.
    m_fx->standIn().reply("user/pagelist",
                          QStringLiteral(R"({"status":"success","message":"ok","total":1,"data":[{"User_Id":%1,)"
                                         R"("UserName":"rootadmin","UserLevel":0,"Audit":1}]})")
                              .arg(admin)
                              .toUtf8(),
                          1);
    // The refresh fetches the page again and rebuilds the cards from the queued reply.
    click("btnUserManagePageRefresh");
    card("rootadmin")->findChild<QPushButton *>("delItemBtn")->click();
    // A single delete sends DelUser with one userid, unlike the bulk DelUsers.
    QCOMPARE(m_fx->requests("user", "DelUser").last().field("userid"), QByteArray::number(admin));
    // The server's refusal is the last box shown.
    QCOMPARE(m_fx->boxes().texts().last(), QStringLiteral("不能删除管理员"));
}

void TestMainWndUsers::enteringTheTabKeepsAnOpenForm()
{
    openPage();
    // The test leaves a half-filled create form and a search keyword, then switches to another tab
    // and back.
    click("btnUserManageCreate");
    type("txtUserName", "halfdone");
    w<QLineEdit>("editUserManageKeyword")->setText("abc");
    click("btnTabReplaceWord");
    openPage();
    // Returning keeps the form open with its text but clears the keyword, and the list request
    // sent on entering carries an empty key.
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 1);
    QCOMPARE(w<QLineEdit>("txtUserName")->text(), QStringLiteral("halfdone"));
    QCOMPARE(w<QLineEdit>("editUserManageKeyword")->text(), QString());
    QCOMPARE(m_fx->requests("user", "pagelist").last().field("key"), QByteArray());
    // Cancel drops back to the list, which shows the account named by demoUser().
    click("btnCreateUserCancel");
    QCOMPARE(w<QStackedWidget>("stackedUserManage")->currentIndex(), 0);
    QVERIFY(card(m_fx->standIn().demoUser()));
}

int main(int argc, char *argv[])
{
    // Removes the session bus address from the environment before any Qt object is built.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // This attribute must be set before QApplication is constructed, which is why the file has its
    // own main rather than QTEST_MAIN.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndUsers test;
    // qExec runs initTestCase once, then init, the test and cleanup for each test, so every test
    // gets a new fixture and window.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_users.moc"
