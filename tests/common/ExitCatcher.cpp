#include "ExitCatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

int ExitCatcher::waitForExit(const std::function<void()> &trigger, int timeoutMs)
{
    QEventLoop loop;
    if (trigger)
        QTimer::singleShot(0, &loop, trigger);
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(kNoExit); });
    const int code = loop.exec();
    // QCoreApplication::exit also marks the application as quitting, and
    // while that mark stands every new event loop (network waits, signal
    // spies) returns at once. Only a run of the application's own loop clears
    // it: run one that ends straight away.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return code;
}
