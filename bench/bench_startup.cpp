// Start-up time: from process start to the login window on screen, and to
// the main window on screen after a silent login, with the process's
// resident memory at each point. Needs a display (Xvfb will do).
#include "CommonUtils.h"
#include "LoginStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace {

// Windows of other programs come and go while the tree is walked: a window
// that is gone by the time it is asked about (BadWindow and the like) is
// simply not the one looked for. Xlib's default handler would end the
// benchmark instead.
int ignoreGoneWindows(Display *, XErrorEvent *)
{
    return 0;
}

// A viewable top-level window owned by the process, found through _NET_WM_PID.
bool hasVisibleWindow(Display *display, Window window, qint64 pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success && data) {
            const bool mine = count == 1 && *reinterpret_cast<unsigned long *>(data) == quint64(pid);
            XFree(data);
            if (mine)
                return true;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            found = hasVisibleWindow(display, children[i], pid);
        if (children)
            XFree(children);
    }
    return found;
}

long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct Sample { double ms; long rssKb; };

Sample startAndWait(const QString &workDir)
{
    Display *display = XOpenDisplay(nullptr);
    QProcess app;
    app.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    app.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    app.start(QStringLiteral(APP_PATH), QStringList());
    app.waitForStarted();
    Sample s{-1, -1};
    while (clock.elapsed() < 30000) {
        if (hasVisibleWindow(display, DefaultRootWindow(display), app.processId())) {
            s.ms = clock.nsecsElapsed() / 1e6;
            s.rssKb = residentKb(app.processId());
            break;
        }
        QThread::usleep(500);
    }
    app.kill();
    app.waitForFinished();
    XCloseDisplay(display);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!XOpenDisplay(nullptr)) {
        out << "bench_startup: needs a display\n";
        return 1;
    }
    XSetErrorHandler(ignoreGoneWindows);
    QTemporaryDir data;
    QProcess standIn;
    standIn.start(QStringLiteral(STANDIN_PATH),
                  {"--port", "0", "--data", data.path(), "--demo-user", "demouser", "--demo-password", "bench-pw"});
    QString baseUrl;
    while (standIn.waitForReadyRead(10000)) {
        const QString line = QString::fromUtf8(standIn.readLine()).trimmed();
        if (line.startsWith("http-port="))
            baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(line.mid(10));
        if (line == "ready")
            break;
    }

    const int runs = 5;
    for (const bool stored : {false, true}) {
        std::vector<double> times;
        long rss = 0;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir work;
            QSettings(work.filePath("appconfig.ini"), QSettings::IniFormat).setValue("config/service_url", baseUrl);
            if (stored) {
                const QString previous = QDir::currentPath();
                QDir::setCurrent(work.path());
                LoginStore::save({{"user_id", 1}, {"username", "demouser"}, {"asrengineip", "127.0.0.1"},
                                  {"userpass", CommonUtils::getMd5("bench-pw")}, {"userlevel", 0}});
                QDir::setCurrent(previous);
            }
            const Sample s = startAndWait(work.path());
            times.push_back(s.ms);
            rss = std::max(rss, s.rssKb);
        }
        out << (stored ? "main window after silent login" : "login window") << ": median "
            << QString::number(median(times), 'f', 1) << " ms over " << runs << " runs, resident memory "
            << rss / 1024 << " MB\n";
    }
    standIn.kill();
    standIn.waitForFinished();
    return 0;
}
