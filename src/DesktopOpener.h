#pragma once

#include <QString>

#include <functional>

class QUrl;

// Hands a file or folder to the desktop's file opener, which picks the
// program for it. The path is passed as the opener's one argument, never
// through a shell, and the opener is not waited for: a slow or hanging
// program never holds the window. Tests set a hook that records the path
// instead of starting anything.
class DesktopOpener
{
public:
    // False when the opener could not be started.
    static bool open(const QString &absolutePath);
    // The same for what the user asked to see: when nothing could be
    // started for it, a message box says so instead of nothing happening.
    static void openForUser(const QString &absolutePath);
    // A web address, to the desktop's browser, told the same way.
    static void openWebPageForUser(const QUrl &url);

    using Hook = std::function<void(const QString &absolutePath)>;
    static void setHook(Hook hook);
};
