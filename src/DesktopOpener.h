#pragma once

#include <QString>

#include <functional>

class QUrl;

// Hands a file, folder or web address to the desktop's file opener, which
// picks the program for it. The target is passed as the opener's one
// argument, never through a shell, and the opener is not waited for: a slow
// or hanging program never holds the window. Its exit is read when it comes,
// and an opener that says it failed (no program for the file, say) is told to
// the user, as one that cannot be started is; one that fails once the
// program is quitting is logged only. Tests set a hook that records the
// target instead of starting anything.
class DesktopOpener
{
public:
    static void openForUser(const QString &absolutePath);
    // Only web addresses should come here; the caller checks the scheme.
    static void openWebPageForUser(const QUrl &url);

    using Hook = std::function<void(const QString &target)>;
    static void setHook(Hook hook);
};
