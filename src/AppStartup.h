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
// window: the sandbox is switched off for this process's engine only, and
// the log says so once. The switch goes into the arguments the application
// object is made with (argc and argv then name a list that lives as long as
// the process), where the engine reads it and from where no program started
// by this one (the desktop's opener and what it opens) inherits it. Call
// before the application object exists. Ordinary users keep the sandbox.
// True when it was switched off here.
bool allowWebEngineAsRoot(int &argc, char **&argv);

// SIGTERM, SIGINT and SIGHUP end the program as its own exit does: the event
// loop ends, the application's aboutToQuit runs (a live meeting's recording
// is written to its WAV file there) and the windows are destroyed before the
// process ends. A second one while that goes on ends the process at once,
// with the status 128 + the signal's number. Call once the application
// object exists.
void quitOnTerminationSignals();

// A termination signal came. One taken before the application's own event
// loop runs ends only the wait it interrupted (the silent login's): start-up
// asks this and ends instead of showing a window.
bool terminationRequested();
