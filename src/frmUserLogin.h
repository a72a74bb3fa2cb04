#pragma once

#include "framelesscore/FramelessMainWindow.h"

#include <QPointer>

class CMainWnd;
class Loading;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class UserLoginThread;

namespace Ui {
class frmUserLogin;
}

// The login window: account, password and captcha are checked here, the
// request runs on the login thread behind an overlay, and a successful login
// opens the main window.
class frmUserLogin : public FramelessMainWindow
{
    Q_OBJECT
public:
    explicit frmUserLogin(QWidget *parent = nullptr);
    ~frmUserLogin() override;

    void showLoading(bool show, QString msg);

public slots:
    void slot_callback_userlogin(int ret, QString msg);
    void slot_handleMessage(QString msg);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnSubmit_clicked();
    void on_btnCancel_clicked();
    void on_btnMenu_Close_clicked();
    void on_btnMenu_Min_clicked();

private:
    void buildLoadingLayer();
    // The text of the first failing input check, and the field to fix.
    QString checkInput(QLineEdit **field) const;
    void rejectInput(const QString &text, QLineEdit *field);

    Ui::frmUserLogin *ui;
    QLabel *m_LoadMsg = nullptr;
    Loading *m_loadMovie = nullptr;
    QHBoxLayout *m_LoadingLayout = nullptr;
    QWidget *m_pLoadingLayer = nullptr;
    // Made on a successful login and destroyed with this window (unless its
    // owner destroyed it first).
    QPointer<CMainWnd> m_MainWnd;
    UserLoginThread *m_UserLoginThread = nullptr;
    // From an accepted submit until its result is handled: a second submit
    // meanwhile must not send a second request.
    bool m_LoginPending = false;
};
