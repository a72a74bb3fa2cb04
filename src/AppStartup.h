#pragma once

#include <QString>
#include <QtGlobal>

// The process-wide message handler: every message of every thread goes to
// data/log/yyyy_MM_dd.log in the working folder.
void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The silent login with a stored account: true only when the server accepted
// it and the login was stored again.
bool checkLogin(QString user, QString pass);
