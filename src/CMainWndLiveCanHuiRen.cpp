// The live meeting's participants: their cards beside the transcript and
// the voice check-in.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ReplyBounds.h"
#include "ServerReply.h"
#include "Speech/AudioLevel.h"
#include "Speech/RecordPlayer.h"
#include "UiHelper.h"
#include "WebPage/PreviewPage.h"
#include "item/RealTimeConfCanHuiRenListItem.h"
#include "item/RecordJson.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

int CMainWnd::m_RealTimeConfCanHuiRenId = 0;

namespace {

constexpr double kSignedInScore = 0.51;

QString sampleFolder()
{
    return QStringLiteral("%1/%2/canhuiren").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"));
}

// The participant's record id becomes part of the sample's file name: only
// one of the system's plain ids may.
bool isPlainId(const QString &newId)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{32}")));
    return pattern.match(newId).hasMatch();
}

// The recorder button's pictures: "record" at rest, "stop" while recording.
void showRecorderPictures(QPushButton *button, const QString &set)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton#btnRtcCanHuiRenCheckedRecorder{background:url(:/image/play/%1_normal.png) "
                       "no-repeat center; width:30px; height:30px;}"
                       "QPushButton#btnRtcCanHuiRenCheckedRecorder:hover{background:url(:/image/play/%1_hover.png) "
                       "no-repeat center;}"
                       "QPushButton#btnRtcCanHuiRenCheckedRecorder:pressed{background:url(:/image/play/%1_down.png) "
                       "no-repeat center;}")
            .arg(set));
}

// The participants with a good sign-in: one may check in again after a
// failed try, and any good record counts, wherever it stands in the list.
// One pass, however long the meeting's sign-in records are.
QSet<int> signedInParticipants(const QJsonArray &signIns)
{
    QSet<int> signedIn;
    for (const QJsonValue &value : signIns) {
        const QJsonObject record = value.toObject();
        if (!record.contains(QStringLiteral("CanHuiRenId")) || !record.contains(QStringLiteral("Score")))
            continue;
        if (record.value(QStringLiteral("Score")).toDouble() >= kSignedInScore)
            signedIn.insert(ServerReply::toInt(record.value(QStringLiteral("CanHuiRenId"))));
    }
    return signedIn;
}

RtcCanHuiRenInfo *participantOf(const QJsonObject &object)
{
    auto *info = new RtcCanHuiRenInfo;
    info->CanHuiRen_Id = RecordJson::number(object, QStringLiteral("CanHuiRen_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->TrueName = RecordJson::text(object, QStringLiteral("TrueName"));
    info->RegVoice = RecordJson::text(object, QStringLiteral("RegVoice"));
    info->TrainState = RecordJson::number(object, QStringLiteral("TrainState"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    return info;
}

} // namespace

void CMainWnd::initLiveCanHuiRen()
{
    m_RecordChecked = new RecordPlayer(this);
    m_RecordChecked->setObjectName(QStringLiteral("rtcCanHuiRenRecorder"));
    connect(m_RecordChecked, &RecordPlayer::signal_pushLevel, this, &CMainWnd::slot_RtcCanHuiRenRecordLevel);
    connect(m_RecordChecked, &RecordPlayer::signal_record_wait, this, &CMainWnd::slot_RtcCanHuiRenRecordWait);
    connect(m_RecordChecked, &RecordPlayer::signal_record_error, this, &CMainWnd::slot_RtcCanHuiRenRecordError);
}

void CMainWnd::on_btnRealTimeConfStartDisRep_clicked()
{
    const bool shown = ui->verStartPageRealTimeConfMrWid->isVisible();
    ui->verStartPageRealTimeConfMrWid->setVisible(!shown);
    ui->btnRealTimeConfStartDisRep->setText(shown ? QStringLiteral("显示") : QStringLiteral("隐藏"));
}

void CMainWnd::on_btnTabRealTimeConfCanHuiRen_clicked()
{
    ui->stackedRealTimeConfMrWidRep->setCurrentIndex(0);
    ui->btnTabRealTimeConfCanHuiRen->setEnabled(false);
    ui->btnTabRealTimeConfReplace->setEnabled(true);
    getRtcCanHuiRenPageList();
}

void CMainWnd::getRtcCanHuiRenPageList()
{
    QListWidget *list = ui->listRealTimeConfCanHuiRenList;
    // A meeting without participants shows none, not the last meeting's.
    if (m_RealtimeCanHuiRen.trimmed().isEmpty()) {
        list->clear();
        return;
    }
    const ServerReply reply = ServerReply::parse(
        postToServer(QStringLiteral("canhuiren"), {{QStringLiteral("action"), QStringLiteral("getseledlist")},
                                                   {QStringLiteral("user"), m_LoginUserName},
                                                   {QStringLiteral("canhuiren"), m_RealtimeCanHuiRen}}));
    if (!reply.isUsable())
        return;
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("获取失败!"));
        return;
    }
    if (!reply.object().value(QStringLiteral("data")).isArray())
        return;

    list->clear();
    const QJsonDocument signIns = QJsonDocument::fromJson(m_RealtimeCanHuiQiandao.toUtf8());
    const QSet<int> signedIn = signedInParticipants(signIns.isArray() ? signIns.array() : QJsonArray());
    const QJsonArray participants = reply.dataArray(ReplyBounds::kMeetingParticipants, "meeting participants");
    for (const QJsonValue &value : participants) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty())
            continue;
        RtcCanHuiRenInfo *info = participantOf(object);
        info->QianDaoState = signedIn.contains(info->CanHuiRen_Id) ? 1 : 0;
        auto *item = new QListWidgetItem(list);
        item->setSizeHint(QSize(110, 130));
        auto *card = new RealTimeConfCanHuiRenListItem(list);
        card->setData(info);
        list->setItemWidget(item, card);
        connect(card, &RealTimeConfCanHuiRenListItem::selectedItem, this, &CMainWnd::on_selectedRtcCanHuiRenItem);
        connect(card, &RealTimeConfCanHuiRenListItem::checkedItem, this, &CMainWnd::on_checkedRtcCanHuiRenItem);
    }
}

void CMainWnd::on_selectedRtcCanHuiRenItem(RealTimeConfCanHuiRenListItem *, RtcCanHuiRenInfo *info)
{
    if (m_RealTimeConfStartPreviewPage)
        emit m_RealTimeConfStartPreviewPage->setContentSpeakered(info->TrueName);
}

void CMainWnd::on_checkedRtcCanHuiRenItem(RealTimeConfCanHuiRenListItem *, RtcCanHuiRenInfo *info)
{
    if (!m_RecordChecked)
        return;
    // The id names the sample file: anything but a plain id from the server
    // could point the recording elsewhere.
    if (!isPlainId(info->NewId)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("参会人编号无效，无法签到"));
        return;
    }
    m_CanHuiRenCheckedPath.clear();
    if (!OwnerOnlyFile::makeFolder(sampleFolder())) {
        UiHelper::ShowMessageBoxError(QStringLiteral("无法创建签到录音目录"));
        return;
    }
    m_RealTimeConfCanHuiRenId = info->CanHuiRen_Id;
    m_CanHuiRenCheckedPath = QStringLiteral("%1/%2_%3_%4.wav")
                                 .arg(sampleFolder())
                                 .arg(m_RealTimeConfTaskId)
                                 .arg(m_RealTimeConfCanHuiRenId)
                                 .arg(info->NewId);
    if (QFile::exists(m_CanHuiRenCheckedPath))
        QFile::remove(m_CanHuiRenCheckedPath);
    resetRtcCanHuiRenRecorder();
    ui->ververRtcCanHuiRenCheckedWidget->show();
    ui->listRealTimeConfCanHuiRenList->hide();
}

void CMainWnd::on_btnRtcCanHuiRenCheckedRecorder_clicked()
{
    if (!m_RecordChecked)
        return;
    // A recording stops whatever the device reports (a silent input is idle).
    if (m_RecordChecked->isRecording()) {
        if (m_RecordChecked->stopRecord())
            finishRtcCanHuiRenSample();
        return;
    }
    if (m_CanHuiRenCheckedPath.isEmpty())
        return;
    // The recorders share one file path: set it for every start.
    m_RecordChecked->setAudioFilePath(m_CanHuiRenCheckedPath);
    if (!m_RecordChecked->startRecord()) {
        // Nothing records (no microphone, or no file for the sample): the
        // panel stays as it was.
        UiHelper::ShowMessageBoxWarn(m_RecordChecked->errorString());
        return;
    }
    ui->levelRtcCanHuiRenCheckedRecordWid->setRecord(true);
    showRecorderPictures(ui->btnRtcCanHuiRenCheckedRecorder, QStringLiteral("stop"));
}

void CMainWnd::resetRtcCanHuiRenRecorder()
{
    ui->levelRtcCanHuiRenCheckedRecordWid->setRecord(false);
    ui->labRtcCanHuiRenRecordRemain->clear();
    showRecorderPictures(ui->btnRtcCanHuiRenCheckedRecorder, QStringLiteral("record"));
}

void CMainWnd::finishRtcCanHuiRenSample()
{
    resetRtcCanHuiRenRecorder();
    // A recording that kept no sample (it heard nothing) is no check-in:
    // nothing goes up, and the panel waits for another try.
    const QString unkept = m_RecordChecked->errorString();
    if (!unkept.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(unkept);
        return;
    }
    ui->listRealTimeConfCanHuiRenList->show();
    ui->ververRtcCanHuiRenCheckedWidget->hide();
    // The registration after the upload reloads the cards (see the upload routes).
    UploadJob job;
    job.newId = QString::number(m_RealTimeConfTaskId);
    job.taskName = QString::number(m_RealTimeConfCanHuiRenId);
    job.filePath = m_CanHuiRenCheckedPath;
    job.path = QStringLiteral("canhuiqiandao");
    startUpload(job);
}

void CMainWnd::on_btnRtcCanHuiRenRecordCancel_clicked()
{
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("确定取消本次签到吗?")) != 1)
        return;
    ui->ververRtcCanHuiRenCheckedWidget->hide();
    ui->listRealTimeConfCanHuiRenList->show();
    if (m_RecordChecked) {
        if (m_RecordChecked->isRecording())
            m_RecordChecked->stopRecord();
        // Whatever was recorded for this check-in goes, and only that.
        if (!m_CanHuiRenCheckedPath.isEmpty()) {
            m_RecordChecked->setAudioFilePath(m_CanHuiRenCheckedPath);
            m_RecordChecked->removeVoice();
        }
    }
    resetRtcCanHuiRenRecorder();
}

void CMainWnd::slot_RealTimeConfQianDao_refresh()
{
    showLoading(false, QString(), 0);
    getRtcCanHuiRenPageList();
}

void CMainWnd::slot_RtcCanHuiRenRecordLevel(double level)
{
    ui->levelRtcCanHuiRenCheckedRecordWid->setLevel(level);
}

// Counts down the recording; at the limit the recorder has stopped itself
// and the sample goes up as if the button had stopped it.
void CMainWnd::slot_RtcCanHuiRenRecordWait(qint64 remainMs)
{
    ui->labRtcCanHuiRenRecordRemain->setText(QStringLiteral("%1秒").arg(remainMs / 1000));
    if (remainMs <= 0 && m_RecordChecked->stopRecord())
        finishRtcCanHuiRenSample();
}

// The sample could not be written: nothing goes up, and the panel waits for
// another try.
void CMainWnd::slot_RtcCanHuiRenRecordError(QString message)
{
    resetRtcCanHuiRenRecorder();
    UiHelper::ShowMessageBoxError(message);
}
