#pragma once

#include <QString>
#include <QtGlobal>

// The process-wide message handler: every message of every thread goes to
// data/log/yyyy_MM_dd.log in the working folder.
void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The silent login with a stored account: true only when the server accepted
// it and the login was stored again.
bool checkLogin(QString user, QString pass);

// The web engine refuses to start as root unless its sandbox is off. A user
// who runs the program as root (and the demo, run as root) gets a working
// window: the sandbox is switched off for this process only, and the log says
// so once. Call before the application object exists. Ordinary users keep the
// sandbox. True when it was switched off here.
bool allowWebEngineAsRoot();

// SIGTERM, SIGINT and SIGHUP end the program as its own exit does: the event
// loop ends, the application's aboutToQuit runs (a live meeting's recording
// is written to its WAV file there) and the windows are destroyed before the
// process ends. Call once the application object exists.
void quitOnTerminationSignals();
