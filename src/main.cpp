#include "AppStartup.h"
#include "CMainWnd.h"
#include "LoginStore.h"
#include "QtSingleApplication.h"
#include "UiHelper.h"
#include "frmUserLogin.h"

#include <QDebug>
#include <QTextCodec>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The editors' web views share one GL context with the rest of the program.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(outputMessage);
    allowWebEngineAsRoot(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));

    QtSingleApplication app(QStringLiteral("Varnexa"), argc, argv);
    // A lock we cannot trust (another user's, or one that cannot be checked)
    // is not a running instance: say so instead of leaving silently.
    if (!app.lockError().isEmpty()) {
        UiHelper::SetChinese();
        UiHelper::ShowMessageBoxError(QStringLiteral("程序无法启动：%1").arg(app.lockError()));
        return 1;
    }
    if (app.isRunning()) {
        app.sendMessage(QStringLiteral("raise_window_noop"), 4000);
        return 0;
    }

    UiHelper::SetChinese();
    UiHelper::SetStyle(QStringLiteral("red"));

    quitOnTerminationSignals();

    // The windows are owned here and destroyed, in order, when the event loop
    // has ended and before the application object goes: the main window's
    // destructor ends its work (a running recording among it).
    std::unique_ptr<CMainWnd> mainWnd;
    std::unique_ptr<frmUserLogin> login;
    const QString user = LoginStore::storedUserName();
    const QString pass = user.isEmpty() ? QString() : LoginStore::storedUserPass();
    const bool loggedIn = !user.isEmpty() && !pass.isEmpty() && checkLogin(user, pass);
    // A termination signal during the wait ended only the wait: the program
    // ends here, before a window shows.
    if (terminationRequested())
        return 0;
    QWidget *shown = nullptr;
    if (loggedIn) {
        qDebug() << "start-up: silent login accepted, showing the main window";
        mainWnd = std::make_unique<CMainWnd>();
        mainWnd->show();
        QObject::connect(&app, &QtSingleApplication::messageReceived, mainWnd.get(), &CMainWnd::slot_handleMessage);
        shown = mainWnd.get();
    } else {
        qDebug() << "start-up: showing the login window";
        login = std::make_unique<frmUserLogin>();
        login->setResizeEnable(false);
        login->show();
        QObject::connect(&app, &QtSingleApplication::messageReceived, login.get(), &frmUserLogin::slot_handleMessage);
        shown = login.get();
    }
    app.setActivationWindow(shown, true);
    // One taken while the windows were made (in a wait of their own) ended
    // only that wait as well.
    return terminationRequested() ? 0 : app.exec();
}
