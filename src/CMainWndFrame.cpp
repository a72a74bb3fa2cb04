// The window frame: dragging, the title-bar buttons, the tray icon and its
// menu, the exit question, log-out and the maker's web pages.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "DesktopOpener.h"
#include "LoginStore.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

const char kMaximizeSheet[] =
    "QPushButton#btnMenu_Max{background-image:url(:/image/public/btn_wnd_white_max.png);} "
    "QPushButton#btnMenu_Max:hover{background-image:url(:/image/public/btn_wnd_white_max_hovered.png);} "
    "QPushButton#btnMenu_Max:pressed{background-image:url(:/image/public/btn_wnd_white_max_pushed.png);}";
const char kRestoreSheet[] =
    "QPushButton#btnMenu_Max{background-image:url(:/image/public/btn_wnd_white_restore.png);} "
    "QPushButton#btnMenu_Max:hover{background-image:url(:/image/public/btn_wnd_white_restore_hovered.png);} "
    "QPushButton#btnMenu_Max:pressed{background-image:url(:/image/public/btn_wnd_white_restore_pushed.png);}";

// The maker's pages, settings of appconfig.ini (group "config").
const char kWebSiteKey[] = "website_url";
const char kWebSiteDefault[] = "https://www.varnexa.com/";
const char kAboutUsKey[] = "aboutus_url";
const char kAboutUsDefault[] = "https://www.varnexa.com/About/";

// How long quitting waits for an upload in flight to give up.
constexpr int kUploadShutdownMs = UploadVoiceThread::kShutdownTimeoutMs;

QAction *trayAction(QObject *owner, const char *objectName, const char *icon, const char *textKey)
{
    auto action = new QAction(QIcon(QLatin1String(icon)), QCoreApplication::translate("TolvFrmMain", textKey), owner);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

// Hands a configured page to the desktop's browser. Only web addresses go
// there: the desktop opener would just as well open a local file or start a
// program for whatever an edited setting names.
void openWebPage(const char *key, const char *fallback)
{
    const QSettings settings(CommonUtils::getCurrentPath() + QStringLiteral("/appconfig.ini"), QSettings::IniFormat);
    const QString text = settings.value(QStringLiteral("config/") + QLatin1String(key), QLatin1String(fallback))
                             .toString()
                             .trimmed();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning().noquote() << "appconfig.ini" << key << "is not a web address, not opened:" << text;
        return;
    }
    DesktopOpener::openWebPageForUser(url);
}

} // namespace

void CMainWnd::initTray()
{
    m_SysTrayIcon = new QSystemTrayIcon(this);
    m_SysTrayIcon->setIcon(QIcon(QStringLiteral(":/image/logo.ico")));
    m_SysTrayIcon->setToolTip(tr("Varnexa"));

    m_ActionDisplay = trayAction(this, "ActionDisplay", ":/image/menu/action_display.png", "Display main window");
    m_ActionHidden = trayAction(this, "ActionHidden", ":/image/menu/action_hidden.png", "Hide main window");
    m_ActionExit = trayAction(this, "ActionExit", ":/image/menu/action_exit.png", "Exit application");
    m_ActionDisplay->setVisible(false);
    connect(m_ActionDisplay, &QAction::triggered, this, &CMainWnd::action_display_triggered);
    connect(m_ActionHidden, &QAction::triggered, this, &CMainWnd::action_hidden_triggered);
    connect(m_ActionExit, &QAction::triggered, this, &CMainWnd::action_exit_triggered);

    m_SysTrayMenu = new QMenu(this);
    m_SysTrayMenu->addAction(m_ActionDisplay);
    m_SysTrayMenu->addAction(m_ActionHidden);
    m_SysTrayMenu->addAction(m_ActionExit);
    m_SysTrayIcon->setContextMenu(m_SysTrayMenu);
    connect(m_SysTrayIcon, &QSystemTrayIcon::activated, this, &CMainWnd::on_activatedSysTrayIcon);
    m_SysTrayIcon->show();
}

// Shows the window (shown true) or hides it to the tray; the tray menu then
// offers the opposite.
void CMainWnd::setTrayShown(bool shown)
{
    if (shown) {
        // A minimised window comes back as it was before (normal or maximised).
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    } else {
        hide();
    }
    m_ActionDisplay->setVisible(!shown);
    m_ActionHidden->setVisible(shown);
}

void CMainWnd::exitApplication()
{
    m_IsClose = true;
    hide();
    m_SysTrayIcon->hide();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != this && window->isVisible())
            window->close();
    }
    keepLiveRecording();
    // An upload in flight is called off rather than cut by the process end.
    if (!m_UploadVoice.shutdown(kUploadShutdownMs))
        qWarning() << "quitting while the upload worker still runs";
    QCoreApplication::exit(0);
}

bool CMainWnd::eventFilter(QObject *watched, QEvent *event)
{
    // The window is drawn as this exposure is handled; what it does not show
    // yet is made in the next idle moment.
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, &CMainWnd::completeConstruction);
    }
    // The window moves itself; the frameless base's own handling stays off:
    // no edge resizing, and a double click on the title bar does nothing.
    return QObject::eventFilter(watched, event);
}

void CMainWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        FramelessMainWindow::mousePressEvent(event);
        return;
    }
    m_bDrag = true;
    mouseStartPoint = event->globalPos();
    windowTopLeftPoint = frameGeometry().topLeft();
    event->accept();
}

void CMainWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bDrag) {
        FramelessMainWindow::mouseMoveEvent(event);
        return;
    }
    move(windowTopLeftPoint + (event->globalPos() - mouseStartPoint));
    event->accept();
}

void CMainWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDrag = false;
    FramelessMainWindow::mouseReleaseEvent(event);
}

void CMainWnd::closeEvent(QCloseEvent *event)
{
    if (m_IsClose) {
        event->accept();
        return;
    }
    // A meeting's recording, upload or unsaved sentences: the question says
    // what quitting does to them.
    const QString stake = liveWorkAtStake();
    const QString question = tr("MAIN_EXIT_SYSTEM_REMIND");
    if (UiHelper::ShowMessageBoxQuesion(stake.isEmpty() ? question : stake + QLatin1Char('\n') + question) != 1) {
        event->ignore();
        return;
    }
    event->accept();
    exitApplication();
}

void CMainWnd::on_btnMenu_Min_clicked()
{
    showMinimized();
}

void CMainWnd::on_btnMenu_Max_clicked()
{
    if (isMaximized()) {
        showNormal();
        ui->btnMenu_Max->setStyleSheet(QLatin1String(kMaximizeSheet));
        ui->btnMenu_Max->setToolTip(tr("maximize"));
    } else {
        showMaximized();
        ui->btnMenu_Max->setStyleSheet(QLatin1String(kRestoreSheet));
        ui->btnMenu_Max->setToolTip(tr("restore"));
    }
}

void CMainWnd::on_btnMenu_Close_clicked()
{
    // The program lives on in the tray; only the tray's exit ends it.
    setTrayShown(false);
}

void CMainWnd::on_btnWebSite_clicked()
{
    openWebPage(kWebSiteKey, kWebSiteDefault);
}

void CMainWnd::slot_more_aboutus()
{
    openWebPage(kAboutUsKey, kAboutUsDefault);
}

void CMainWnd::on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        // Some tray hosts pop the menu up themselves before they report the click.
        if (!m_SysTrayMenu->isVisible())
            m_SysTrayMenu->exec(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        setTrayShown(true);
        break;
    default:
        break;
    }
}

void CMainWnd::action_display_triggered()
{
    setTrayShown(true);
}

void CMainWnd::action_hidden_triggered()
{
    setTrayShown(false);
}

void CMainWnd::action_exit_triggered()
{
    close();
}

void CMainWnd::slot_handleMessage(const QString &msg)
{
    if (msg != QLatin1String("raise_window_noop"))
        return;
    if (isHidden())
        show();
    else
        activateWindow();
}

void CMainWnd::slot_more_safeexit()
{
    // The stored login goes first, so a refused exit question still leaves
    // nothing for the next start to log in with. The file stays owner-only.
    if (!LoginStore::clearCredentials()) {
        UiHelper::ShowMessageBoxError(tr("UNABLE_TO_EXIT"));
        return;
    }
    QTimer::singleShot(200, this, &QWidget::close);
}
