// The upload forms of the offline meetings and fast transcription pages (one
// form with the page's differences as parameters), and the language model
// list that every meeting and upload form offers.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "FileDialog.h"
#include "ReplyBounds.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QDateTime>
#include <QJsonArray>
#include <QListView>

namespace {

// What sets the two upload forms apart. The meeting details exist on the
// offline meetings form only; they are null on the fast transcription form.
struct UploadForm
{
    QStackedWidget *stacked;
    QLineEdit *taskName;
    QComboBox *models;
    QLineEdit *filePath;
    QLineEdit *speaker;
    QLineEdit *canHuiRen;
    QLineEdit *address;
    DateTimeEdit *taskDate;
    QString folderKey;     // last-folder setting of the file dialog
    QString emptyNameText; // warning for an empty task name
    QString pathWord;      // where the finished upload is registered
    void (CMainWnd::*loadModels)();
};

UploadForm uploadFormOf(CMainWndForm *ui, MainTabMenu page)
{
    if (page == MainOffLineConf)
        return {ui->stackedOffLineConf,
                ui->txtOffLineConfTaskName,
                ui->txtOffLineConfModelName,
                ui->txtOffLineConfFilePath,
                ui->txtOffLineConfSpeaker,
                ui->txtOffLineConfCanHuiRen,
                ui->txtOffLineConfAddress,
                ui->txtOffLineConfTaskDate,
                QStringLiteral("LastOffLineConfPath"),
                QStringLiteral("会议名称不能为空！"),
                QStringLiteral("offlineconf"),
                &CMainWnd::initOffLineConfModel};
    return {ui->stackedVoiceFast,
            ui->txtVoiceFastTaskName,
            ui->txtVoiceFastModelName,
            ui->txtVoiceFastFilePath,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            QStringLiteral("LastVoiceFastPath"),
            QStringLiteral("任务名称不能为空！"),
            QStringLiteral("voicefast"),
            &CMainWnd::initVoiceFastModel};
}

// Only these suffixes, exactly so written, are audio the server transcribes.
bool isAudioFile(const QString &path)
{
    return path.endsWith(QLatin1String(".wav")) || path.endsWith(QLatin1String(".mp3"));
}

// A required field left empty (spaces count as empty): warns and focuses it.
bool refuseEmpty(QLineEdit *field, const QString &warning)
{
    if (!field->text().trimmed().isEmpty())
        return false;
    UiHelper::ShowMessageBoxWarn(warning);
    field->setFocus();
    return true;
}

} // namespace

void CMainWnd::loadModelList(MainTabMenu page)
{
    QComboBox *models = page == MainRealTimeConf ? ui->txtModelName : uploadFormOf(ui, page).models;
    const ServerReply reply = ServerReply::parse(postToServer(
        QStringLiteral("txttrain"),
        {{QStringLiteral("action"), QStringLiteral("getmodel")}, {QStringLiteral("user"), m_LoginUserName}}));
    if (!reply.isUsable())
        return;
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("语言模型获取失败!"));
        return;
    }
    models->clear();
    models->addItem(QStringLiteral("默认模型"), QString());
    for (const QJsonValue &value : reply.dataArray(ReplyBounds::kLanguageModels, "language models")) {
        const QJsonObject model = value.toObject();
        models->addItem(model.value(QStringLiteral("TxtName")).toString(),
                        model.value(QStringLiteral("NewId")).toString());
    }
}

void CMainWnd::initOffLineConfModel()
{
    loadModelList(MainOffLineConf);
}

void CMainWnd::initVoiceFastModel()
{
    loadModelList(MainVoiceFast);
}

void CMainWnd::openUploadForm(MainTabMenu page)
{
    const UploadForm form = uploadFormOf(ui, page);
    form.stacked->setCurrentIndex(1);
    form.taskName->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")));
    form.filePath->clear();
    // The meeting date stays: the next upload is often of the same day.
    for (QLineEdit *detail : {form.speaker, form.canHuiRen, form.address}) {
        if (detail)
            detail->clear();
    }
    form.models->setView(new QListView(form.models));
    (this->*form.loadModels)();
    form.models->setCurrentIndex(0);
}

void CMainWnd::chooseUploadFile(MainTabMenu page)
{
    const UploadForm form = uploadFormOf(ui, page);
    const QString path =
        FileDialog::getOpenFileName(this, QStringLiteral("请选择音频"), lastFolder(form.folderKey),
                                    QStringLiteral("WAV Files(*.wav);;MP3 Files(*.mp3);;All Files(*.*)"));
    if (path.isEmpty())
        return;
    if (!isAudioFile(path)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请上传音频"));
        return;
    }
    rememberFolder(form.folderKey, path);
    form.filePath->setText(path);
}

void CMainWnd::saveUploadForm(MainTabMenu page)
{
    const UploadForm form = uploadFormOf(ui, page);
    // The name is sent as typed: only a name with nothing in it is refused.
    if (form.taskName->text().isEmpty()) {
        form.taskName->setFocus();
        UiHelper::ShowMessageBoxWarn(form.emptyNameText);
        return;
    }
    if (form.speaker && (refuseEmpty(form.speaker, QStringLiteral("主讲人不能为空"))
                         || refuseEmpty(form.canHuiRen, QStringLiteral("参会人不能为空"))))
        return;
    const QString filePath = form.filePath->text();
    if (!isAudioFile(filePath)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请上传音频"));
        return;
    }
    UploadJob job;
    job.newId = CommonUtils::makeNewId();
    job.taskName = form.taskName->text();
    job.modelName = form.models->currentText();
    job.modelNewId = form.models->currentData().toString();
    if (form.speaker) {
        job.speaker = form.speaker->text().trimmed();
        job.canHuiRen = form.canHuiRen->text().trimmed();
        job.address = form.address->text().trimmed();
        job.taskDate = form.taskDate->currentText();
    }
    job.filePath = filePath;
    job.path = form.pathWord;
    startUpload(job);
}

void CMainWnd::cancelUploadForm(MainTabMenu page)
{
    if (m_mediaPlayer && m_mediaPlayer->state() != QMediaPlayer::StoppedState)
        m_mediaPlayer->stop();
    uploadFormOf(ui, page).stacked->setCurrentIndex(0);
}

void CMainWnd::on_btnOffLineConfUploadVoice_clicked()
{
    openUploadForm(MainOffLineConf);
}

void CMainWnd::on_btnOffLineConfSelectFile_clicked()
{
    chooseUploadFile(MainOffLineConf);
}

void CMainWnd::on_btnCreateOffLineConfSave_clicked()
{
    saveUploadForm(MainOffLineConf);
}

void CMainWnd::on_btnCreateOffLineConfCancel_clicked()
{
    cancelUploadForm(MainOffLineConf);
}

void CMainWnd::on_btnVoiceFastUploadVoice_clicked()
{
    openUploadForm(MainVoiceFast);
}

void CMainWnd::on_btnVoiceFastSelectFile_clicked()
{
    chooseUploadFile(MainVoiceFast);
}

void CMainWnd::on_btnCreateVoiceFastSave_clicked()
{
    saveUploadForm(MainVoiceFast);
}

void CMainWnd::on_btnCreateVoiceFastCancel_clicked()
{
    cancelUploadForm(MainVoiceFast);
}
