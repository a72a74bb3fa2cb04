/*
 * Drives the login window against a StandIn server. Filling in user, password and code and
 * pressing Return in the code field must bring up the main window, hide the login window and its
 * overlay, and show no message box. The one request to /user must carry the password only as its
 * MD5, never as plain or percent-encoded text. The same login window then handles raise messages:
 * "Raise_window_noop", with a capital R, leaves the hidden main window hidden, while
 * "raise_window_noop" shows it. Once the stored credentials are cleared, the lowercase message no
 * longer shows it either.
 */
#include "CMainWnd.h"
#include "CommonUtils.h"
#include "LoginStore.h"
#include "LoginWindowDriver.h"
#include "MessageBoxSpy.h"
#include "StandIn.h"
#include "TestWorkDir.h"
#include "UiHelper.h"

#include <QApplication>
#include <QScopedPointer>
#include <QtTest>

// A successful login opens the main window, which holds web views.
class TestWebLoginWindow : public QObject
{
    Q_OBJECT

private:
    // Searches the top-level widgets for the main window, since the login path creates it without
    // handing it to the test; null until it exists.
    static CMainWnd *mainWindow()
    {
        const auto tops = QApplication::topLevelWidgets();
        for (QWidget *w : tops) {
            if (auto *main = qobject_cast<CMainWnd *>(w))
                return main;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        UiHelper::SetChinese();
        UiHelper::SetStyle(QStringLiteral("red"));
    }

    void successOpensMainWindow()
    {
        StandIn standIn;
        QVERIFY(standIn.isReady());
        TestWorkDir dir(standIn.baseUrl());
        MessageBoxSpy boxes;
        LoginWindowDriver d;
        QVERIFY(d.ready());

        // Return in the code field submits.
        d.fill(standIn.demoUser(), standIn.demoPassword(), QStringLiteral("@code"));
        QTest::keyClick(d.edit("editCaptcha"), Qt::Key_Return);
        // The login round trip to the StandIn is allowed up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && mainWindow()->isVisible(), 20000);
        // Owned from here on, so the main window is deleted when the test ends.
        QScopedPointer<CMainWnd> main(mainWindow());
        QTRY_VERIFY(d.window.isHidden());
        QVERIFY(d.overlay()->isHidden());
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(main->loginUserName(), standIn.demoUser());

        const QList<RecordedRequest> sent = standIn.requests(QStringLiteral("/user"));
        QCOMPARE(sent.size(), 1);
        const QByteArray pass = sent.at(0).field(QStringLiteral("pass"));
        // The pass field must equal the MD5 of the demo password, compared as Latin-1 text.
        QCOMPARE(QString::fromLatin1(pass), CommonUtils::getMd5(standIn.demoPassword()));
        QVERIFY(!sent.at(0).body.contains(QUrl::toPercentEncoding(standIn.demoPassword())));

        // A raise request from a second instance brings the main window back.
        main->hide();
        d.window.slot_handleMessage(QStringLiteral("Raise_window_noop"));
        QVERIFY(main->isHidden());
        d.window.slot_handleMessage(QStringLiteral("raise_window_noop"));
        QVERIFY(main->isVisible());
        QVERIFY(d.window.isHidden());

        // After the log-out forgot the stored login, it does nothing again.
        QVERIFY(LoginStore::clearCredentials());
        main->hide();
        d.window.slot_handleMessage(QStringLiteral("raise_window_noop"));
        QVERIFY(main->isHidden());
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is created, as Qt requires for this attribute.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWebLoginWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_loginwindow.moc"
