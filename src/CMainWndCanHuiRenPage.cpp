// The participants page and voice registration: the list of the user's
// meeting participants, and a form that records a participant's voice
// sample, plays it back and registers it with the server, which trains the
// voiceprint the live page checks participants in by.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "ServerReply.h"
#include "Speech/AudioLevel.h"
#include "Speech/RecordPlayer.h"
#include "UiHelper.h"
#include "item/CanHuiRenListItem.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QList<CanHuiRenInfo *> CMainWnd::m_CanHuiRenListDatas;
QList<int> CMainWnd::m_CanHuiRenCheckeds;

namespace {

const QString kEndpoint = QStringLiteral("canhuiren");

// The folder of the form's voice samples.
QString sampleFolder()
{
    return QStringLiteral("%1/%2/canhuiren").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"));
}

// A path with every link resolved, also for a file not made yet (through its
// folder); empty when its folder does not exist.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || info.fileName().isEmpty() || info.fileName() == QLatin1String(".."))
        return QString();
    return folder + QLatin1Char('/') + info.fileName();
}

// True for a sample file of this form: inside the sample folder once every
// link is resolved, so that no text can make the form read, record over,
// delete or upload a file elsewhere (the stored login, say).
bool isFormSample(const QString &path)
{
    const QString folder = QFileInfo(sampleFolder()).canonicalFilePath();
    const QString resolved = resolvedPath(path);
    return !folder.isEmpty() && resolved.startsWith(folder + QLatin1Char('/')) && !QFileInfo(resolved).isDir();
}

// The local copy of a registered sample, which the server names relative
// to the data folder. Server text: used only when it is relative, has no
// "..", and stays inside the sample folder; empty otherwise.
QString localSampleOf(const QString &regVoice)
{
    if (regVoice.isEmpty() || QDir::isAbsolutePath(regVoice)
        || regVoice.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const QString path =
        QStringLiteral("%1/%2/%3").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"), regVoice);
    return isFormSample(path) ? path : QString();
}

// Where a participant's sample is recorded when the server names none that
// may be used: the record id as the file name when it is one of the
// system's ids, else a fresh one.
QString samplePathFor(const QString &newId)
{
    static const QRegularExpression idPattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    const QString name = idPattern.match(newId).hasMatch() ? newId : CommonUtils::makeNewId();
    return QStringLiteral("%1/%2.wav").arg(sampleFolder(), name);
}

// One of the recorder and play buttons' picture sets ("record", "stop",
// "play", "pause").
void showButtonSet(QPushButton *button, const QString &set)
{
    button->setStyleSheet(QStringLiteral("QPushButton{background:url(:/image/play/%1_normal.png) no-repeat center;}"
                                         "QPushButton:hover{background:url(:/image/play/%1_hover.png) no-repeat "
                                         "center;}"
                                         "QPushButton:pressed{background:url(:/image/play/%1_down.png) no-repeat "
                                         "center;}")
                              .arg(set));
}

} // namespace

void CMainWnd::initCanHuiRenPage()
{
    ListPageOptions options;
    options.endpoint = kEndpoint;
    m_CanHuiRenPage.reset(new ListPage<CanHuiRenInfo, CanHuiRenListItem>(
        this,
        {ui->editCanHuiRenKeyword, ui->listWidgetCanHuiRen, ui->chkCanHuiRenCheckAll, ui->labCanHuiRenPage,
         ui->btnCanHuiRenPagePrev, ui->btnCanHuiRenPageNext, ui->stackedCanHuiRen, ui->labCreateCanHuiRenTitle,
         ui->txtCanHuiRen_Id},
        options, m_CanHuiRenListDatas, m_CanHuiRenCheckeds, &CanHuiRenInfo::CanHuiRen_Id, &CanHuiRenInfo::fromJson,
        [this](CanHuiRenListItem *card) {
            connect(card, &CanHuiRenListItem::deleteItem, this, &CMainWnd::on_deleteCanHuiRenItem);
            connect(card, &CanHuiRenListItem::modifyItem, this, &CMainWnd::on_modifyCanHuiRenItem);
            connect(card, &CanHuiRenListItem::stateItem, this, &CMainWnd::on_stateCanHuiRenItem);
            connect(card, &CanHuiRenListItem::checkBoxItem, this, &CMainWnd::on_checkBoxCanHuiRenItem);
        }));
    ListPageForm form;
    form.idKey = QStringLiteral("CanHuiRen_Id");
    form.createTitle = QStringLiteral("新建参会人");
    form.editTitle = QStringLiteral("修改参会人");
    form.reset = [this] { initCanHuiRenForm(); };
    form.fill = [this](const QJsonObject &data) { fillCanHuiRenForm(data); };
    m_CanHuiRenPage->setForm(form);

    // The window owns the recorder; its reports come inside the emitting call.
    m_RecordPlayer = new RecordPlayer(this);
    m_RecordPlayer->setObjectName(QStringLiteral("canHuiRenRecordPlayer"));
    connect(m_RecordPlayer, &RecordPlayer::signal_stateRecordChanged, this,
            &CMainWnd::slot_CanHuiRenRecordStateChanged);
    connect(m_RecordPlayer, &RecordPlayer::signal_statePlayChanged, this, &CMainWnd::slot_CanHuiRenPlayStateChanged);
    connect(m_RecordPlayer, &RecordPlayer::signal_durationPlayChanged, this,
            &CMainWnd::slot_CanHuiRenPlayDurationChanged);
    connect(m_RecordPlayer, &RecordPlayer::signal_positionPlayChanged, this,
            &CMainWnd::slot_CanHuiRenPlayPositionChanged);
    connect(m_RecordPlayer, &RecordPlayer::signal_pushLevel, this, &CMainWnd::slot_CanHuiRenRecordLevel);
    connect(m_RecordPlayer, &RecordPlayer::signal_push_filepath, this, &CMainWnd::slot_CanHuiRenRecordFilePath);
    connect(m_RecordPlayer, &RecordPlayer::signal_record_wait, this, &CMainWnd::slot_CanHuiRenRecordWait);
    connect(m_RecordPlayer, &RecordPlayer::signal_record_error, this, &CMainWnd::slot_CanHuiRenRecordError);
}

// The list.

void CMainWnd::on_btnTabSystemSet_clicked()
{
    enterPage(MainCanHuiRen, true);
}

void CMainWnd::GetCanHuiRenPageList()
{
    m_CanHuiRenPage->load();
}

void CMainWnd::on_btnCanHuiRenSearch_clicked()
{
    m_CanHuiRenPage->search();
}

void CMainWnd::on_btnCanHuiRenPagePrev_clicked()
{
    m_CanHuiRenPage->previousPage();
}

void CMainWnd::on_btnCanHuiRenPageNext_clicked()
{
    m_CanHuiRenPage->nextPage();
}

void CMainWnd::on_btnCanHuiRenPageRefresh_clicked()
{
    m_CanHuiRenPage->refresh();
}

void CMainWnd::on_btnCanHuiRenAllDelete_clicked()
{
    m_CanHuiRenPage->deleteTicked();
}

void CMainWnd::on_chkCanHuiRenCheckAll_stateChanged(int state)
{
    m_CanHuiRenPage->checkAll(state);
}

void CMainWnd::on_deleteCanHuiRenItem(CanHuiRenListItem *, CanHuiRenInfo *info)
{
    m_CanHuiRenPage->deleteOne(info);
}

void CMainWnd::on_checkBoxCanHuiRenItem(CanHuiRenListItem *, CanHuiRenInfo *info, int state)
{
    m_CanHuiRenPage->tick(info->CanHuiRen_Id, state);
}

void CMainWnd::on_modifyCanHuiRenItem(CanHuiRenListItem *, CanHuiRenInfo *info)
{
    m_CanHuiRenPage->edit(info);
}

// Asks the server to enrol the participant's voiceprint again; the list is
// reloaded whether it accepts or refuses, so the card shows the new state.
void CMainWnd::on_stateCanHuiRenItem(CanHuiRenListItem *, CanHuiRenInfo *info)
{
    showLoading(true, QString(), 0);
    if (!m_CanHuiRenPage->contains(info)) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败！"));
        return;
    }
    // Nothing of the record is read once a request may have reloaded the list.
    const int id = info->CanHuiRen_Id;
    if (id < 1) {
        showLoading(false, QString(), 0);
        return;
    }
    const ServerReply reply = ServerReply::parse(
        postToServer(kEndpoint, {{QStringLiteral("action"), QStringLiteral("getenrollvector")},
                                 {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                                 {QStringLiteral("taskid"), QString::number(id)}}));
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isUsable()) {
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isSuccess())
        UiHelper::ShowMessageBoxError(reply.message());
    showLoading(false, QString(), 0);
    GetCanHuiRenPageList();
}

void CMainWnd::slot_CanHuiRen_refresh()
{
    m_KeyWord.clear();
    m_CurPage = 1;
    m_PagerCount = 1;
    m_PageSize = 8;
    m_Total = 0;
    ui->editCanHuiRenKeyword->clear();
    ui->stackedCanHuiRen->setCurrentIndex(0);
    GetCanHuiRenPageList();
}

// The form.

void CMainWnd::on_btnCanHuiRenCreate_clicked()
{
    m_CanHuiRenPage->createRecord();
}

void CMainWnd::stopCanHuiRenCapture()
{
    // A capture left running by a cancelled form ends into that form's file,
    // before the next form takes the recorder's path.
    if (!m_RecordPlayer->isRecording())
        return;
    m_RecordPlayer->stopRecord();
    ui->levelCanHuiRenRegVoiceRecordWid->setRecord(false);
    showButtonSet(ui->btnCanHuiRenRegVoiceRecorder, QStringLiteral("record"));
}

void CMainWnd::initCanHuiRenForm()
{
    stopCanHuiRenCapture();
    const QString newId = CommonUtils::makeNewId();
    ui->txtCanHuiRenTrueName->clear();
    ui->txtCanHuiRenNewId->setText(newId);
    ui->txtCanHuiRenNewId->hide();
    ui->txtCanHuiRenVoiceName->clear();
    ui->txtCanHuiRenVoiceName->hide();
    ui->stackedCanHuiRenRegVoice->setCurrentIndex(0);
    ui->labCanHuiRenRegVoiceRecordRemain->clear();
    // The player page shows this participant's sample once there is one,
    // not what the last edit left there.
    ui->labCanHuiRenVoiceState->clear();
    ui->labCanHuiRenPlayerTime->setText(QStringLiteral("00"));
    ui->labCanHuiRenPlayerDuration->setText(QStringLiteral("00"));
    // Without a sample folder there is nowhere to record: an earlier form's
    // file must not be recorded over.
    m_CanHuiRenRegVoicePath.clear();
    if (OwnerOnlyFile::makeFolder(sampleFolder())) {
        m_CanHuiRenRegVoicePath = samplePathFor(newId);
        m_RecordPlayer->setAudioFilePath(m_CanHuiRenRegVoicePath);
    }
}

void CMainWnd::fillCanHuiRenForm(const QJsonObject &data)
{
    stopCanHuiRenCapture();
    const QString newId = data.value(QStringLiteral("NewId")).toString();
    const QString regVoice = data.value(QStringLiteral("RegVoice")).toString();
    ui->txtCanHuiRenTrueName->setText(data.value(QStringLiteral("TrueName")).toString());
    ui->txtCanHuiRenNewId->setText(newId);
    ui->txtCanHuiRenNewId->hide();

    OwnerOnlyFile::makeFolder(sampleFolder());
    m_CanHuiRenRegVoicePath = localSampleOf(regVoice);
    if (m_CanHuiRenRegVoicePath.isEmpty())
        m_CanHuiRenRegVoicePath = samplePathFor(newId);
    m_RecordPlayer->setAudioFilePath(m_CanHuiRenRegVoicePath);
    const bool hasLocalSample = QFileInfo(m_CanHuiRenRegVoicePath).isFile();
    ui->btnCanHuiRenRecordPlay->setEnabled(hasLocalSample);
    ui->horCanhuiRenPlayerSlider->setEnabled(hasLocalSample);
    if (!hasLocalSample) {
        ui->labCanHuiRenPlayerTime->setText(QStringLiteral("00"));
        ui->labCanHuiRenPlayerDuration->setText(QStringLiteral("00"));
    }
    // The server's text goes back to it unchanged when no new sample is made.
    ui->txtCanHuiRenVoiceName->setText(regVoice);
    ui->txtCanHuiRenVoiceName->hide();

    switch (ServerReply::toInt(data.value(QStringLiteral("TrainState")))) {
    case 1:
        ui->labCanHuiRenVoiceState->setText(QStringLiteral("声纹注册成功"));
        ui->labCanHuiRenVoiceState->setStyleSheet(QStringLiteral("QLabel{ color:green; font-size:14px; }"));
        break;
    case -1:
        ui->labCanHuiRenVoiceState->setText(QStringLiteral("声纹注册失败：")
                                            + data.value(QStringLiteral("TrainFailed")).toString());
        ui->labCanHuiRenVoiceState->setStyleSheet(QStringLiteral("QLabel{ color:red; font-size:14px; }"));
        break;
    default:
        ui->labCanHuiRenVoiceState->setText(QStringLiteral("声纹等待训练"));
        ui->labCanHuiRenVoiceState->setStyleSheet(QStringLiteral("QLabel{ color:#faa700; font-size:14px; }"));
        break;
    }
    ui->stackedCanHuiRenRegVoice->setCurrentIndex(1);
}

void CMainWnd::on_btnCanHuiRenRegVoiceRecorder_clicked()
{
    // A recording stops whatever the device reports (a silent input is idle).
    if (m_RecordPlayer->isRecording()) {
        if (m_RecordPlayer->stopRecord())
            finishCanHuiRenRecording();
        return;
    }
    if (m_CanHuiRenRegVoicePath.isEmpty())
        return;
    // The file path is shared by every recorder of the program: set it
    // again for each start.
    m_RecordPlayer->setAudioFilePath(m_CanHuiRenRegVoicePath);
    if (!m_RecordPlayer->startRecord()) {
        // Nothing records (no microphone, or no file for the sample): the
        // form stays as it was.
        UiHelper::ShowMessageBoxWarn(m_RecordPlayer->errorString());
        return;
    }
    ui->levelCanHuiRenRegVoiceRecordWid->setRecord(true);
    showButtonSet(ui->btnCanHuiRenRegVoiceRecorder, QStringLiteral("stop"));
}

// After a stop by the button or at the time limit: a recording that kept no
// sample (it heard nothing) is said so, and the recorder waits for another
// try as it was before.
void CMainWnd::finishCanHuiRenRecording()
{
    endCanHuiRenRecording();
    const QString unkept = m_RecordPlayer->errorString();
    if (unkept.isEmpty())
        return;
    ui->labCanHuiRenRegVoiceRecordRemain->clear();
    UiHelper::ShowMessageBoxWarn(unkept);
}

void CMainWnd::endCanHuiRenRecording()
{
    ui->levelCanHuiRenRegVoiceRecordWid->setRecord(false);
    showButtonSet(ui->btnCanHuiRenRegVoiceRecorder, QStringLiteral("record"));
    if (ui->txtCanHuiRenVoiceName->text().isEmpty())
        return;
    // A sample just recorded can be played, whatever an earlier edit left.
    ui->btnCanHuiRenRecordPlay->setEnabled(true);
    ui->horCanhuiRenPlayerSlider->setEnabled(true);
    ui->stackedCanHuiRenRegVoice->setCurrentIndex(1);
}

void CMainWnd::on_btnCanHuiRenRecordPlay_clicked()
{
    switch (m_RecordPlayer->getPlayState()) {
    case QMediaPlayer::PlayingState:
        if (m_RecordPlayer->pausePlay())
            showButtonSet(ui->btnCanHuiRenRecordPlay, QStringLiteral("play"));
        break;
    case QMediaPlayer::PausedState:
        if (m_RecordPlayer->resumePlay())
            showButtonSet(ui->btnCanHuiRenRecordPlay, QStringLiteral("pause"));
        break;
    default:
        m_RecordPlayer->setAudioFilePath(m_CanHuiRenRegVoicePath);
        showButtonSet(ui->btnCanHuiRenRecordPlay,
                      m_RecordPlayer->startPlay() ? QStringLiteral("pause") : QStringLiteral("play"));
        break;
    }
}

void CMainWnd::on_btnCanHuiRenRecordCancel_clicked()
{
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("确定取消本次录音，重新录制吗?")) != 1)
        return;
    ui->levelCanHuiRenRegVoiceRecordWid->setRecord(false);
    showButtonSet(ui->btnCanHuiRenRegVoiceRecorder, QStringLiteral("record"));
    showButtonSet(ui->btnCanHuiRenRecordPlay, QStringLiteral("play"));
    ui->stackedCanHuiRenRegVoice->setCurrentIndex(0);
    ui->txtCanHuiRenVoiceName->clear();
    ui->labCanHuiRenRegVoiceRecordRemain->clear();
    m_RecordPlayer->stopPlay();
    // Removes the file at the recorder's path: make sure that is this form's
    // sample and not what another recorder set last.
    m_RecordPlayer->setAudioFilePath(m_CanHuiRenRegVoicePath);
    m_RecordPlayer->removeVoice();
}

void CMainWnd::on_btnCreateCanHuiRenSave_clicked()
{
    const QString trueName = ui->txtCanHuiRenTrueName->text().trimmed();
    if (trueName.isEmpty() || trueName.size() < 2) {
        UiHelper::ShowMessageBoxWarn(trueName.isEmpty() ? QStringLiteral("姓名不能为空")
                                                        : QStringLiteral("姓名不能少于二个字符"));
        ui->txtCanHuiRenTrueName->setFocus();
        return;
    }
    const QString sample = ui->txtCanHuiRenVoiceName->text().trimmed();
    if (sample.isEmpty()) {
        if (!m_RecordPlayer->isRecording())
            UiHelper::ShowMessageBoxWarn(QStringLiteral("请先录制一段音频"));
        else if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("请先停止录音")) == 1)
            on_btnCanHuiRenRegVoiceRecorder_clicked();
        return;
    }
    saveCanHuiRenRecord(ui->txtCanHuiRen_Id->text().toInt(), trueName, sample);
}

void CMainWnd::saveCanHuiRenRecord(int id, const QString &trueName, const QString &sample)
{
    // Only a sample of this form goes up. The server's own text in an
    // untouched edit form is sent back as text and never read from disk.
    const bool formSample = isFormSample(sample);
    if (id < 1 && !formSample) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请先录制一段音频"));
        return;
    }
    if (formSample && (id < 1 || QFileInfo(sample).isFile())) {
        // The registration after the upload refreshes the list (see the
        // upload routes).
        UploadJob job;
        job.newId = ui->txtCanHuiRenNewId->text();
        job.taskName = trueName;
        job.filePath = sample;
        job.path = kEndpoint;
        startUpload(job);
        return;
    }
    const ServerReply reply = ServerReply::parse(
        postToServer(kEndpoint, {{QStringLiteral("action"), QStringLiteral("SaveRecord")},
                                 {QStringLiteral("UserName"), m_LoginUserName},
                                 {QStringLiteral("UserId"), QString::number(m_LoginUserId)},
                                 {QStringLiteral("CanHuiRen_Id"), QString::number(id)},
                                 {QStringLiteral("NewId"), ui->txtCanHuiRenNewId->text()},
                                 {QStringLiteral("TrueName"), trueName},
                                 {QStringLiteral("RegVoice"), sample}}));
    m_CanHuiRenPage->finishSave(reply);
}

void CMainWnd::on_btnCreateCanHuiRenCancel_clicked()
{
    m_CanHuiRenPage->cancelForm();
    if (m_RecordPlayer->getPlayState() == QMediaPlayer::PlayingState)
        m_RecordPlayer->stopPlay();
}

// The recorder's reports.

void CMainWnd::slot_CanHuiRenRecordStateChanged(QAudio::State)
{
    // The buttons follow the page's own calls and the countdown; the capture
    // state itself needs nothing.
}

void CMainWnd::slot_CanHuiRenPlayStateChanged(QMediaPlayer::State state)
{
    showButtonSet(ui->btnCanHuiRenRecordPlay,
                  state == QMediaPlayer::PlayingState ? QStringLiteral("pause") : QStringLiteral("play"));
}

void CMainWnd::slot_CanHuiRenPlayDurationChanged(qint64 duration)
{
    ui->horCanhuiRenPlayerSlider->setRange(0, int(duration));
    ui->labCanHuiRenPlayerDuration->setText(formatSecond(int(duration)));
}

void CMainWnd::slot_CanHuiRenPlayPositionChanged(qint64 position)
{
    ui->labCanHuiRenPlayerTime->setText(formatSecond(int(position)));
    ui->horCanhuiRenPlayerSlider->setValue(int(position));
}

void CMainWnd::slot_CanHuiRenRecordLevel(double level)
{
    ui->levelCanHuiRenRegVoiceRecordWid->setLevel(level);
}

void CMainWnd::slot_CanHuiRenRecordFilePath(QString path)
{
    ui->txtCanHuiRenVoiceName->setText(path);
}

// Counts down the recording; at the limit the recorder has already stopped
// and written the sample.
void CMainWnd::slot_CanHuiRenRecordWait(qint64 remainMs)
{
    ui->labCanHuiRenRegVoiceRecordRemain->setText(
        QStringLiteral("将于 %1 秒后结束").arg(qMax<qint64>(0, remainMs / 1000)));
    if (remainMs <= 0)
        finishCanHuiRenRecording();
}

// The recording could not be written (a full disk): it has stopped, and what
// reached the file before is the sample, if there is one.
void CMainWnd::slot_CanHuiRenRecordError(QString message)
{
    endCanHuiRenRecording();
    UiHelper::ShowMessageBoxError(message);
}
