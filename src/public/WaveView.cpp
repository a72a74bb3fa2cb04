/*
 * Draws a WAV file's waveform: setWavFile loads the file into m_Wavefile and schedules a repaint,
 * and paintEvent paints into an off-screen pixmap before copying it to the widget. drawWave gives
 * each pixel column a run of samples and draws a line between that run's extremes. Only one- or
 * two-channel files are drawn.
 */
#include "WaveView.h"

#include <QDebug>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

WaveView::WaveView(QWidget *parent)
    : QWidget(parent)
{
}

void WaveView::setWavFile(QString path)
{
    m_Wavefile.readWave(path.toLocal8Bit().toStdString());
    update();
}

void WaveView::paintEvent(QPaintEvent *)
{
    QPixmap pixmap(size());
    pixmap.fill(QPalette().color(QPalette::Window));
    {
        QPainter painter(&pixmap);
        painter.setPen(QColor(0, 110, 0));
        const int channels = m_Wavefile.getChannelNum();
        if (channels == 1 || channels == 2)
            drawWave(painter, channels == 1);
    }
    QPainter(this).drawPixmap(0, 0, pixmap);
}

void WaveView::drawWave(QPainter &painter, bool logColumns)
{
    const qint16 *data = m_Wavefile.getData();
    const qint64 count = qint64(m_Wavefile.Data.size());
    const int w = width();
    const int h = height();
    if (!data || w <= 0)
        return;
    // Samples are stored as 16 bits whatever the file's width: scale by what
    // is stored, or 24- and 32-bit files would draw flat.
    const double fullScale = m_Wavefile.storedFullScale();
    // Samples per column, rounded down. 1000 samples over 300 columns gives 3, so the last 100
    // samples are left out. Fewer samples than columns gives 0, and every column is skipped.
    const qint64 n = count / w;
    const auto toY = [&](int sample) { return int(sample * h / 2 / fullScale + h / 2); };
    for (int x = 0; x < w; ++x) {
        // Sample 0 never counts; a column without samples stays empty.
        const qint64 from = std::max<qint64>(1, x * n);
        const qint64 to = (x + 1) * n - 1;
        if (from > to)
            continue;
        const auto range = std::minmax_element(data + from, data + to + 1);
        const int smallest = *range.first;
        const int largest = *range.second;
        painter.drawLine(x, toY(largest), x, toY(smallest));
        if (logColumns)
            qDebug().noquote() << QStringLiteral("%1---%2").arg(toY(largest)).arg(toY(smallest));
    }
}
