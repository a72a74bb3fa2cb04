/*
 * Runs one login request on the worker thread with the user name and the hashed password set
 * beforehand. It then emits signal_callback_userlogin exactly once, mapping the request's verdict
 * to ret 1 or 0.
 */
#include "UserLoginThread.h"

#include "CommonUtils.h"
#include "LoginRequest.h"

#include <QCoreApplication>

UserLoginThread::UserLoginThread() = default;

void UserLoginThread::setUserName(QString userName)
{
    m_UserName = userName;
}

void UserLoginThread::setPassWord(QString passWord)
{
    m_PassWord = passWord;
}

void UserLoginThread::run()
{
    // Only the hash of the typed password ever leaves the machine.
    const QByteArray reply = LoginRequest::send(m_UserName, CommonUtils::getMd5(m_PassWord));
    QString serverMessage;
    switch (LoginRequest::evaluate(reply, &serverMessage)) {
    case LoginRequest::Stored:
        emit signal_callback_userlogin(
            1, QCoreApplication::translate("UserLoginThread", "LOGIN_SUCCEEDED"));
        break;
    // The failure text ends with the login address, so the user sees which server gave no reply.
    case LoginRequest::NoReply:
        emit signal_callback_userlogin(0, QStringLiteral("服务端出错!") + LoginRequest::loginUrl());
        break;
    case LoginRequest::Refused:
        emit signal_callback_userlogin(0, serverMessage);
        break;
    // Any other verdict counts as a failure with no text to show.
    default:
        emit signal_callback_userlogin(0, QString());
        break;
    }
}
