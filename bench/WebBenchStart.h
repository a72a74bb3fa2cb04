#pragma once

#include "AppStartup.h"

#include <QApplication>

// What a benchmark that shows web views does before its application object,
// as the program and the tests do: no session bus, the web engine's sandbox
// off when running as root, one GL context shared with the web views.
inline void prepareWebBench(int &argc, char **&argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    allowWebEngineAsRoot(argc, argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
