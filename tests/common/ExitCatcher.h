#pragma once

#include <climits>
#include <functional>

// Catches the program ending itself inside a test. The program ends through
// QCoreApplication::exit(code), which ends every running event loop; the test
// waits in an event loop of its own and gets the code from it.
class ExitCatcher
{
public:
    static constexpr int kNoExit = INT_MIN;

    // Runs `trigger` (when given) once the loop runs, then runs the loop until
    // the program asks to exit, at most timeoutMs; returns the exit code, or
    // kNoExit when none came. An exit asked outside any event loop cannot be
    // caught (the loop then returns -1 at once): trigger it from here.
    // Afterwards event loops work again; the application's aboutToQuit has
    // been emitted on the way (see the source).
    static int waitForExit(const std::function<void()> &trigger = nullptr, int timeoutMs = 10000);
};
