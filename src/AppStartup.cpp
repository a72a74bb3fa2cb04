#include "AppStartup.h"

#include "CommonUtils.h"
#include "LoginRequest.h"
#include "public/OwnerOnlyFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Link-shortener addresses turn up in third-party page scripts' console noise.
const char kShortLinkPrefix[] = "https://bit.ly/";

bool isNoise(const QMessageLogContext &context, const QString &msg)
{
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    return file.contains(QLatin1String("qpnghandler.cpp")) || msg.contains(QLatin1String("sRGB"))
           || msg.contains(QLatin1String("onSelectionChange")) || msg.contains(QLatin1String(kShortLinkPrefix));
}

QString levelText(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    case QtInfoMsg:
        return QStringLiteral("QtInfoMsg");
    }
    return QString();
}

// The log holds user names and meeting activity: owner-only, like the
// stored login, the folder as well. A folder or log left readable to others
// (by an earlier version) is narrowed on the next line written. The file is
// created owner-only, never readable by others for a moment. What its file
// system refused to narrow is said in refusals, for the log itself.
bool openOwnerOnly(const QString &folder, const QString &path, QFile *file, QStringList *refusals)
{
    if (!OwnerOnlyFile::makeFolder(folder, refusals))
        return false;
    file->setFileName(path);
    return OwnerOnlyFile::open(*file, QIODevice::WriteOnly | QIODevice::Append, refusals);
}

// One line of the log, without its line end.
QString logLine(QtMsgType type, const QMessageLogContext &context, const QDateTime &time, const QString &msg)
{
    const QString contextText = QStringLiteral("File:(%1) Line:(%2) Fun:(%3)")
                                    .arg(QString::fromUtf8(context.file ? context.file : ""))
                                    .arg(context.line)
                                    .arg(QString::fromUtf8(context.function ? context.function : ""));
    // Messages carry outside text (server replies, file names): a line break
    // in it would let that text forge log lines of its own, so every message
    // stays on its one line with its breaks written as \r and \n.
    QString text = msg;
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QStringLiteral("%1 %2 %3 %4")
        .arg(levelText(type), contextText,
             QStringLiteral("(%1)").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))), text);
}

// The pair on which a termination signal reaches the event loop: the
// handler writes to [0], the loop reads [1]. Both ends are non-blocking: a
// handler must never wait, and one byte waiting is as good as many.
int terminationPipe[2] = {-1, -1};
// The first termination signal taken; 0 while none came.
volatile sig_atomic_t terminationSignal = 0;

// Runs on whichever thread the signal interrupts, so it may only do what is
// safe there: it leaves errno as it found it, and it never blocks.
void onTerminationSignal(int signal)
{
    // The program is already on its way out and the user wants it gone now:
    // a running recording's audio is on disk as it comes in, and the next
    // opening of the meeting takes it into the meeting's recording.
    if (terminationSignal != 0)
        ::_exit(128 + signal);
    terminationSignal = signal;
    const int savedErrno = errno;
    const char byte = 1;
    const ssize_t written = ::write(terminationPipe[0], &byte, 1);
    (void)written;
    errno = savedErrno;
}

// The program's arguments with the web engine's switches after them, kept
// as long as the application object made with them, that is, as long as the
// process.
char **withEngineSwitches(int &argc, char **argv, const QStringList &switches)
{
    static std::vector<QByteArray> added;
    static std::vector<char *> arguments;
    for (const QString &s : switches)
        added.push_back(s.toLocal8Bit());
    arguments.assign(argv, argv + argc);
    for (QByteArray &s : added)
        arguments.push_back(s.data());
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    return arguments.data();
}

} // namespace

void outputMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (isNoise(context, msg))
        return;
    // A message raised while this handler runs never comes back into it (Qt
    // writes it to the standard error): what the log's own folder and file
    // refuse to narrow is handed back as refusals and written here instead.
    // Recursive all the same, so that a call on the same thread cannot hang.
    static QRecursiveMutex mutex;
    QMutexLocker lock(&mutex);

    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = QStringLiteral("%1/%2/log/").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"));
    QString path = folder + now.toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral(".log");
    path.replace(QLatin1String("//"), QLatin1String("/"));
    QFile file;
    QStringList refusals;
    if (!openOwnerOnly(folder, path, &file, &refusals))
        return;
    QTextStream stream(&file);
    for (const QString &refusal : qAsConst(refusals))
        stream << logLine(QtWarningMsg, QMessageLogContext(), now, refusal) << "\r\n";
    stream << logLine(type, context, now, msg) << "\r\n";
    stream.flush();
    file.close();
}

bool checkLogin(QString user, QString pass)
{
    return LoginRequest::evaluate(LoginRequest::send(user, pass), nullptr) == LoginRequest::Stored;
}

bool allowWebEngineAsRoot(int &argc, char **&argv)
{
    if (::geteuid() != 0)
        return false;
    static char noSandbox[] = "--no-sandbox";
    const bool disabled = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")
                          || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String(noSandbox))
                          || std::any_of(argv, argv + argc, [](const char *arg) { return qstrcmp(arg, noSandbox) == 0; });
    if (disabled)
        return false;
    // The engine takes its switches from the arguments, where nothing
    // started from here (the desktop's opener and what it opens) inherits
    // them. Flags in its own variable take the place of the arguments: they
    // move there too, so that the variable cannot carry the switch either.
    QStringList switches = QProcess::splitCommand(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    switches << QLatin1String(noSandbox);
    argv = withEngineSwitches(argc, argv, switches);
    qWarning() << "start-up: running as root, the web engine runs without its sandbox";
    return true;
}

bool terminationRequested()
{
    return terminationSignal != 0;
}

void quitOnTerminationSignals()
{
    if (terminationPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, terminationPipe) != 0) {
        qWarning() << "start-up: no termination signal handling:" << qt_error_string(errno);
        return;
    }
    auto *notifier = new QSocketNotifier(terminationPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char bytes[64];
        while (::read(terminationPipe[1], bytes, sizeof bytes) > 0) {
        }
        notifier->setEnabled(false);
        qWarning() << "termination signal: quitting";
        // Before the application's own event loop runs (the silent login's
        // wait) this ends only the wait; start-up asks terminationRequested().
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
