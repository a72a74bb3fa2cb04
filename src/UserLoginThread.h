#pragma once

#include <QString>
#include <QThread>

// Sends the interactive login off the GUI thread and reports once per run.
class UserLoginThread : public QThread
{
    Q_OBJECT
public:
    UserLoginThread();

    void setUserName(QString userName);
    void setPassWord(QString passWord);

signals:
    // ret 1 for a successful login, 0 for a failed one; msg is the text to show.
    void signal_callback_userlogin(int ret, QString msg);

protected:
    void run() override;

private:
    QString m_UserName;
    QString m_PassWord;
};
