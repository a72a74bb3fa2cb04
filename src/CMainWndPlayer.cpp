// The shared media player of the editors and the clip page: play button,
// time labels, the page's follow of the playback, the waveform cursor, the
// stop at the end of a chosen sentence, and seeking by a click on the
// waveform.
#include "CMainWnd.h"

#include "Speech/StreamPlayer.h"
#include "WebPage/PreviewPage.h"
#include "customplot/QVoiceClipPlot.h"
#include "CMainWndForm.h"

#include <QMouseEvent>
#include <qcustomplot.h>

namespace {

QString twoDigits(int value)
{
    return value > 9 ? QString::number(value) : QStringLiteral("0%1").arg(value);
}

QCPAxisRect *axisRectOf(QCustomPlot *plot)
{
    return plot->xAxis->axisRect();
}

} // namespace

QString CMainWnd::formatTime(int ms)
{
    const int hours = (ms % 86400000) / 3600000;
    const int minutes = (ms % 3600000) / 60000;
    const int seconds = (ms % 60000) / 1000;
    return QStringList{twoDigits(hours), twoDigits(minutes), twoDigits(seconds)}.join(QLatin1Char(':'));
}

QString CMainWnd::formatSecond(int ms)
{
    return twoDigits(ms / 1000);
}

// Qt's GStreamer back end holds a stopped file in a paused pipeline whose
// corked PulseAudio stream keeps its clock running; played from there, or
// from a place sought while it was paused, the sink first waits out all the
// time the file sat. Only a plain pause resumes at once. Otherwise the file
// is set again right before it plays. Played from its start it is then heard
// at once; a position set first makes the back end preroll, seek and only
// then play, each step waiting for this thread's event loop, so it is set
// only for a place after the start. The pages' slots never see the reload; a
// position chosen meanwhile is kept, and a finished file starts over as it
// would anyway.
void CMainWnd::playMedia()
{
    QMediaPlayer &player = mediaPlayer();
    if (player.state() == QMediaPlayer::PlayingState)
        return;
    if (player.state() == QMediaPlayer::PausedState && !m_MediaSoughtWhilePaused) {
        player.play();
        return;
    }
    replayMediaFrom(player.mediaStatus() == QMediaPlayer::EndOfMedia ? 0 : player.position());
}

void CMainWnd::playMediaFrom(qint64 ms)
{
    if (mediaPlayer().state() == QMediaPlayer::PlayingState)
        mediaPlayer().setPosition(ms);
    else
        replayMediaFrom(ms);
}

void CMainWnd::replayMediaFrom(qint64 ms)
{
    QMediaPlayer &player = mediaPlayer();
    {
        const QSignalBlocker unseen(&player);
        player.setMedia(player.media());
    }
    m_MediaSoughtWhilePaused = false;
    if (ms > 0)
        player.setPosition(ms);
    player.play();
}

void CMainWnd::mediaStateChanged(QMediaPlayer::State state)
{
    QPushButton *button = m_MainTabMenu == MainVoiceClip ? ui->btnVoiceClipPlay : nullptr;
    if (const std::unique_ptr<Editor> e = editorOf(m_MainTabMenu))
        button = e->play;
    if (button)
        button->setText(state == QMediaPlayer::PlayingState ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void CMainWnd::mediaDurationChanged(qint64 duration)
{
    if (m_MainTabMenu == MainVoiceClip) {
        ui->labVoiceClipPlayTime->setText(formatTime(0));
        ui->labVoiceClipDuration->setText(formatTime(int(duration)));
        return;
    }
    const std::unique_ptr<Editor> e = editorOf(m_MainTabMenu);
    if (!e)
        return;
    // The real-time editor shares its tab with the live page, whose time
    // label the duration must not reset.
    if (e->tab != MainRealTimeConf)
        e->timeLabel->setText(formatTime(0));
    e->durationLabel->setText(formatTime(int(duration)));
    emit e->bridge->setDurationed(int(duration));
}

void CMainWnd::mediaPositionChanged(qint64 position)
{
    if (m_MousePress)
        return;
    const bool playing = mediaPlayer().state() == QMediaPlayer::PlayingState;
    if (m_WebIsEdit && playing && (position < m_WebEditStartTime || position > m_WebEditEndTime)) {
        // A chosen sentence plays once, then waits at its start. Paused
        // before the seek: a seek while playing lets the sink play on from
        // the start until the pause reaches it (on PipeWire a cycle or two),
        // and the player would wait there, past the start. Paused, the
        // player may still report where it was before the seek: only
        // playback past the sentence holds it.
        position = m_WebEditStartTime;
        mediaPlayer().pause();
        mediaPlayer().setPosition(position);
        m_MediaSoughtWhilePaused = true;
    }
    if (m_MainTabMenu == MainVoiceClip) {
        ui->labVoiceClipPlayTime->setText(formatTime(int(position)));
        ui->widVoiceClipWav->setPlayTime(position / 1000);
        return;
    }
    const std::unique_ptr<Editor> e = editorOf(m_MainTabMenu);
    if (!e)
        return;
    e->timeLabel->setText(formatTime(int(position)));
    emit e->bridge->setPlayCurrented(int(position));
    // The cursor spans whole seconds of audio, as the waveform's width does.
    const qint64 wholeSecondsMs = m_wavFileHeader.nBytesPerSecond
        ? qint64(m_wavFileHeader.fileDataSize / m_wavFileHeader.nBytesPerSecond) * 1000 : 0;
    if (e->plot->graphCount() < 1 || wholeSecondsMs == 0)
        return;
    if (e->tab == MainOffLineConf)
        e->plot->graph(0)->setBrush(QBrush(QColor(0, 0, 255, 20)));
    QCPAxisRect *rect = axisRectOf(e->plot);
    const float offset = float(position) * float(rect->width()) / float(wholeSecondsMs);
    moveCursor(e->plot, e->plot->xAxis->pixelToCoord(int(rect->left() + offset)));
}

void CMainWnd::moveCursor(QCustomPlot *plot, double key)
{
    if (plot->graphCount() < 2)
        return;
    plot->graph(1)->setData({key, key}, {-40000, 40000});
    plot->replot(QCustomPlot::rpRefreshHint);
}

QCustomPlot *CMainWnd::wavePlotOf(int tab) const
{
    switch (tab) {
    case MainRealTimeConf:
        return m_IsRealTime ? ui->widRealTimeConfStartWav : ui->widRealTimeConfModifyWav;
    case MainOffLineConf:
        return ui->widOffLineConfModifyWav;
    case MainVoiceFast:
        return ui->widVoiceFastModifyWav;
    default:
        return nullptr;
    }
}

void CMainWnd::mousePress(QMouseEvent *event)
{
    QCustomPlot *plot = wavePlotOf(m_MainTabMenu);
    if (event->button() != Qt::LeftButton || !plot || plot != sender())
        return;
    if (axisRectOf(plot)->rect().contains(event->pos()) && plot->graphCount() > 0)
        m_MousePress = true;
}

void CMainWnd::mouseRelease(QMouseEvent *event)
{
    QCustomPlot *plot = wavePlotOf(m_MainTabMenu);
    if (event->button() != Qt::LeftButton || !plot || plot != sender())
        return;
    // Any release ends the hold, also one outside the plot's area, so the
    // labels and the cursor never stay frozen.
    m_MousePress = false;
    QCPAxisRect *rect = axisRectOf(plot);
    if (!rect->rect().contains(event->pos()))
        return;
    const bool live = m_MainTabMenu == MainRealTimeConf && m_IsRealTime;
    m_WebIsEdit = false;
    PreviewPage *bridge = live ? m_RealTimeConfStartPreviewPage : editorOf(m_MainTabMenu)->bridge;
    emit bridge->setWebEdited(false);
    if (plot->graphCount() < 1)
        return;
    const int dx = event->pos().x() - rect->left();
    if (live) {
        if (!m_StreamPlayer)
            return;
        m_StreamPlayer->playFrom(qint64(float(m_StreamPlayer->getDuration()) / float(rect->width()) * dx));
    } else {
        if (m_wavFileHeader.nBytesPerSecond == 0)
            return;
        const qint64 wholeSecondsMs = qint64(m_wavFileHeader.fileDataSize / m_wavFileHeader.nBytesPerSecond) * 1000;
        playMediaFrom(qint64(float(wholeSecondsMs) / float(rect->width()) * dx));
    }
    moveCursor(plot, plot->xAxis->pixelToCoord(event->pos().x()));
}
