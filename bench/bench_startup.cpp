// Start-up time: from process start to the login window on screen, and to
// the main window on screen after a silent login, with the process's
// resident memory at each point. The main window is compared with a bare
// frameless window of the same size holding one web view
// (startup_baseline_window), started the same way and watched the same
// way, in runs taken in turn. "On screen" is a window of the process, at
// least 300 x 200 (tray icons are not), mapped and drawn: most points of a
// grid over it show something else than the screen did before the start,
// and not black (what a window with a transparent background shows before
// it is drawn, on a display without a compositor).
// Needs a display (Xvfb will do).
#include "CommonUtils.h"
#include "LoginStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kGrid = 4;
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 200;

// Windows of other programs come and go while the tree is walked: a window
// that is gone by the time it is asked about (BadWindow and the like) is
// simply not the one looked for. Xlib's default handler would end the
// benchmark instead.
int ignoreGoneWindows(Display *, XErrorEvent *)
{
    return 0;
}

bool ownedBy(Display *display, Window window, qint64 pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            != Success || !data)
        return false;
    const bool mine = count == 1 && *reinterpret_cast<unsigned long *>(data) == quint64(pid);
    XFree(data);
    return mine;
}

// The screen rectangle of a mapped window of the process at least
// kMinWidth x kMinHeight; empty when there is none.
QRect shownWindow(Display *display, Window window, qint64 pid)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable && a.width >= kMinWidth
        && a.height >= kMinHeight && ownedBy(display, window, pid)) {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return QRect(x, y, a.width, a.height);
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    QRect found;
    if (XQueryTree(display, window, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && found.isEmpty(); ++i)
            found = shownWindow(display, children[i], pid);
        if (children)
            XFree(children);
    }
    return found;
}

// The points of a grid over the inner part of a rectangle.
std::vector<QPoint> gridOver(const QRect &r)
{
    std::vector<QPoint> points;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j)
            points.emplace_back(r.x() + r.width() * (2 * i + 1) / (2 * kGrid),
                                r.y() + r.height() * (2 * j + 1) / (2 * kGrid));
    }
    return points;
}

unsigned long pixelAt(Display *display, const QPoint &p)
{
    XImage *image = XGetImage(display, DefaultRootWindow(display), p.x(), p.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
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

struct Sample
{
    double ms = -1;
    long rssKb = -1;
    QSize size;
};

// Starts program in workDir and waits until its window is on screen.
Sample startAndWait(const QString &program, const QStringList &args, const QString &workDir)
{
    Display *display = XOpenDisplay(nullptr);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    XImage *before = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(screenWidth),
                               unsigned(screenHeight), AllPlanes, ZPixmap);
    QProcess app;
    app.setWorkingDirectory(workDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // As root the web engine refuses to start with its sandbox: the program
    // switches it off for itself, the baseline is given the same.
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    app.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    app.start(program, args);
    app.waitForStarted();
    Sample s;
    while (clock.elapsed() < 30000) {
        const QRect shown = shownWindow(display, DefaultRootWindow(display), app.processId());
        if (!shown.isEmpty()) {
            int drawn = 0;
            const std::vector<QPoint> grid = gridOver(shown & QRect(0, 0, screenWidth, screenHeight));
            for (const QPoint &p : grid) {
                const unsigned long pixel = pixelAt(display, p);
                drawn += pixel != XGetPixel(before, p.x(), p.y()) && (pixel & 0xffffff) != 0;
            }
            if (drawn * 4 >= int(grid.size()) * 3) {
                s.ms = clock.nsecsElapsed() / 1e6;
                s.rssKb = residentKb(app.processId());
                s.size = shown.size();
                break;
            }
        }
        QThread::usleep(500);
    }
    app.kill();
    app.waitForFinished();
    XDestroyImage(before);
    XCloseDisplay(display);
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// A working folder for the program against the stand-in at baseUrl, with a
// stored login or without.
void prepare(const QTemporaryDir &work, const QString &baseUrl, bool storedLogin)
{
    QSettings(work.filePath("appconfig.ini"), QSettings::IniFormat).setValue("config/service_url", baseUrl);
    if (!storedLogin)
        return;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    LoginStore::save({{"user_id", 1}, {"username", "demouser"}, {"asrengineip", "127.0.0.1"},
                      {"userpass", CommonUtils::getMd5("bench-pw")}, {"userlevel", 0}});
    QDir::setCurrent(previous);
}

struct Series
{
    std::vector<double> ms;
    long rssKb = 0;
    void add(const Sample &s)
    {
        ms.push_back(s.ms);
        rssKb = std::max(rssKb, s.rssKb);
    }
};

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

    const int runs = 9;
    Series login, main, bare;
    QSize mainSize(1480, 850);
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir loginWork, mainWork, bareWork;
        prepare(loginWork, baseUrl, false);
        prepare(mainWork, baseUrl, true);
        login.add(startAndWait(QStringLiteral(APP_PATH), {}, loginWork.path()));
        const Sample m = startAndWait(QStringLiteral(APP_PATH), {}, mainWork.path());
        if (m.size.isValid())
            mainSize = m.size;
        main.add(m);
        bare.add(startAndWait(QStringLiteral(BASELINE_PATH),
                              {QString::number(mainSize.width()), QString::number(mainSize.height())},
                              bareWork.path()));
    }
    auto line = [&](const char *what, const Series &s) {
        out << what << ": median " << QString::number(median(s.ms), 'f', 1) << " ms over " << runs
            << " runs, resident memory " << s.rssKb / 1024 << " MB\n";
    };
    line("login window", login);
    line("main window after silent login", main);
    out << "baseline, a bare frameless window of " << mainSize.width() << " x " << mainSize.height()
        << " holding one web view";
    line("", bare);
    out << "main window / baseline: " << QString::number(median(main.ms) / median(bare.ms), 'f', 2)
        << " (target <= 1.1)\n";
    standIn.kill();
    standIn.waitForFinished();
    return 0;
}
