// The voice clip page: a WAV file shown as a waveform, a range of at least
// ten seconds chosen with the plot's lines or the two time edits, and the
// range saved as a new file or handed on to the fast transcription form.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "DesktopOpener.h"
#include "FileDialog.h"
#include "UiHelper.h"
#include "customplot/QVoiceClipPlot.h"
#include "public/ExportClipVoiceThread.h"
#include "public/LoadVoiceThread.h"
#include "CMainWndForm.h"

#include <QFileInfo>
#include <QSignalBlocker>
#include <QTime>

namespace {

// The clip page's own minimum range, the same as the plot's when dragged.
constexpr qint64 kMinClipMs = 10000;

qint64 msOf(const QTimeEdit *edit)
{
    return edit->time().msecsSinceStartOfDay();
}

QTime timeOf(qint64 ms)
{
    return QTime(0, 0).addMSecs(int(ms));
}

// What works only while a file is open; the open button always does.
QList<QWidget *> openClipControls(CMainWndForm *ui)
{
    return {ui->btnVoiceClipPlay,           ui->btnVoiceClipCloseVoice, ui->btnVoiceClipExportVoice,
            ui->btnVoiceClipExportVoiceFast, ui->editVoiceClipStartTime, ui->editVoiceClipEndTime};
}

} // namespace

void CMainWnd::initClipPage()
{
    connect(ui->widVoiceClipWav, &QVoiceClipPlot::signal_change_playtime, this, &CMainWnd::slot_change_playtime);
    connect(ui->widVoiceClipWav, &QVoiceClipPlot::signal_change_clipduration, this,
            &CMainWnd::slot_change_clipduration);
    connect(ui->editVoiceClipStartTime, &QTimeEdit::userTimeChanged, this, &CMainWnd::slot_StartTimeChanged);
    connect(ui->editVoiceClipEndTime, &QTimeEdit::userTimeChanged, this, &CMainWnd::slot_EndTimeChanged);
}

void CMainWnd::on_btnVoiceClipImportVoice_clicked()
{
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("请选择音频"),
                                                     lastFolder(QStringLiteral("LastVoiceFastPath")),
                                                     QStringLiteral("WAV Files(*.wav)"));
    if (path.isEmpty())
        return;
    showLoading(true, QStringLiteral("正在打开音频"), 0);
    rememberFolder(QStringLiteral("LastVoiceFastPath"), path);
    LoadVoiceClipVoice(path);
}

void CMainWnd::LoadVoiceClipVoice(const QString &wavPath)
{
    // The file opens only when its load completes: a file the loader cannot
    // read leaves the page (and the clip open in it) as it was.
    m_VoiceClipLoadingPath = wavPath;
    m_LoadVoiceThread->setFilePath(wavPath);
    m_LoadVoiceThread->start();
}

void CMainWnd::showLoadedClip(const DoubleVector &points, int len, qint64 duration)
{
    m_VoiceClipFilePath = m_VoiceClipLoadingPath;
    m_VoiceClipDuration = duration;
    for (QWidget *control : openClipControls(ui))
        control->setEnabled(true);

    QVoiceClipPlot *plot = ui->widVoiceClipWav;
    plot->setContentsMargins(0, 0, 0, 0);
    plot->clearGraphs();
    QCPGraph *wave = plot->addGraph();
    wave->setPen(m_WavePaintPen);
    wave->setSelectable(QCP::stNone);
    QVector<double> keys(len);
    const double step = duration / 1000.0 / qMax(len, 1);
    for (int i = 0; i < len; ++i)
        keys[i] = step * i;
    wave->setData(keys, points.mid(0, len), true);
    wave->rescaleAxes();
    plot->setClipVisible(true);
    plot->setVoiceDuration(duration);
    plot->replot(QCustomPlot::rpRefreshHint);
    plot->initData();

    // The range comes before the times, and the edits stay silent meanwhile:
    // the range of the file open before would clamp the new times, and the
    // range rules would act on a half-set pair.
    {
        const QSignalBlocker startBlocker(ui->editVoiceClipStartTime);
        const QSignalBlocker endBlocker(ui->editVoiceClipEndTime);
        for (QTimeEdit *edit : {ui->editVoiceClipStartTime, ui->editVoiceClipEndTime}) {
            edit->setTimeRange(QTime(0, 0), timeOf(duration));
            edit->setCurrentSection(QDateTimeEdit::SecondSection);
        }
        ui->editVoiceClipStartTime->setTime(QTime(0, 0));
        ui->editVoiceClipEndTime->setTime(timeOf(duration));
    }
    // Places the end line and writes the length label from the plot.
    plot->setClipEndTime(duration);
    // The player learns the length only once it plays; the loader knows it now.
    ui->labVoiceClipPlayTime->setText(formatTime(0));
    ui->labVoiceClipDuration->setText(formatTime(int(duration)));

    m_CurrentSave = false;
    showLoading(false, QString(), 0);
}

qint64 CMainWnd::minClipMs() const
{
    return qMin(kMinClipMs, m_VoiceClipDuration);
}

void CMainWnd::slot_StartTimeChanged(const QTime &time)
{
    const qint64 end = msOf(ui->editVoiceClipEndTime);
    if (msOf(ui->editVoiceClipStartTime) + minClipMs() >= end) {
        ui->editVoiceClipStartTime->setTime(timeOf(end - minClipMs()));
        ui->widVoiceClipWav->setClipStartTime(end - minClipMs());
    } else {
        ui->widVoiceClipWav->setClipStartTime(time.msecsSinceStartOfDay());
    }
}

void CMainWnd::slot_EndTimeChanged(const QTime &time)
{
    const qint64 start = msOf(ui->editVoiceClipStartTime);
    if (start + minClipMs() >= msOf(ui->editVoiceClipEndTime)) {
        ui->editVoiceClipEndTime->setTime(timeOf(start + minClipMs()));
        ui->widVoiceClipWav->setClipEndTime(start + minClipMs());
    } else {
        ui->widVoiceClipWav->setClipEndTime(time.msecsSinceStartOfDay());
    }
}

void CMainWnd::slot_change_clipduration(qint64 startTime, qint64 endTime)
{
    ui->editVoiceClipStartTime->setTime(timeOf(startTime));
    ui->editVoiceClipEndTime->setTime(timeOf(endTime));
    ui->labVoiceClipLength->setText(
        QStringLiteral("裁剪时长:%1秒").arg(QString::number((endTime - startTime) / 1000.0, 'f', 2)));
}

void CMainWnd::slot_change_playtime(qint64 playTime)
{
    playMediaFrom(playTime);
}

void CMainWnd::on_btnVoiceClipPlay_clicked()
{
    togglePlay();
}

void CMainWnd::on_btnVoiceClipCloseVoice_clicked()
{
    m_VoiceClipFilePath.clear();
    m_VoiceClipDuration = 0;
    ui->labVoiceClipPlayTime->setText(QStringLiteral("00:00:00"));
    ui->labVoiceClipDuration->setText(QStringLiteral("00:00:00"));
    ui->labVoiceClipLength->clear();
    {
        // Emptied as a pair: the range rules would push the end back out.
        const QSignalBlocker startBlocker(ui->editVoiceClipStartTime);
        const QSignalBlocker endBlocker(ui->editVoiceClipEndTime);
        ui->editVoiceClipStartTime->setTime(QTime(0, 0));
        ui->editVoiceClipEndTime->setTime(QTime(0, 0));
    }
    for (QWidget *control : openClipControls(ui))
        control->setEnabled(false);

    QVoiceClipPlot *plot = ui->widVoiceClipWav;
    for (int i = 0; i < plot->graphCount(); ++i)
        plot->graph(i)->data()->clear();
    plot->setVoiceDuration(0);
    plot->setClipVisible(false);
    plot->clearGraphs();
    plot->replot(QCustomPlot::rpRefreshHint);

    if (m_mediaPlayer && m_mediaPlayer->state() == QMediaPlayer::PlayingState) {
        m_mediaPlayer->setPosition(0);
        m_mediaPlayer->stop();
    }
    m_CurrentSave = true;
}

void CMainWnd::on_btnVoiceClipExportVoice_clicked()
{
    exportClip(QStringLiteral("exportvoice"));
}

void CMainWnd::on_btnVoiceClipExportVoiceFast_clicked()
{
    exportClip(QStringLiteral("exportfast"));
}

void CMainWnd::exportClip(const QString &exportType)
{
    // No range of such a file meets the ten-second rule; say so before the
    // user picks a target.
    if (m_VoiceClipDuration < kMinClipMs) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("音频时长不足10秒，无法裁剪！"));
        return;
    }
    const QString fileName = CommonUtils::makeNewId() + QStringLiteral(".wav");
    const QString target = FileDialog::getSaveFileName(
        this, QStringLiteral("导出音频"), lastFolder(QStringLiteral("LastVoicePath")) + fileName,
        QStringLiteral("*.wav"));
    if (target.isEmpty())
        return;
    // A file already at the target stays until the worker puts the finished
    // clip in its place, so a failed export loses nothing; a target that is
    // the open file itself is refused by the worker.
    rememberFolder(QStringLiteral("LastVoicePath"), target);
    showLoading(true, QString(), 0);
    // The page is let go only once the clip is handed over (closing the
    // file opens the gate): a refused export leaves the file open and held.
    emit signal_export_clipvoice(exportType, m_VoiceClipFilePath, msOf(ui->editVoiceClipStartTime),
                                 msOf(ui->editVoiceClipEndTime), target);
}

void CMainWnd::slot_export_clipvoice_result(uchar res, QString msg, QString filePath)
{
    showLoading(false, QString(), 0);
    if (res != TOLV_SUCCESS) {
        UiHelper::ShowMessageBoxError(msg);
        return;
    }
    if (msg.contains(QLatin1String("exportfast"))) {
        handClipToFastForm(filePath);
        return;
    }
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("导出成功，是否要打开？")) == 1 && !filePath.isEmpty())
        DesktopOpener::openForUser(QFileInfo(filePath).absoluteFilePath());
}

void CMainWnd::handClipToFastForm(const QString &clipPath)
{
    // Entering the fast page empties and reloads its list, stops the player
    // and resumes the task poll, as a click on its tab does.
    tabContainer_currentChanged(MainVoiceFast);
    on_btnVoiceFastUploadVoice_clicked();
    ui->tabContainer->setCurrentIndex(MainVoiceFast);
    ui->txtVoiceFastFilePath->setText(clipPath);
    on_btnVoiceClipCloseVoice_clicked();
}
