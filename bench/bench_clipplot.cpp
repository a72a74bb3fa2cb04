// Replot cost of the clip plot while a clip line is dragged across a
// waveform of 16000 points. Prints the median and 99th percentile per replot.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <cstdio>

#include "customplot/QVoiceClipPlot.h"

namespace {

constexpr int kPoints = 16000;
constexpr qint64 kDurationMs = 600000;
constexpr int kSweeps = 6;

void loadWaveform(QVoiceClipPlot &plot)
{
    QVector<double> keys(kPoints), values(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Keys are seconds spread over 600 s; point 8000 lands at 300 s.
        keys[i] = i * (kDurationMs / 1000.0) / kPoints;
        values[i] = qSin(i * 0.07) * qCos(i * 0.0031) * 20000;
    }
    QCPGraph *graph = plot.addGraph();
    graph->setSelectable(QCP::stNone);
    // true tells the graph the keys are already sorted.
    graph->setData(keys, values, true);
    plot.rescaleAxes();
    plot.setClipVisible(true);
    plot.setVoiceDuration(kDurationMs);
    plot.replot();
    plot.initData();
}

void send(QVoiceClipPlot &plot, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
          Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, plot.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&plot, &event);
}

bool waitExposed(QWidget &widget)
{
    QElapsedTimer timer;
    timer.start();
    // Replot timings mean little until the window is exposed, so this waits for that for up to 5
    // s.
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.windowHandle() && widget.windowHandle()->isExposed();
}

double percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    // Takes the nearest rank, rounded. For 1000 samples at p 0.99: 0.99 × 999 + 0.5 = 989.51, so
    // index 989.
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * (sorted.size() - 1) + 0.5));
    return sorted[index];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QVoiceClipPlot plot;
    plot.resize(1280, 360);
    loadWaveform(plot);
    plot.show();
    if (!waitExposed(plot)) {
        std::fprintf(stderr, "no display to show the plot on\n");
        return 1;
    }
    plot.replot();

    const int y = plot.axisRect()->center().y();
    // One pixel inside each edge keeps every drag position within the axis rect.
    const int left = plot.axisRect()->left() + 1;
    const int right = plot.axisRect()->right() - 1;
    send(plot, QEvent::MouseButtonPress, QPoint(left, y), Qt::LeftButton, Qt::LeftButton);

    int clipChanges = 0;
    QObject::connect(&plot, &QVoiceClipPlot::signal_change_clipduration, [&clipChanges] { ++clipChanges; });
    std::vector<double> millis;
    QElapsedTimer timer;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        const bool forward = sweep % 2 == 0;
        for (int x = left; x <= right; x += 2) {
            // Odd sweeps run backwards, starting where the last one stopped: x = left gives right.
            const int at = forward ? x : right - (x - left);
            send(plot, QEvent::MouseMove, QPoint(at, y), Qt::NoButton, Qt::LeftButton);
            // What the queued replot of this drag step would do at the next frame.
            timer.start();
            // rpImmediateRefresh repaints at once, so the timer covers the whole draw.
            plot.replot(QCustomPlot::rpImmediateRefresh);
            millis.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    // Releasing the button ends the drag.
    send(plot, QEvent::MouseButtonRelease, QPoint(left, y), Qt::LeftButton, Qt::NoButton);

    std::printf("clip plot, %d points, %zu replots while dragging the start line (%d clip changes)\n",
                kPoints, millis.size(), clipChanges);
    std::printf("replot median: %.3f ms\n", percentile(millis, 0.5));
    std::printf("replot p99:    %.3f ms (target < 16 ms)\n", percentile(millis, 0.99));
    return 0;
}
