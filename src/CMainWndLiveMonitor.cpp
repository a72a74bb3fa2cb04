// The live monitor: the waveform of the recording under the live page, its
// cursor and times, and the page's following of the monitor's position.
#include "CMainWnd.h"

#include "Speech/SpeechAudioFormat.h"
#include "Speech/StreamPlayer.h"
#include "WebPage/PreviewPage.h"
#include "public/WavHeader.h"
#include "CMainWndForm.h"

#include <QTimer>
#include <qcustomplot.h>

namespace {

// The monitor reports a new length with every captured chunk and its
// position every 10 ms; the plot is redrawn at most this often.
constexpr int kRedrawIntervalMs = 50;

} // namespace

void CMainWnd::initLiveMonitor()
{
    QCustomPlot *plot = ui->widRealTimeConfStartWav;
    plot->setContentsMargins(0, 0, 0, 0);
    plot->clearGraphs();
    plot->addGraph()->setPen(m_WavePaintPen);
    plot->addGraph()->setPen(m_WavePlayPen);
    // The plot's own timer: it goes with the plot.
    m_LiveRedrawTimer = new QTimer(plot);
    m_LiveRedrawTimer->setSingleShot(true);
    m_LiveRedrawTimer->setInterval(kRedrawIntervalMs);
    connect(m_LiveRedrawTimer, &QTimer::timeout, plot, [plot] { plot->replot(QCustomPlot::rpQueuedRefresh); });
}

void CMainWnd::scheduleLiveRedraw()
{
    if (!m_LiveRedrawTimer->isActive())
        m_LiveRedrawTimer->start();
}

void CMainWnd::clearLiveMonitor()
{
    QCustomPlot *plot = ui->widRealTimeConfStartWav;
    for (int i = 0; i < plot->graphCount(); ++i)
        plot->graph(i)->data()->clear();
    m_LiveRedrawTimer->stop();
    plot->replot();
    ui->labRealTimeConfStartPlayTime->setText(QStringLiteral("00:00:00"));
    ui->labRealTimeConfStartDuration->setText(QStringLiteral("00:00:00"));
}

void CMainWnd::showLiveRecordedLength()
{
    // The monitor is empty until the meeting records again; its audio then
    // follows on from this length.
    const qint64 bytes = WavHeader::continuableBytes(m_RealTimeConfWavPath, SpeechAudioFormat::pcm());
    clearLiveMonitor();
    if (bytes > 0)
        ui->labRealTimeConfStartDuration->setText(formatTime(int(bytes * 1000 / SpeechAudioFormat::BytesPerSecond)));
}

void CMainWnd::slot_RealTimeConfStartDurationChanged(qint64 duration, QVector<double> points, int count)
{
    // The monitor holds this recording; the page and the times show the
    // meeting's whole timeline.
    ui->labRealTimeConfStartDuration->setText(formatTime(int(m_LiveTimelineMs + duration)));
    emit m_RealTimeConfStartPreviewPage->setDurationed(int(m_LiveTimelineMs + duration));
    showLivePlayState();
    QCustomPlot *plot = ui->widRealTimeConfStartWav;
    if (plot->graphCount() < 1)
        return;
    count = qBound(0, count, points.size());
    QVector<double> keys(count);
    for (int i = 0; i < count; ++i)
        keys[i] = i;
    points.resize(count);
    plot->graph(0)->setData(keys, points, true);
    plot->graph(0)->rescaleAxes();
    scheduleLiveRedraw();
}

void CMainWnd::slot_RealTimeConfStartPositionChanged(qint64 position, qint64 duration)
{
    if (m_MousePress)
        return;
    // Playing a chosen sentence holds playback inside it. The monitor holds
    // this recording only; the sentences lie on the meeting's timeline.
    const qint64 onTimeline = m_LiveTimelineMs + position;
    if (m_WebIsEdit && (onTimeline < m_WebEditStartTime || onTimeline > m_WebEditEndTime) && m_StreamPlayer) {
        position = qMax<qint64>(0, m_WebEditStartTime - m_LiveTimelineMs);
        m_StreamPlayer->setPlayPosition(position);
        m_StreamPlayer->pausePlay();
    }
    ui->labRealTimeConfStartPlayTime->setText(formatTime(int(m_LiveTimelineMs + position)));
    emit m_RealTimeConfStartPreviewPage->setPlayCurrented(int(m_LiveTimelineMs + position));

    QCustomPlot *plot = ui->widRealTimeConfStartWav;
    if (plot->graphCount() < 2 || duration <= 0)
        return;
    position = qMin(position, duration);
    const QRect rect = plot->axisRect()->rect();
    const int x = int(float(rect.left()) + float(position) * float(rect.width()) / float(duration) - 2.0f);
    const double key = plot->xAxis->pixelToCoord(x);
    plot->graph(1)->setData({key, key}, {-40000, 40000}, true);
    scheduleLiveRedraw();
}

void CMainWnd::slot_RealTimeConfStartStateChanged(QAudio::State)
{
    showLivePlayState();
}

void CMainWnd::showLivePlayState()
{
    const QAudio::State state = m_StreamPlayer ? m_StreamPlayer->getState() : QAudio::StoppedState;
    QPushButton *button = ui->btnRealTimeConfStartPlay;
    if (state == QAudio::ActiveState)
        button->setText(QStringLiteral("暂停"));
    else if (state == QAudio::SuspendedState)
        button->setText(QStringLiteral("继续"));
    else
        button->setText(QStringLiteral("播放"));
    button->setEnabled(m_StreamPlayer && m_StreamPlayer->getDuration() > 0);
}
