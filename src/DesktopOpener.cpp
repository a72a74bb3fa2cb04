#include "DesktopOpener.h"

#include <QDir>
#include <QProcess>

namespace {

DesktopOpener::Hook &hook()
{
    static DesktopOpener::Hook instance;
    return instance;
}

} // namespace

bool DesktopOpener::open(const QString &absolutePath)
{
    // An absolute path starts with "/", so the opener never reads it as an
    // option of its own.
    if (!QDir::isAbsolutePath(absolutePath))
        return false;
    if (hook()) {
        hook()(absolutePath);
        return true;
    }
    return QProcess::startDetached(QStringLiteral("xdg-open"), {absolutePath});
}

void DesktopOpener::setHook(Hook h)
{
    hook() = std::move(h);
}
