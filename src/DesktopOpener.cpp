#include "DesktopOpener.h"

#include "UiHelper.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

namespace {

DesktopOpener::Hook &hook()
{
    static DesktopOpener::Hook instance;
    return instance;
}

void tellCannotOpen(const QString &target)
{
    qWarning().noquote() << "no program could be started to open" << target;
    UiHelper::ShowMessageBoxError(
        QStringLiteral("无法打开“%1”：系统中没有能打开它的程序（请安装 xdg-utils）。").arg(target));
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

void DesktopOpener::openForUser(const QString &absolutePath)
{
    if (!open(absolutePath))
        tellCannotOpen(QDir::toNativeSeparators(absolutePath));
}

void DesktopOpener::openWebPageForUser(const QUrl &url)
{
    // Qt tries the desktop's opener first and then the browsers it knows.
    if (!QDesktopServices::openUrl(url))
        tellCannotOpen(url.toString());
}

void DesktopOpener::setHook(Hook h)
{
    hook() = std::move(h);
}
