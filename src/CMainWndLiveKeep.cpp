// Keeping what a live meeting recorded: audio that a recording cut short
// left behind becomes part of the meeting's recording when the meeting
// opens, final sentences wait on disk until a save has them and come back
// on the page when the meeting opens unsaved, the stop uploads and saves
// only once the engine has answered, a failed upload can be sent again
// (now, or when the meeting opens again), and quitting or the end of the
// desktop session keeps a running recording.
#include "CMainWnd.h"

#include "LiveSentenceJournal.h"
#include "Speech/RecordSpeech.h"
#include "Speech/SpeechAudioFormat.h"
#include "UiHelper.h"
#include "WebPage/PreviewPage.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"
#include "public/WavHeader.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSessionManager>
#include <QTimer>

namespace {

void showLiveTip(QLabel *tip, const QString &text, const char *color)
{
    tip->setText(text);
    tip->setStyleSheet(QStringLiteral("QLabel#labRealTimeConfStartTip{color:%1;}").arg(QLatin1String(color)));
}

} // namespace

void CMainWnd::initLiveKeeping()
{
    connect(m_RecordSpeech, &RecordSpeech::stopFinished, this, &CMainWnd::liveStopFinished);
    // The offer to upload waits for the page: an upload's follow-up reads it.
    connect(m_RealTimeConfStartPreviewPage, &PreviewPage::sign_jsmessage, this, [this](const QString &type) {
        if (type == QLatin1String("loaded"))
            QTimer::singleShot(0, this, &CMainWnd::offerUnsentLiveRecording);
    });
    // However the program ends (SIGTERM ends the event loop too), a running
    // recording is written to its WAV file first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainWnd::keepLiveRecording);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { keepLiveRecording(); });
}

QString CMainWnd::unsentMarker(const QString &wavPath)
{
    return wavPath + QStringLiteral(".unsent");
}

// The meeting's recording holds audio the server has not registered yet.
void CMainWnd::markLiveRecordingUnsent()
{
    if (!QFileInfo(m_RealTimeConfWavPath).isFile())
        return;
    QFile marker(unsentMarker(m_RealTimeConfWavPath));
    if (!OwnerOnlyFile::open(marker, QIODevice::WriteOnly))
        qWarning() << "cannot mark the recording as not uploaded:" << marker.fileName() << marker.errorString();
}

void CMainWnd::recoverLiveRecording()
{
    QString error;
    if (RecordSpeech::recoverLeftover(m_RealTimeConfWavPath, &error)) {
        markLiveRecordingUnsent();
        showLiveTip(ui->labRealTimeConfStartTip, QStringLiteral("已恢复上次未完成的录音"), "green");
    } else if (!error.isEmpty()) {
        qWarning() << "recovering the recording:" << error;
        showLiveTip(ui->labRealTimeConfStartTip,
                    QStringLiteral("上次未完成的录音无法并入会议录音，保留在%1.pcm").arg(m_RealTimeConfWavPath), "red");
    }
    m_LiveOfferUpload = QFileInfo(m_RealTimeConfWavPath).isFile() && QFile::exists(unsentMarker(m_RealTimeConfWavPath));
}

void CMainWnd::offerUnsentLiveRecording()
{
    if (!m_LiveOfferUpload)
        return;
    m_LiveOfferUpload = false;
    if (ui->stackedRealTimeConf->currentIndex() != 2 || m_RecordSpeech->hasOpenRecording())
        return;
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("本会议的录音尚未上传，是否现在上传？")) == 1)
        startLiveUpload(liveUploadJob(), !m_WebEditSave);
}

CMainWnd::UploadJob CMainWnd::liveUploadJob() const
{
    UploadJob job;
    job.newId = ui->txtRealTimeConfNewId->text();
    job.filePath = m_RealTimeConfWavPath;
    job.path = QStringLiteral("realtimeconf");
    return job;
}

void CMainWnd::startLiveUpload(const UploadJob &job, bool saveAfter)
{
    startUpload(job);
    // Only this upload's registration saves the live transcript; an archive
    // import's registration of the same kind only reloads the list.
    m_LiveUpload = {job, saveAfter, true};
}

void CMainWnd::liveStopFinished()
{
    if (!m_LiveStopFinishing)
        return;
    m_LiveStopFinishing = false;
    ui->btnStartRecordRealtimeConf->setEnabled(true);
    ui->labRealTimeConfStartTip->clear();
    uploadStoppedRecording();
}

// What the stop captured decides, whatever the input: a stop that captured
// nothing uploads and claims nothing, and an empty file it made goes. A
// meeting recorded before keeps its recording as it was (uploaded then, or
// offered at the next opening while its marker says it is not). Audio whose
// WAV file could not be written stays in the PCM file, which the stop has
// reported, and goes up with it.
void CMainWnd::uploadStoppedRecording()
{
    const qint64 recorded = WavHeader::continuableBytes(m_RealTimeConfWavPath, SpeechAudioFormat::pcm());
    if (QFile::exists(m_RealTimeConfWavPath + QStringLiteral(".pcm"))
        || (m_RecordSpeech->capturedAudio() && recorded != 0)) {
        startLiveUpload(liveUploadJob(), true);
        return;
    }
    if (recorded == 0) {
        QFile::remove(unsentMarker(m_RealTimeConfWavPath));
        if (QFileInfo(m_RealTimeConfWavPath).isFile())
            QFile::remove(m_RealTimeConfWavPath);
    }
    showLiveTip(ui->labRealTimeConfStartTip, QStringLiteral("没有录到声音，录音未保存"), "red");
}

bool CMainWnd::liveUploadFailed(const QString &message)
{
    if (!m_LiveUpload.active)
        return false;
    const LiveUpload failed = m_LiveUpload;
    m_LiveUpload.active = false;
    // Quitting called it off: the next opening offers it again.
    if (m_IsClose)
        return true;
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("%1\n录音已保存在本机，是否重新上传？").arg(message)) == 1) {
        startLiveUpload(failed.job, failed.saveAfter);
        return true;
    }
    showLiveTip(ui->labRealTimeConfStartTip, QStringLiteral("录音尚未上传，再次打开本会议时可以上传"), "red");
    return true;
}

void CMainWnd::keepLiveRecording()
{
    if (!m_RecordSpeech->hasOpenRecording())
        return;
    // A recording that cannot be written now (a full disk) is logged by the
    // recorder, and its raw audio stays beside the meeting's recording for
    // the next opening; a box here would hold the exit until someone clicks.
    const QScopedValueRollback<bool> leaving(m_KeepingOnExit, true);
    m_RecordSpeech->stopSpeechRecord();
    markLiveRecordingUnsent();
    stopRecordUiSpTxt();
}

// What quitting now would cost, in one sentence; empty when nothing.
QString CMainWnd::liveWorkAtStake() const
{
    QStringList states;
    QStringList outcomes;
    if (m_RecordSpeech->hasOpenRecording()) {
        states << QStringLiteral("会议正在录音");
        outcomes << QStringLiteral("录音将停止并保存在本机");
    }
    if (m_LiveStopFinishing || m_LiveUpload.active || m_UploadVoice.isRunning()) {
        states << QStringLiteral("录音正在上传");
        outcomes << QStringLiteral("上传将中断，再次打开会议时可重新上传");
    }
    if (!m_WebEditSave) {
        states << QStringLiteral("有尚未保存的内容");
        const bool live = m_MainTabMenu == MainRealTimeConf && ui->stackedRealTimeConf->currentIndex() == 2;
        outcomes << (live && QFile::exists(LiveSentenceJournal(m_RealTimeConfWavPath).path())
                         ? QStringLiteral("识别结果保留在本机，再次打开会议时恢复，其余未保存的修改将丢失")
                         : QStringLiteral("未保存的内容将丢失"));
    }
    if (states.isEmpty())
        return QString();
    return QStringLiteral("当前%1，退出后%2。").arg(states.join(QStringLiteral("、")), outcomes.join(QStringLiteral("，")));
}

void CMainWnd::keepLiveSentence(const QString &resultId, int startMs, int endMs, const QString &text)
{
    LiveSentenceJournal(m_RealTimeConfWavPath)
        .append({{QStringLiteral("result_id"), resultId},
                 {QStringLiteral("start_time"), startMs},
                 {QStringLiteral("end_time"), endMs},
                 {QStringLiteral("silence"), 0},
                 {QStringLiteral("content"), LiveSentenceJournal::storedText(text)}});
}

// Sentences an earlier visit did not save go after the stored ones; true
// when there were any. Those the server already holds (a save that reached
// it, whose answer or trim did not come back) are not shown twice: they
// leave the file.
bool CMainWnd::restoreLiveSentences(QString *transcript)
{
    const LiveSentenceJournal journal(m_RealTimeConfWavPath);
    const QJsonArray kept = journal.sentences();
    if (kept.isEmpty())
        return false;
    const QSet<QString> stored = LiveSentenceJournal::resultIds(*transcript);
    QJsonArray unsaved;
    for (const QJsonValue &sentence : kept) {
        if (!stored.contains(LiveSentenceJournal::resultIdOf(sentence.toObject())))
            unsaved.append(sentence);
    }
    if (unsaved.size() < kept.size())
        journal.forget(stored);
    if (unsaved.isEmpty())
        return false;
    const QString merged = LiveSentenceJournal::withSentences(*transcript, unsaved);
    // The page neither shows nor saves a transcript it cannot read; the
    // sentences wait in their file.
    if (merged.isNull()) {
        qWarning() << "stored transcript unreadable, unsaved sentences left in" << journal.path();
        return false;
    }
    *transcript = merged;
    return true;
}

void CMainWnd::sayLiveSentencesRestored()
{
    // Unsaved: Back asks for a save, and the upload offered saves them.
    m_WebEditSave = false;
    const QString said = QStringLiteral("已恢复上次未保存的识别结果");
    QLabel *tip = ui->labRealTimeConfStartTip;
    if (tip->text().isEmpty())
        showLiveTip(tip, said, "green");
    else
        tip->setText(QStringLiteral("%1；%2").arg(tip->text(), said));
}

void CMainWnd::liveTranscriptSaved(const QString &content)
{
    LiveSentenceJournal(m_RealTimeConfWavPath).forget(LiveSentenceJournal::resultIds(content));
}
