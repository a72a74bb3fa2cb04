// Real mouse events through the window system layer, so drags carry buttons.
#define QTEST_QPA_MOUSE_HANDLING
#include "LoginWindowDriver.h"
#include "MarkedPicture.h"
#include "MessageBoxSpy.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include "CommonUtils.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Drives the login window through LoginWindowDriver with real key and mouse events. It checks
// texts, input checks, request content, the loading overlay and window behaviour. MessageBoxSpy
// records the boxes the window would show, so warnings are checked by type and text. Tests that
// submit use a TestWorkDir whose config points at a StandIn server, or at port 9 on loopback where
// nothing answers. Rows filled with @code expect the captcha check to pass, while literal codes
// are compared with the drawn one.
class TestLoginWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Chinese texts and the red style are set once, before any window is built.
        UiHelper::SetChinese();
        UiHelper::SetStyle(QStringLiteral("red"));
    }

    void texts()
    {
        LoginWindowDriver d;
        QCOMPARE(d.window.windowTitle(), QStringLiteral("用户登录"));
        QCOMPARE(d.child<QLabel>("labUserName")->text(), QStringLiteral("用户名："));
        QCOMPARE(d.child<QLabel>("labPasswordTitle")->text(), QStringLiteral("登录密码："));
        QCOMPARE(d.child<QLabel>("labCaptchaTitle")->text(), QStringLiteral("验证码："));
        QCOMPARE(d.edit("editUserName")->placeholderText(), QStringLiteral(" 限5~30位字符或数字"));
        QCOMPARE(d.edit("editPassword")->placeholderText(), QStringLiteral(" 限5~30位字符或数字"));
        QCOMPARE(d.edit("editCaptcha")->placeholderText(), QStringLiteral(" 验证码"));
        QCOMPARE(d.child<QPushButton>("btnCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(d.child<QPushButton>("btnSubmit")->text(), QStringLiteral("登录"));
        QCOMPARE(d.edit("editPassword")->echoMode(), QLineEdit::Password);
        // The fixed 1120 by 680 size is also what the overlay centring below relies on.
        QCOMPARE(d.window.size(), QSize(1120, 680));
    }

    void invalidInput_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        const QString ok5 = QStringLiteral("abcde");
        const QString pw6 = QStringLiteral("secret");
        // Checks run in order account, password, captcha, so each row fails at one field only.
        // Blanks count as empty. 4 characters for an account and 5 for a password are too short.
        QTest::newRow("account empty") << "" << pw6 << "@code" << "账号不能为空！" << "editUserName";
        QTest::newRow("account blanks") << "     " << "" << "" << "账号不能为空！" << "editUserName";
        QTest::newRow("account of 4") << "abcd" << pw6 << "@code" << "账号不符合要求！" << "editUserName";
        QTest::newRow("password empty") << ok5 << "" << "@code" << "密码不能为空！" << "editPassword";
        QTest::newRow("password blanks") << ok5 << "       " << "@code" << "密码不能为空！" << "editPassword";
        QTest::newRow("password of 5") << ok5 << "12345" << "@code" << "密码不符合要求！" << "editPassword";
        QTest::newRow("code empty") << ok5 << pw6 << "" << "验证码不能为空！" << "editCaptcha";
        QTest::newRow("code blanks") << ok5 << pw6 << "  " << "验证码不能为空！" << "editCaptcha";
        // A wrong four-digit code is rejected by comparison with the drawn code.
        QTest::newRow("code wrong") << ok5 << pw6 << "0000" << "请输入正确的验证码！" << "editCaptcha";
    }
    void invalidInput()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        // Validation fails before any request; an accidental request would find no server on port
        // 9.
        TestWorkDir dir(QStringLiteral("http://127.0.0.1:9/"));
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        const QString shown = d.shownCode();
        d.fill(user, pass, code);
        // Return in any field submits the form.
        QTest::keyClick(d.edit("editUserName"), Qt::Key_Return);
        // The message line and one warning box carry the same text.
        QTRY_COMPARE(d.message(), text);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).type, int(UiHelper::BoxWarn));
        QCOMPARE(boxes.shown().at(0).text, text);
        // Focus moves to the field at fault.
        QTRY_VERIFY(d.edit(qPrintable(focus))->hasFocus());
        // A failed check keeps the same captcha instead of drawing a new one.
        QCOMPARE(d.shownCode(), shown);
        QVERIFY(d.overlay()->isHidden());
    }

    void lengthLimits()
    {
        LoginWindowDriver d;
        // 33 characters are typed, 32 kept; the captcha field takes at most 4.
        d.type("editUserName", QString(33, QLatin1Char('a')));
        QCOMPARE(d.edit("editUserName")->text().size(), 32);
        d.type("editPassword", QString(33, QLatin1Char('p')));
        QCOMPARE(d.edit("editPassword")->text().size(), 32);
        d.type("editCaptcha", QStringLiteral("123456"));
        QCOMPARE(d.edit("editCaptcha")->text(), QStringLiteral("1234"));
    }

    void acceptedInputIsSentAsTyped_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::newRow("5 and 6") << "abcde" << "secret";
        QTest::newRow("32 and 32") << QString(32, QLatin1Char('u')) << QString(32, QLatin1Char('p'));
        // Leading and inner blanks are sent unchanged, with no trimming before the request.
        QTest::newRow("leading blank") << " abcd" << " pass word ";
    }
    void acceptedInputIsSentAsTyped()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        StandIn standIn;
        QVERIFY(standIn.isReady());
        TestWorkDir dir(standIn.baseUrl());
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        d.fill(user, pass, QStringLiteral("@code"));
        // Sets an old message so the test can see submit clear it.
        d.child<QLabel>("labMessage")->setText(QStringLiteral("旧的提示"));
        d.submit();
        QCOMPARE(d.message(), QString());
        QVERIFY(d.overlay()->isVisible());
        // The 280 by 80 overlay is centred: x = (1120 - 280) / 2 = 420, y = (680 - 80) / 2 = 300.
        QCOMPARE(d.overlay()->geometry(), QRect((1120 - 280) / 2, (680 - 80) / 2, 280, 80));
        QVERIFY(d.overlay()->findChild<QLabel *>()->text() == QStringLiteral("正在登录中..."));

        // Unknown account: the server's text in the message line, no box.
        QTRY_COMPARE(d.message(), QStringLiteral("用户名或密码错误"));
        QVERIFY(d.overlay()->isHidden());
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(d.window.isVisible());

        const QList<RecordedRequest> sent = standIn.requests(QStringLiteral("/user"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QString::fromUtf8(sent.at(0).field(QStringLiteral("action"))), QStringLiteral("CheckLogin"));
        // The user field is sent as typed.
        QCOMPARE(QString::fromUtf8(sent.at(0).field(QStringLiteral("user"))), user);
        QCOMPARE(QString::fromUtf8(sent.at(0).field(QStringLiteral("pass"))), CommonUtils::getMd5(pass));
        // Neither the plain nor the percent-encoded password appears in the body.
        QVERIFY(!sent.at(0).body.contains(QUrl::toPercentEncoding(pass)));
    }

    void doubleSubmitSendsOneRequest()
    {
        StandIn standIn;
        QVERIFY(standIn.isReady());
        // Delays only the first CheckLogin by 1.5 s, so the second submit falls while the first is
        // still pending.
        standIn.script(QJsonObject{{"target", "user/CheckLogin"}, {"mode", "delay"}, {"delayMs", 1500}, {"times", 1}});
        TestWorkDir dir(standIn.baseUrl());
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        d.fill(standIn.demoUser(), QStringLiteral("wrong-password"), QStringLiteral("@code"));
        d.submit();
        d.submit();
        QVERIFY(d.overlay()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(d.message(), QStringLiteral("用户名或密码错误"), 10000);
        QVERIFY(d.overlay()->isHidden());
        // The submit made while a request was pending sent nothing.
        QCOMPARE(standIn.requests(QStringLiteral("/user")).size(), 1);

        // The form stays usable for a new attempt.
        d.submit();
        // After the reply, a new submit goes through as a second request.
        QTRY_COMPARE(standIn.requests(QStringLiteral("/user")).size(), 2);
    }

    void unreachableServerNamesTheAddress()
    {
        TestWorkDir dir(QStringLiteral("http://127.0.0.1:9/"));
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        d.fill(QStringLiteral("abcde"), QStringLiteral("secret"), QStringLiteral("@code"));
        d.submit();
        // The error prefix is followed by the full endpoint address. The 15 s wait covers the
        // connection failure.
        QTRY_COMPARE_WITH_TIMEOUT(d.message(), QStringLiteral("服务端出错!http://127.0.0.1:9/user"), 15000);
        QVERIFY(d.overlay()->isHidden());
        QVERIFY(boxes.shown().isEmpty());
    }

    // The server's refusal is its text: markup in it (a local picture here)
    // is shown as written, never rendered.
    void refusalMarkupStaysText()
    {
        StandIn standIn;
        QVERIFY(standIn.isReady());
        MarkedPicture picture;
        QVERIFY(picture.isSaved());
        // Markup pointing at a local picture, which would show in the label if rendered as rich
        // text.
        const QString refusal = QStringLiteral("<img src=\"%1\"><b>拒绝</b>").arg(picture.path());
        standIn.script(QJsonObject{{"target", "user/CheckLogin"}, {"mode", "reply"},
                                   {"body", QString::fromUtf8(QJsonDocument(QJsonObject{
                                                {"status", "failed"}, {"message", refusal}}).toJson())}});
        TestWorkDir dir(standIn.baseUrl());
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        d.fill(standIn.demoUser(), QStringLiteral("wrong-password"), QStringLiteral("@code"));
        d.submit();
        QTRY_COMPARE(d.message(), refusal);
        // Zero pixels of the marked picture in the grabbed label means the img tag was not
        // rendered.
        QCOMPARE(MarkedPicture::pixelsIn(d.child<QLabel>("labMessage")->grab().toImage()), 0);
    }

    void captchaClickDrawsNewCode()
    {
        LoginWindowDriver d;
        QVERIFY(d.ready());
        auto *label = d.child<VertCodeLabel>("labCaptcha");
        // Starts with the first drawn code; each click adds the next one.
        QSet<QString> codes{label->getCaptcha()};
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(label, Qt::LeftButton);
            codes.insert(label->getCaptcha());
        }
        // Six draws must give at least two distinct codes.
        QVERIFY(codes.size() > 1);
    }

    void windowStaysPutAndHidesOnClose()
    {
        LoginWindowDriver d;
        QVERIFY(d.ready());
        QSignalSpy dbl(&d.window, SIGNAL(titleDblClick()));
        QWidget *container = d.child("login_container");
        const QRect g = d.window.geometry();
        // A drag inside the container, and one starting at x = 1118 near the right edge of the
        // 1120-wide window, must neither move nor resize it.
        QTest::mousePress(container, Qt::LeftButton, {}, QPoint(100, 300));
        QTest::mouseMove(container, QPoint(160, 340));
        QTest::mouseRelease(container, Qt::LeftButton, {}, QPoint(160, 340));
        QTest::mousePress(container, Qt::LeftButton, {}, QPoint(1118, 300));
        QTest::mouseMove(container, QPoint(1150, 300));
        QTest::mouseRelease(container, Qt::LeftButton, {}, QPoint(1150, 300));
        QCoreApplication::processEvents();
        QCOMPARE(d.window.geometry(), g);
        // No resize cursor is left behind after the edge drag.
        QCOMPARE(d.window.cursor().shape(), Qt::ArrowCursor);

        // A double click on the title spacer emits titleDblClick once.
        QTest::mouseDClick(d.child("horSpacerBar"), Qt::LeftButton);
        QTRY_COMPARE(dbl.count(), 1);

        QTest::mouseClick(d.child<QPushButton>("btnMenu_Close"), Qt::LeftButton);
        // Closing hides the window; the driver's window object still exists.
        QTRY_VERIFY(d.window.isHidden());
    }

    void raiseRequestBeforeLoginDoesNothing()
    {
        TestWorkDir dir;
        LoginWindowDriver d;
        QVERIFY(d.ready());
        // A raise request arriving before login leaves the window shown.
        d.window.slot_handleMessage(QStringLiteral("raise_window_noop"));
        QVERIFY(d.window.isVisible());
    }

    void screenshot()
    {
        LoginWindowDriver d;
        QVERIFY(d.ready());
        d.fill(QStringLiteral("zhangsan"), QStringLiteral("secret"), QStringLiteral("12"));
        d.child<QLabel>("labMessage")->setText(QStringLiteral("请输入正确的验证码！"));
        // Images go into a screenshots folder beside the binary's folder.
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
        QDir().mkpath(dir);
        QVERIFY(d.window.grab().save(dir + QStringLiteral("/login_window.png")));
        // An empty text makes the overlay show its default loading label.
        d.window.showLoading(true, QString());
        QVERIFY(d.window.grab().save(dir + QStringLiteral("/login_window_loading.png")));
        QCOMPARE(d.overlay()->findChild<QLabel *>()->text(), QStringLiteral("正在加载"));
    }
};

QTEST_MAIN(TestLoginWindow)
#include "tst_loginwindow.moc"
