// The live meeting page: opening a meeting, recording it through the
// recognition client, its buttons and the save of its transcript.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "ServerReply.h"
#include "Speech/RecordSpeech.h"
#include "Speech/SoundInputs.h"
#include "Speech/StreamPlayer.h"
#include "UiHelper.h"
#include "WebPage/PreviewPage.h"
#include "item/RealTimeConfListItem.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"

#include <QAudioDeviceInfo>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <qcustomplot.h>

namespace {

const QString kLiveModel = QStringLiteral("realtimeconfstart");

// The local file of a meeting's recording: the server's name when it is a
// plain file name, else one made of the record's ids.
QString recordingName(const QJsonObject &data, int taskId)
{
    const QString voiceName = data.value(QStringLiteral("VoiceName")).toString();
    if (!voiceName.isEmpty() && CommonUtils::isPlainFileName(voiceName))
        return voiceName;
    if (!voiceName.isEmpty())
        qWarning() << "recording name refused:" << voiceName;
    const QString newId = data.value(QStringLiteral("NewId")).toString();
    return CommonUtils::isNewId(newId) ? newId + QStringLiteral(".wav") : QStringLiteral("%1.wav").arg(taskId);
}

} // namespace

void CMainWnd::initLivePage()
{
    m_StreamPlayer = new StreamPlayer(this);
    connect(m_StreamPlayer, &StreamPlayer::signal_durationChanged, this,
            &CMainWnd::slot_RealTimeConfStartDurationChanged);
    connect(m_StreamPlayer, &StreamPlayer::signal_positionChanged, this,
            &CMainWnd::slot_RealTimeConfStartPositionChanged);
    connect(m_StreamPlayer, &StreamPlayer::signal_stateChanged, this, &CMainWnd::slot_RealTimeConfStartStateChanged);
    initLiveMonitor();
    initLiveKeeping();
    ui->btnStopRecordRealtimeConf->setEnabled(false);
    ui->btnRealTimeConfStartPlay->setEnabled(false);
}

void CMainWnd::releaseLivePage()
{
    // A meeting still recording when the window goes keeps its recording.
    keepLiveRecording();
    disconnect(m_RecordSpeech, nullptr, this, nullptr);
    // The monitor goes first, while the window is whole: its audio output
    // delivers pending events as it is destroyed, which must not reach a
    // window that is half destroyed.
    if (m_StreamPlayer) {
        disconnect(m_StreamPlayer, nullptr, this, nullptr);
        delete m_StreamPlayer;
        m_StreamPlayer = nullptr;
    }
}

// Opening a meeting.

void CMainWnd::on_startRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *info)
{
    buildRemainingPages();
    showLoading(true, QString(), 0);
    // The overlay now waits for the meeting, not for a list's short flash.
    m_PageLoadTimer->stop();
    m_IsRealTime = true;
    m_RealTimeConfTaskId = 0;
    m_RealtimeCanHuiRen.clear();
    m_RealtimeCanHuiQiandao.clear();
    if (!m_RealTimeConfPage->contains(info)) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请求失败！"));
        return;
    }
    // The list may reload while the request waits, and the record go with it.
    const int taskId = info->Task_Id;
    if (taskId <= 0) {
        showLoading(false, QString(), 0);
        return;
    }
    const ServerReply reply = ServerReply::parse(postToServer(
        QStringLiteral("realtimeconf"),
        {{"action", "getinfo"}, {"serial", CommonUtils::getCpuSn()}, {"taskid", QString::number(taskId)}}));
    if (!reply.isUsable() || !reply.isSuccess()) {
        showLoading(false, QString(), 0);
        if (reply.isEmpty())
            UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        else if (reply.isUsable())
            UiHelper::ShowMessageBoxError(reply.message());
        return;
    }
    const QJsonObject data = reply.dataObject();
    m_RealTimeConfTaskId = taskId;
    m_RealtimeCanHuiRen = data.value(QStringLiteral("CanHuiRen")).toString();
    m_RealtimeCanHuiQiandao = data.value(QStringLiteral("CanHuiQiandao")).toString();
    showLivePage(data);
}

void CMainWnd::showLivePage(const QJsonObject &data)
{
    const QString newId = data.value(QStringLiteral("NewId")).toString();
    const QString folder = QStringLiteral("%1/%2/realtimeconf/").arg(m_CurrentPath, QStringLiteral("data"));
    m_RealTimeConfWavPath = folder;
    if (OwnerOnlyFile::makeFolder(folder))
        m_RealTimeConfWavPath = folder + recordingName(data, m_RealTimeConfTaskId);

    QString transcript = data.contains(QStringLiteral("Content"))
        ? QString::fromUtf8(QByteArray::fromBase64(data.value(QStringLiteral("Content")).toString().toUtf8()))
        : QString();
    const bool restored = restoreLiveSentences(&transcript);
    // A freshly opened meeting has nothing unsaved.
    m_WebEditSave = true;
    m_RealTimeConfStartPreviewPage->initPreviewData(kLiveModel, newId, data.value(QStringLiteral("TaskName")).toString(),
                                                    m_RealTimeConfWavPath, transcript, QString());
    loadEditorPage(ui->txtRealTimeConfStartPreview, QStringLiteral("RealTimeConfStart.htm"));
    holdLoadingForLivePage();
    ui->txtRealTimeConfStartPreview->show();
    m_RealtimeStartTime = 0;
    m_RealtimeEndTime = 0;
    m_LiveTimelineMs = 0;
    ui->labRealTimeConfStartTip->clear();
    // A meeting opens not recording, whatever an earlier one left.
    stopRecordUiSpTxt();
    // Nor playing: the monitor holds nothing of this meeting yet, and no
    // sentence of an earlier one stays chosen.
    if (m_StreamPlayer)
        m_StreamPlayer->stopPlay();
    endLiveSentenceRange();
    showLivePlayState();
    recoverLiveRecording();
    showLiveRecordedLength();
    if (restored)
        sayLiveSentencesRestored();
    fillLiveDevices();

    ui->txtRealTimeConfNewId->setText(newId);
    ui->stackedRealTimeConf->setCurrentIndex(2);
    m_CurrentSave = false;
    on_btnTabRealTimeConfCanHuiRen_clicked();
    getRealTimeConfCommonWord();
    // The meeting is recognised with the user's replacements from its first
    // sentence, whether or not their side tab is ever opened.
    getRealTimeConfReplaceList();
}

void CMainWnd::fillLiveDevices()
{
    QComboBox *combo = ui->comboAudioSourceRealtimeConf;
    combo->clear();
    // The system's default input comes first and is chosen.
    for (const SoundInputs::Input &input : SoundInputs::list())
        combo->addItem(input.label, QVariant::fromValue(input.device));
    ui->comboAudioSourceRealtimeConf->adjustItemWidth();
}

// Recording.

// The recorder says whether a recording is open or paused; the device's
// state does not (a silent input reports idle while it records).
void CMainWnd::on_btnStartRecordRealtimeConf_clicked()
{
    if (m_RecordSpeech->isPaused()) {
        // A microphone that cannot be opened again ended the recording,
        // which the recorder has reported.
        if (!m_RecordSpeech->resumeSpeechRecord())
            return;
        ui->btnStartRecordRealtimeConf->setText(QStringLiteral("暂停"));
        m_RealtimeStartRecordTime = QDateTime::currentMSecsSinceEpoch();
        m_CurrentSave = false;
        return;
    }
    if (m_RecordSpeech->isRecording()) {
        m_RecordSpeech->pauseSpeechRecord();
        ui->btnStartRecordRealtimeConf->setText(QStringLiteral("继续"));
        m_CurrentSave = false;
        return;
    }
    startLiveRecording();
}

void CMainWnd::startLiveRecording()
{
    // Without a microphone nothing starts: no file is made and the page
    // stays as it is.
    if (ui->comboAudioSourceRealtimeConf->currentData().value<QAudioDeviceInfo>().isNull()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("未找到可用的麦克风，无法录音。请连接麦克风后重新打开本会议"));
        return;
    }
    m_SpeechSentenceNum = 0;
    ui->labRealTimeConfStartPlayTime->setText(QStringLiteral("00:00:00"));
    ui->labRealTimeConfStartTip->clear();
    m_RecordSpeech->setAudioDeviceInfo(ui->comboAudioSourceRealtimeConf->currentData().value<QAudioDeviceInfo>());
    m_RecordSpeech->setAudioFilePath(m_RealTimeConfWavPath);
    m_RecordSpeech->setMeetingName(m_RealTimeConfStartPreviewPage->title());
    m_RecordSpeech->initRecord();
    if (!m_RecordSpeech->startSpeechRecord()) {
        ui->btnStopRecordRealtimeConf->setEnabled(false);
        m_RecordSpeech->stopSpeechRecord();
        m_CurrentSave = true;
        return;
    }
    ui->btnStopRecordRealtimeConf->setEnabled(true);
    ui->btnStartRecordRealtimeConf->setText(QStringLiteral("暂停"));
    m_CurrentSave = false;
    m_RealtimeStartRecordTime = QDateTime::currentMSecsSinceEpoch();
    // The meeting goes on from where its recording ends.
    m_LiveTimelineMs = m_RecordSpeech->recordedBeforeMs();
    m_RealtimeStartTime = m_LiveTimelineMs;
    m_RealtimeEndTime = m_LiveTimelineMs;
    // The monitor starts over with this recording.
    endLiveSentenceRange();
}

void CMainWnd::on_btnStopRecordRealtimeConf_clicked()
{
    if (m_StreamPlayer)
        m_StreamPlayer->stopPlay();
    endLiveSentenceRange();
    const bool open = m_RecordSpeech->hasOpenRecording();
    // Whatever the capture's state, the page no longer records.
    stopRecordUiSpTxt();
    if (open && m_RecordSpeech->stopSpeechRecord()) {
        m_CurrentSave = true;
        m_CurContext.clear();
        ui->radRealTimeConfStartClose->setChecked(true);
        clearLiveMonitor();
    }
    // The engine's last sentences belong in the saved transcript: the upload
    // and the save wait for its answer to the stop.
    if (RecordSpeech::isFinishing()) {
        m_LiveStopFinishing = true;
        ui->btnStartRecordRealtimeConf->setEnabled(false);
        ui->labRealTimeConfStartTip->setText(QStringLiteral("正在等待最后的识别结果，随后上传录音并保存"));
        ui->labRealTimeConfStartTip->setStyleSheet(QStringLiteral("QLabel#labRealTimeConfStartTip{color:black;}"));
        return;
    }
    uploadStoppedRecording();
}

void CMainWnd::stopRecordUiSpTxt()
{
    ui->btnStartRecordRealtimeConf->setText(QStringLiteral("开始"));
    ui->btnStopRecordRealtimeConf->setEnabled(false);
}

void CMainWnd::liveUploadRegistered(const QString &newId)
{
    if (m_LiveUpload.active && newId == m_LiveUpload.job.newId) {
        m_LiveUpload.active = false;
        QFile::remove(unsentMarker(m_LiveUpload.job.filePath));
        if (m_LiveUpload.saveAfter)
            ui->btnRealTimeConfStartSave->click();
    }
    slot_RealTimeConf_refresh();
}

// Sentences.

void CMainWnd::ShowSpeechMsg(const SpeechCb &cb)
{
    qCDebug(lcSpeechText) << "speech" << cb.asrState << cb.startTime << cb.endTime << cb.content;
    m_CurContext = cb.content;
    if (cb.asrState == 2) {
        m_RealtimeStartTime = m_RealtimeEndTime;
        m_RealtimeEndTime = m_LiveTimelineMs + cb.endTime;
        // Every twelfth sentence starts a new indented line.
        if (++m_SpeechSentenceNum % 12 == 0)
            m_CurContext = QStringLiteral("<br>　　%1").arg(m_CurContext);
        const QString resultId = CommonUtils::makeNewId();
        emit m_RealTimeConfStartPreviewPage->appendContented(resultId, int(m_RealtimeStartTime),
                                                             int(m_RealtimeEndTime), m_CurContext, 1);
        keepLiveSentence(resultId, int(m_RealtimeStartTime), int(m_RealtimeEndTime), m_CurContext);
        // New sentences are work the user has not saved yet.
        m_WebEditSave = false;
        showSubtitle(m_CurContext, false);
    } else if (cb.asrState == 1) {
        showSubtitle(m_CurContext, true);
        m_RealtimeStartTime = m_RealtimeEndTime;
        const qint64 end = m_LiveTimelineMs + QDateTime::currentMSecsSinceEpoch() - m_RealtimeStartRecordTime;
        emit m_RealTimeConfStartPreviewPage->appendContented(CommonUtils::makeNewId(), int(m_RealtimeStartTime),
                                                             int(end), m_CurContext, 0);
    }
}

void CMainWnd::showRecognitionError(const QString &message)
{
    // The recording goes on; only the transcript stops growing.
    ui->labRealTimeConfStartTip->setText(message);
    ui->labRealTimeConfStartTip->setStyleSheet(QStringLiteral("QLabel#labRealTimeConfStartTip{color:red;}"));
}

// The other buttons.

// The button's text follows the monitor's own state reports.
void CMainWnd::on_btnRealTimeConfStartPlay_clicked()
{
    if (!m_StreamPlayer || m_StreamPlayer->getDuration() <= 0) {
        showLivePlayState();
        return;
    }
    switch (m_StreamPlayer->getState()) {
    case QAudio::ActiveState:
        m_StreamPlayer->pausePlay();
        break;
    case QAudio::SuspendedState:
        m_StreamPlayer->resumePlay();
        break;
    default:
        m_StreamPlayer->startPlay();
        break;
    }
}

void CMainWnd::on_btnRealTimeConfStartSave_clicked()
{
    ui->labRealTimeConfStartTip->setText(QStringLiteral("正在保存"));
    ui->labRealTimeConfStartTip->setStyleSheet(QStringLiteral("QLabel#labRealTimeConfStartTip{color:black;}"));
    m_RealTimeConfStartPreviewPage->savePreviewContent();
}

void CMainWnd::on_btnRealTimeConfStartBack_clicked()
{
    // A recording left running would go on into this meeting's file, and
    // the next meeting opened would take over what the stop uploads.
    if (m_RecordSpeech->hasOpenRecording()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请先停止录音"));
        return;
    }
    if (m_LiveStopFinishing) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("正在等待最后的识别结果，请稍候"));
        return;
    }
    if (!m_WebEditSave) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请先保存内容"));
        return;
    }
    if (m_mediaPlayer && m_mediaPlayer->state() != QMediaPlayer::StoppedState)
        m_mediaPlayer->stop();
    ui->stackedRealTimeConf->setCurrentIndex(0);
    ui->txtRealTimeConfStartPreview->close();
    if (m_mediaPlayer)
        m_mediaPlayer->setPosition(0);
    m_CurrentSave = true;
    resetEditMarks();
}
