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
    // The monitor holds playback inside a chosen sentence itself: it knows
    // when the sentence's end has been heard. It holds this recording only;
    // the page and the clock show the meeting's timeline.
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

void CMainWnd::endLiveSentenceRange()
{
    resetEditMarks();
    emit m_RealTimeConfStartPreviewPage->setWebEdited(false);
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
