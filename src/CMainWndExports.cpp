// Word and archive exports of the record editors, and the archive import.
// The file work runs on the window's export workers; the window asks for the
// file, fetches the record as the server holds it, hands both over and acts
// on the answer.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "DesktopOpener.h"
#include "FileDialog.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "public/OwnerOnlyFile.h"
#include "public/WorkerResult.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

namespace {

const QString kDocxKey = QStringLiteral("LastDocxPath");
const QString kTolviKey = QStringLiteral("LastTolviPath");
const QString kConfTemplate = QStringLiteral("ConfTemplate.docx");
const QString kRealTime = QStringLiteral("realtimeconf");
const QString kImported = QStringLiteral("ImportRecord");

// The exports take the record as the server holds it: unsaved edits would be
// silently left out, and without an open record there is nothing to ask for.
bool exportAllowed(bool saved, int taskId)
{
    if (!saved) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请先保存内容"));
        return false;
    }
    if (taskId < 1) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请求失败！"));
        return false;
    }
    return true;
}

// What differs between the three editors' Word exports.
struct WordExport
{
    QString title;        // the dialog's title and the proposed name's start
    QString word;         // the endpoint word, also the document type
    QString templateName; // working copy in data/template, resource of the same name
    const int *taskId;    // the record open in the editor
};

const WordExport &wordExport(MainTabMenu editor)
{
    static const WordExport exports[] = {
        {QStringLiteral("实时会议"), kRealTime, kConfTemplate, &CMainWnd::m_RealTimeConfTaskId},
        {QStringLiteral("离线会议"), QStringLiteral("offlineconf"), kConfTemplate, &CMainWnd::m_OffLineConfTaskId},
        {QStringLiteral("音频快转"), QStringLiteral("voicefast"), QStringLiteral("VoiceFastTemplate.docx"),
         &CMainWnd::m_VoiceFastTaskId},
    };
    return exports[editor];
}

} // namespace

void CMainWnd::on_btnRealTimeConfModifyExportWord_clicked()
{
    exportWord(MainRealTimeConf);
}

void CMainWnd::on_btnOffLineConfModifyExportWord_clicked()
{
    exportWord(MainOffLineConf);
}

void CMainWnd::on_btnVoiceFastModifyExportWord_clicked()
{
    exportWord(MainVoiceFast);
}

void CMainWnd::on_btnRealTimeConfModifyExportTemp_clicked()
{
    openTemplate(wordExport(MainRealTimeConf).templateName);
}

void CMainWnd::on_btnOffLineConfModifyExportTemp_clicked()
{
    openTemplate(wordExport(MainOffLineConf).templateName);
}

void CMainWnd::on_btnVoiceFastModifyExportTemp_clicked()
{
    openTemplate(wordExport(MainVoiceFast).templateName);
}

void CMainWnd::exportWord(MainTabMenu editor)
{
    const WordExport &kind = wordExport(editor);
    const int taskId = *kind.taskId;
    if (!exportAllowed(m_WebEditSave, taskId))
        return;
    // An existing file stays until the worker has a complete document to put
    // in its place.
    const QString target = askExportTarget(kind.title, QStringLiteral("docx"), kDocxKey);
    if (target.isEmpty())
        return;
    rememberFolder(kDocxKey, target);
    showLoading(true, QString(), 0);
    QJsonObject record;
    if (!fetchRecord(kind.word, taskId, &record))
        return;
    // The job is handed over at once; the answer comes later, without the overlay.
    showLoading(false, QString(), 0);
    const QString templatePath = templateCopy(kind.templateName, QStringLiteral("导出失败！"));
    if (templatePath.isEmpty())
        return;
    emit signal_export_docx(kind.word, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
                            templatePath, target);
}

void CMainWnd::openTemplate(const QString &templateName)
{
    const QString path = templateCopy(templateName, QStringLiteral("模版文件不存在！"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.isFile()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("模版文件不存在！"));
        return;
    }
    // The copy of a read-only resource is read-only; the user is to edit it.
    // (The bits, not access(): an administrator may write anything.)
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!(permissions & QFile::WriteOwner))
        QFile::setPermissions(path, permissions | QFile::ReadOwner | QFile::WriteOwner);
    DesktopOpener::openForUser(info.absoluteFilePath());
}

QString CMainWnd::templateCopy(const QString &templateName, const QString &folderFailure)
{
    const QString folder = m_CurrentPath + QStringLiteral("/data/template");
    if (!CommonUtils::isDirExist(folder)) {
        UiHelper::ShowMessageBoxError(folderFailure);
        return QString();
    }
    // A copy the user has edited serves every later export of its kind.
    const QString path = folder + QLatin1Char('/') + templateName;
    if (!QFileInfo::exists(path)) {
        const QString resource = QStringLiteral(":/image/template/") + templateName;
        if (!QFile::exists(resource)) {
            UiHelper::ShowMessageBoxError(QStringLiteral("资源不存在！"));
            return QString();
        }
        // A copy that fails is reported by whoever reads the template next.
        QFile::copy(resource, path);
    }
    return path;
}

QString CMainWnd::askExportTarget(const QString &title, const QString &suffix, const QString &settingKey)
{
    const QString name = QStringLiteral("%1_%2.%3").arg(title, CommonUtils::makeNewId(), suffix);
    const QString folder = m_Setting->value(settingKey).toString().isEmpty() ? QString() : lastFolder(settingKey);
    return FileDialog::getSaveFileName(this, title, folder + name, QStringLiteral("*.%1").arg(suffix));
}

bool CMainWnd::fetchRecord(const QString &endpoint, int taskId, QJsonObject *record)
{
    const ServerReply reply = ServerReply::parse(postToServer(
        endpoint, {{QStringLiteral("action"), QStringLiteral("getinfo")},
                   {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                   {QStringLiteral("taskid"), QString::number(taskId)}}));
    if (reply.isSuccess()) {
        *record = reply.dataObject();
        return true;
    }
    showLoading(false, QString(), 0);
    if (reply.isEmpty())
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
    else if (reply.isUsable())
        UiHelper::ShowMessageBoxError(reply.message());
    return false;
}

void CMainWnd::slot_export_docx_result(uchar res, QString msg, QString filePath)
{
    showLoading(false, QString(), 0);
    if (res != TOLV_SUCCESS) {
        UiHelper::ShowMessageBoxError(msg);
        return;
    }
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("导出成功，是否要打开？")) == 1 && !filePath.isEmpty())
        DesktopOpener::openForUser(QFileInfo(filePath).absoluteFilePath());
}

void CMainWnd::on_btnRealTimeConfModifyExportTolvi_clicked()
{
    if (!exportAllowed(m_WebEditSave, m_RealTimeConfTaskId))
        return;
    const QString target = askExportTarget(QStringLiteral("实时会议"), QStringLiteral("tolvi"), kTolviKey);
    if (target.isEmpty())
        return;
    rememberFolder(kTolviKey, target);
    showLoading(true, QStringLiteral("正在导出"), 0);
    QJsonObject record;
    if (!fetchRecord(kRealTime, m_RealTimeConfTaskId, &record))
        return;
    // Everything in the staging folder goes into the archive: files left by
    // an export that never finished must not travel with this meeting.
    const QString staging = m_CurrentPath + QStringLiteral("/data/tolvaro");
    CommonUtils::deleteDir(staging);
    if (!OwnerOnlyFile::makeFolder(staging)) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxError(QStringLiteral("导出失败！"));
        return;
    }
    // The overlay stays up until the worker answers.
    emit signal_export_tolvi(record, staging, target);
}

void CMainWnd::on_btnRealTimeConfImport_clicked()
{
    buildRemainingPages();
    const QString archive = FileDialog::getOpenFileName(this, QStringLiteral("请选择Tolvi文件"), lastFolder(kTolviKey),
                                                        QStringLiteral("TOLVI Files(*.tolvi)"));
    if (archive.isEmpty())
        return;
    showLoading(true, QStringLiteral("正在导入会议"), 0);
    rememberFolder(kTolviKey, archive);
    emit signal_import_tolvi(archive, m_LoginUserName, m_LoginUserId);
}

void CMainWnd::slot_export_tolvi_result(uchar res, QString msg, QString filePath, QString newId)
{
    showLoading(false, QString(), 0);
    if (res != TOLV_SUCCESS) {
        UiHelper::ShowMessageBoxError(msg);
        return;
    }
    if (msg == kImported) {
        if (filePath.isEmpty()) {
            // The meeting is registered; there is no recording to send after it.
            UiHelper::ShowMessageBoxInfo(QStringLiteral("会议已导入，文件中没有录音"));
            slot_RealTimeConf_refresh();
            return;
        }
        // The upload's registration shows the meeting in the list.
        UploadJob job;
        job.newId = newId;
        job.filePath = filePath;
        job.path = kRealTime;
        startUpload(job);
        return;
    }
    if (UiHelper::ShowMessageBoxQuesion(QStringLiteral("导出成功，是否要打开？")) == 1 && !filePath.isEmpty())
        DesktopOpener::openForUser(QFileInfo(filePath).absolutePath());
}
