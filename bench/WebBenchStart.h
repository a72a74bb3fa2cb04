#pragma once

#include "AppStartup.h"

#include <QApplication>

// What a benchmark that shows web views does before its application object,
// as the program and the tests do: no session bus, the web engine's sandbox
// off when running as root, one GL context shared with the web views.
inline void prepareWebBench()
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    allowWebEngineAsRoot();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
