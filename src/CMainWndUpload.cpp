// Uploads: starting one, its progress, its failure, and the registration of
// a finished upload with the server.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "Public/TolvBase/TolvBase.h"
#include "RingsProgressbar.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QCoreApplication>
#include <QDebug>

// Where a finished upload is registered. Each page that uploads audio has
// its path word here.
struct CMainWnd::UploadRoute
{
    QString path;     // the upload's path word
    QString endpoint; // endpoint word the registration goes to
    QString action;
    bool meetingFields; // sends speaker, participants, address and date
    // The page's follow-up of a registration the server accepted.
    void (*registered)(CMainWnd *wnd, const ServerReply &reply, const QString &newId);
};

const CMainWnd::UploadRoute *CMainWnd::uploadRoute(const QString &path)
{
    static const QList<UploadRoute> routes{
        {QStringLiteral("realtimeconf"), QStringLiteral("realtimeconf"), QStringLiteral("uploadtranstask"), false,
         [](CMainWnd *wnd, const ServerReply &, const QString &newId) { wnd->liveUploadRegistered(newId); }},
        {QStringLiteral("offlineconf"), QStringLiteral("offlineconf"), QStringLiteral("uploadtranstask"), true,
         [](CMainWnd *wnd, const ServerReply &reply, const QString &) {
             wnd->ui->txtOffLineConfFilePath->clear();
             wnd->slot_OffLineConf_refresh(reply.intValue(QStringLiteral("taskid")));
         }},
        {QStringLiteral("voicefast"), QStringLiteral("voicefast"), QStringLiteral("uploadtranstask"), false,
         [](CMainWnd *wnd, const ServerReply &reply, const QString &) {
             wnd->ui->txtVoiceFastFilePath->clear();
             wnd->slot_VoiceFast_refresh(reply.intValue(QStringLiteral("taskid")));
         }},
        {QStringLiteral("canhuiren"), QStringLiteral("canhuiren"), QStringLiteral("uploadtranstask"), false,
         [](CMainWnd *wnd, const ServerReply &, const QString &) {
             wnd->showLoading(false, QString(), 0);
             wnd->ui->txtCanHuiRenVoiceName->clear();
             // The paging state is the shown list's: reload only the page on display.
             if (wnd->m_MainTabMenu == MainCanHuiRen)
                 wnd->slot_CanHuiRen_refresh();
         }},
        {QStringLiteral("canhuiqiandao"), QStringLiteral("canhuiren"), QStringLiteral("uploadqiandao"), false,
         [](CMainWnd *wnd, const ServerReply &reply, const QString &) {
             // The meeting's sign-in records as they stand now; a failed
             // sample still counts as a try and reloads the cards.
             wnd->m_RealtimeCanHuiQiandao = reply.message();
             const QJsonValue score = reply.object().value(QStringLiteral("score"));
             const double value = score.isDouble() ? score.toDouble() : 0;
             if (value < 0.51)
                 UiHelper::ShowMessageBoxError(QStringLiteral("签到失败:%1").arg(value, 0, 'g', 6));
             wnd->slot_RealTimeConfQianDao_refresh();
         }},
    };
    for (const UploadRoute &route : routes) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

namespace {
constexpr int kUploadAbortWaitMs = 3000;
} // namespace

void CMainWnd::startUpload(UploadJob job)
{
    // Another upload takes the worker: a live upload it calls off keeps its
    // recording marked as not uploaded, and its last report is no failure
    // to offer again.
    m_LiveUpload.active = false;
    if (m_UploadVoice.isRunning()) {
        // The new upload replaces the running one at once: its request in
        // flight is aborted in whatever phase it is, so a server that never
        // answers cannot hold the window. A worker still busy after the limit
        // (a hanging disk) takes the new upload when it is done; what the
        // replaced upload reports after that is dropped by the worker.
        m_UploadVoice.abortUpload();
        if (m_UploadVoice.wait(kUploadAbortWaitMs))
            // The stopped upload's last report comes before anything of the new one.
            QCoreApplication::sendPostedEvents(&m_UploadVoice, QEvent::MetaCall);
    }
    showLoading(true, QStringLiteral("等待上传音频..."), 1);
    job.userName = m_LoginUserName;
    job.userId = m_LoginUserId;
    m_UploadVoice.setFields(job);
    m_UploadVoice.startUpload();
    m_UploadVoice.start();
}

void CMainWnd::slot_sendMessage(QString msg, int, int)
{
    showLoading(false, QString(), 0);
    if (!liveUploadFailed(msg))
        UiHelper::ShowMessageBoxError(msg);
}

void CMainWnd::slot_sendProgress(int progress)
{
    m_RingsProgressbar->setPersent(progress);
}

void CMainWnd::slot_sendCompelete(QString newId, QString taskName, QString modelName, QString modelNewId,
                                  QString speaker, QString canHuiRen, QString address, QString taskDate,
                                  QString fileName, QString path)
{
    // The upload's own path word says what it was, whichever page is open now.
    const UploadRoute *route = uploadRoute(path);
    if (!route) {
        qWarning().noquote() << QStringLiteral("upload %1 (%2): not registered, no such kind of upload")
                                    .arg(newId, path);
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxError(QStringLiteral("上传失败:无法识别的上传类别"));
        return;
    }
    FormFields fields{{QStringLiteral("username"), m_LoginUserName},
                      {QStringLiteral("userid"), QString::number(m_LoginUserId)},
                      {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                      {QStringLiteral("newid"), newId},
                      {QStringLiteral("taskname"), taskName},
                      {QStringLiteral("modelname"), modelName},
                      {QStringLiteral("modelnewid"), modelNewId}};
    if (route->meetingFields)
        fields << qMakePair(QStringLiteral("speaker"), speaker) << qMakePair(QStringLiteral("canhuiren"), canHuiRen)
               << qMakePair(QStringLiteral("address"), address) << qMakePair(QStringLiteral("taskdate"), taskDate);
    fields << qMakePair(QStringLiteral("filename"), fileName) << qMakePair(QStringLiteral("action"), route->action);

    const ServerReply reply = ServerReply::parse(postToServer(route->endpoint, fields));
    if (!reply.isUsable()) {
        // What came instead: the request's failure, or a reply not understood.
        const QString came = m_TolvBase->failure().isEmpty() ? QStringLiteral("the server's reply was not understood")
                                                             : m_TolvBase->failure();
        qWarning().noquote() << QStringLiteral("upload %1 (%2): registration failed: %3").arg(newId, path, came);
        showLoading(false, QString(), 0);
        if (!liveUploadFailed(QStringLiteral("服务端出错!")))
            UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isSuccess()) {
        qWarning().noquote() << QStringLiteral("upload %1 (%2): registration refused: the server said: %3")
                                    .arg(newId, path, reply.message());
        slot_sendMessage(QStringLiteral("上传失败:%1").arg(reply.message()), 0, 0);
        return;
    }
    route->registered(this, reply, newId);
}
