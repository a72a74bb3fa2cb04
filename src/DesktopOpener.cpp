#include "DesktopOpener.h"

#include "UiHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

namespace {

// Starting is fork and exec: it either happens at once or not at all.
constexpr int kStartLimitMs = 5000;

DesktopOpener::Hook &hook()
{
    static DesktopOpener::Hook instance;
    return instance;
}

void tellCannotStart(const QString &target)
{
    qWarning().noquote() << "no program could be started to open" << target;
    UiHelper::ShowMessageBoxError(
        QStringLiteral("无法打开“%1”：系统中没有能打开它的程序（请安装 xdg-utils）。").arg(target));
}

// Set once the application's event loop has ended.
bool loopEnded = false;

// Whether the program is on its way out: its event loop has ended (a long
// recording may still be written, the upload worker may still be ending) or
// the application object is being destroyed, which ends the openers still
// running and reads their exit. Nobody is there to answer a box then, and a
// widget made while the application object goes takes the program down.
bool quitting()
{
    return loopEnded || QCoreApplication::closingDown();
}

void watchForQuit()
{
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { loopEnded = true; });
}

void tellOpenerFailed(const QString &target, int exitCode)
{
    qWarning().noquote() << "xdg-open exited with" << exitCode << "on" << target;
    if (quitting())
        return;
    UiHelper::ShowMessageBoxError(
        QStringLiteral("无法打开“%1”：系统中没有能打开它的程序，或该程序启动失败。").arg(target));
}

// Starts the opener on the target; false when it cannot be started. The
// process belongs to the application, not to a window, so a window that
// closes meanwhile neither kills it nor is told about it; it deletes itself
// once it has exited. The opener may hand off and exit at once, or stay for
// as long as the program it started: its exit status is read whenever it
// comes. An opener ended by a signal (the program quitting, the session
// ending) has nothing to report; a failure reported while the program
// quits is logged only.
bool startOpener(const QString &target, const QString &shownTarget)
{
    watchForQuit();
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({target});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(opener, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), opener,
                     [opener, shownTarget](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && exitCode != 0)
                             tellOpenerFailed(shownTarget, exitCode);
                     });
    opener->start();
    if (opener->waitForStarted(kStartLimitMs))
        return true;
    qWarning().noquote() << "xdg-open could not be started:" << opener->errorString();
    delete opener;
    return false;
}

} // namespace

void DesktopOpener::openForUser(const QString &absolutePath)
{
    const QString shown = QDir::toNativeSeparators(absolutePath);
    // An absolute path starts with "/", so the opener never reads it as an
    // option of its own.
    if (!QDir::isAbsolutePath(absolutePath)) {
        tellCannotStart(shown);
        return;
    }
    if (hook()) {
        hook()(absolutePath);
        return;
    }
    if (!startOpener(absolutePath, shown))
        tellCannotStart(shown);
}

void DesktopOpener::openWebPageForUser(const QUrl &url)
{
    const QString address = url.toString();
    if (hook()) {
        hook()(address);
        return;
    }
    // Without the desktop's opener, Qt tries the browsers the environment
    // names or it knows.
    if (!startOpener(QString::fromLatin1(url.toEncoded()), address) && !QDesktopServices::openUrl(url))
        tellCannotStart(address);
}

void DesktopOpener::setHook(Hook h)
{
    hook() = std::move(h);
}
