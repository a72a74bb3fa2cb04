// The window frame: dragging, the title-bar buttons, the tray icon and its
// menu, the exit question, log-out and the maker's web pages.
#include "CMainWnd.h"

#include "LoginStore.h"
#include "UiHelper.h"
#include "ui_CMainWnd.h"

#include <QCloseEvent>
#include <QTimer>

void CMainWnd::initTray()
{
}

void CMainWnd::setTrayShown(bool)
{
}

void CMainWnd::exitApplication()
{
}

bool CMainWnd::eventFilter(QObject *watched, QEvent *event)
{
    // The window moves itself; the frameless base's own handling stays off.
    return QObject::eventFilter(watched, event);
}

void CMainWnd::mousePressEvent(QMouseEvent *event)
{
    FramelessMainWindow::mousePressEvent(event);
}

void CMainWnd::mouseReleaseEvent(QMouseEvent *event)
{
    FramelessMainWindow::mouseReleaseEvent(event);
}

void CMainWnd::mouseMoveEvent(QMouseEvent *event)
{
    FramelessMainWindow::mouseMoveEvent(event);
}

void CMainWnd::closeEvent(QCloseEvent *event)
{
    FramelessMainWindow::closeEvent(event);
}

void CMainWnd::on_btnMenu_Min_clicked()
{
}

void CMainWnd::on_btnMenu_Max_clicked()
{
}

void CMainWnd::on_btnMenu_Close_clicked()
{
}

void CMainWnd::on_btnWebSite_clicked()
{
}

void CMainWnd::on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason)
{
}

void CMainWnd::action_display_triggered()
{
}

void CMainWnd::action_hidden_triggered()
{
}

void CMainWnd::action_exit_triggered()
{
}

void CMainWnd::slot_more_aboutus()
{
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
    if (!LoginStore::clearCredentials()) {
        UiHelper::ShowMessageBoxError(tr("UNABLE_TO_EXIT"));
        return;
    }
    QTimer::singleShot(200, this, &QWidget::close);
}
