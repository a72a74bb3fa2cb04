#pragma once

#include "AppStartup.h"
#include "LoginStore.h"
#include "StandIn.h"
#include "UiHelper.h"

#include <QApplication>

#include <cstdio>

// What a benchmark that shows web views does before its application object,
// as the program and the tests do: no session bus, the web engine's sandbox
// off when running as root, one GL context shared with the web views.
inline void prepareWebBench(int &argc, char **&argv)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    allowWebEngineAsRoot(argc, argv);
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Chinese texts, and a message box (which no benchmark expects) said on
// stderr instead of waiting for a click.
inline void refuseBoxes()
{
    UiHelper::SetChinese();
    UiHelper::setMessageBoxHook([](int, const QString &text) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        return 1;
    });
}

// The stored login of the stand-in's demo user, for a silent login into the
// window.
inline void storeBenchLogin(const StandIn &standIn)
{
    LoginStore::save({{"user_id", 1}, {"username", standIn.demoUser()}, {"asrengineip", "127.0.0.1"},
                      {"userpass", "0123456789abcdef0123456789abcdef"}, {"userlevel", 1}});
}
