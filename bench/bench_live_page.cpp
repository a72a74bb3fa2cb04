// Live meeting page: how long a final sentence takes from the window's
// signal to its paragraph being in the page and laid out, over the first
// 300 sentences of a meeting and over the last 300 of 3000, and the ratio
// late / early (the cost per sentence must not grow with the meeting).
// The page confirms each paragraph through the bridge, from an observer the
// benchmark puts on the page. Prints figures only.
#include "ParagraphObserver.h"
#include "WebBenchStart.h"
#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"
#include "WebPageDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kEarly = 300;
constexpr int kLong = 3000;
constexpr int kMeasuredLate = kEarly;
constexpr int kSpanMs = 3000;


class Harness
{
public:
    Harness()
        : m_page(&m_view, &m_bridge)
    {
        EditorWebPage::attach(&m_view, &m_bridge);
        QObject::connect(&m_bridge, &PreviewPage::sign_jsmessage, [this](const QString &type, const QString &msg) {
            if (type == QLatin1String("appended"))
                m_appended = msg.toInt();
            else if (type == QLatin1String("laidout"))
                m_laidOut = msg.toInt();
        });
        m_view.resize(1000, 700);
        m_view.show();
    }

    bool open()
    {
        m_appended = -1;
        m_laidOut = -1;
        m_sent = 0;
        return m_page.open(QUrl(QStringLiteral("qrc:/image/thirdpart/RealTimeConfStart.htm")),
                           QStringLiteral("realtimeconfstart"), QString(32, QLatin1Char('a')),
                           QStringLiteral("三小时的会议"), QString()) &&
               m_page.js(QStringLiteral("return ") + QLatin1String(kParagraphObserver)).toBool();
    }

    // Sends the next sentence as the window does: an interim text, then the
    // final one (every twelfth with the program's line break).
    void send()
    {
        const int n = m_sent++;
        const QString text = QStringLiteral("第%1句，会议上讨论了下一阶段的工作安排和人员分工。").arg(n);
        const QString id = QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
        emit m_bridge.appendContented(id, n * kSpanMs, n * kSpanMs + kSpanMs / 2, text.left(8), 0);
        emit m_bridge.appendContented(id, n * kSpanMs, (n + 1) * kSpanMs,
                                      (n + 1) % 12 == 0 ? QStringLiteral("<br>　　") + text : text, 1);
    }

    // Waits until paragraph index is in the page and laid out.
    bool waitLaidOut(int index, double *appendedMs = nullptr, const QElapsedTimer *since = nullptr)
    {
        QElapsedTimer clock;
        clock.start();
        bool seen = false;
        while (m_laidOut < index && clock.elapsed() < 60000) {
            if (!seen && m_appended >= index && appendedMs) {
                *appendedMs = double(since->nsecsElapsed()) / 1e6;
                seen = true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        if (!seen && m_appended >= index && appendedMs)
            *appendedMs = double(since->nsecsElapsed()) / 1e6;
        return m_laidOut >= index;
    }

    struct Times
    {
        QVector<double> appended; // ms from the signal to the paragraph in the document
        QVector<double> laidOut;  // ms from the signal to the paragraph laid out
    };

    // Sends count sentences one at a time and times each final one.
    Times measure(int count)
    {
        Times times;
        for (int i = 0; i < count; ++i) {
            const int index = m_sent;
            QElapsedTimer clock;
            clock.start();
            send();
            double appended = 0;
            if (!waitLaidOut(index, &appended, &clock))
                break;
            times.appended.append(appended);
            times.laidOut.append(double(clock.nsecsElapsed()) / 1e6);
        }
        return times;
    }

    int sent() const { return m_sent; }

    // Waits until the page has drawn what it was given, so that a
    // measurement does not pay for the work before it.
    bool settle()
    {
        m_page.js(QStringLiteral(
            "requestAnimationFrame(function () { requestAnimationFrame(function () { probe('drawn'); }); }); return true;"));
        return m_page.waitFor(QStringLiteral("probe"), QStringLiteral("drawn"));
    }

private:
    PreviewPage m_bridge;
    QWebEngineView m_view;
    WebPageDriver m_page;
    int m_appended = -1;
    int m_laidOut = -1;
    int m_sent = 0;
};

struct Figures
{
    double median = 0;
    double p99 = 0;
};

Figures figuresOf(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.at(v.size() / 2), v.at(std::min(v.size() - 1, int(v.size() * 0.99)))};
}

void print(const char *what, const Harness::Times &times)
{
    if (times.laidOut.isEmpty()) {
        std::printf("%s: no paragraph confirmed\n", what);
        return;
    }
    const Figures appended = figuresOf(times.appended);
    const Figures laidOut = figuresOf(times.laidOut);
    std::printf("%s (%d sentences), from the signal: in the page median %.2f ms, p99 %.2f ms; "
                "laid out median %.2f ms, p99 %.2f ms (target p99 <= 50 ms)\n",
                what, int(times.laidOut.size()), appended.median, appended.p99, laidOut.median, laidOut.p99);
}

void printGrowth(const Harness::Times &early, const Harness::Times &late)
{
    if (early.laidOut.isEmpty() || late.laidOut.isEmpty())
        return;
    const Figures e = figuresOf(early.laidOut);
    const Figures l = figuresOf(late.laidOut);
    std::printf("late / early, laid out: median %.2f, p99 %.2f (target <= 1.5 each)\n", l.median / e.median,
                l.p99 / e.p99);
}

} // namespace

int main(int argc, char **argv)
{
    prepareWebBench(argc, argv);
    QApplication app(argc, argv);
    Harness h;

    if (!h.open() || !h.settle()) {
        std::printf("the page did not load\n");
        return 1;
    }
    const Harness::Times early = h.measure(kEarly);
    print("first sentences of a meeting", early);

    // A long meeting: the first sentences arrive as fast as they are sent,
    // then the last hundred are timed one by one.
    if (!h.open()) {
        std::printf("the page did not load\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (h.sent() < kLong - kMeasuredLate)
        h.send();
    if (!h.waitLaidOut(kLong - kMeasuredLate - 1) || !h.settle()) {
        std::printf("the page did not take %d sentences\n", kLong - kMeasuredLate);
        return 1;
    }
    std::printf("%d sentences sent at once, each laid out as it came: all in the page after %lld ms\n",
                kLong - kMeasuredLate,
                static_cast<long long>(clock.elapsed()));
    const Harness::Times late = h.measure(kMeasuredLate);
    print("last sentences of a 3000-sentence meeting", late);
    printGrowth(early, late);
    return 0;
}
