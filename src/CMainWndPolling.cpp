// Transcription task polling of the offline meetings and fast transcription
// pages: one poll at a time for both, bound to its task and its page.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "item/OffLineConfListItem.h"
#include "item/VoiceFastListItem.h"
#include "CMainWndForm.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kPollIntervalMs = 1500;
const char kTranscribing[] = "正在转写请稍候...";

// What a poll of one page uses.
struct PollPage
{
    QString endpoint;
    QStackedWidget *stacked;
    void (CMainWnd::*loadList)();
};

PollPage pollPageOf(CMainWndForm *ui, MainTabMenu page)
{
    if (page == MainOffLineConf)
        return {QStringLiteral("offlineconf"), ui->stackedOffLineConf, &CMainWnd::GetOffLineConfPageList};
    return {QStringLiteral("voicefast"), ui->stackedVoiceFast, &CMainWnd::GetVoiceFastPageList};
}

QByteArray askForState(const PollPage &page, int taskId)
{
    return CMainWnd::postToServer(page.endpoint, {{QStringLiteral("action"), QStringLiteral("gettransresult")},
                                                  {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                                                  {QStringLiteral("taskid"), QString::number(taskId)}});
}

// The text shown for a task the server reports as failed.
QString failureText(const QString &message)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("FILE_DOWNLOAD_FAILED"), QStringLiteral("引擎无法获取音频")},
        {QStringLiteral("FILE_TRANS_TASK_EXPIRED"), QStringLiteral("转写任务已过期")},
        {QStringLiteral("RECOGNIZE_FAILED"), QStringLiteral("转写失败")},
        {QStringLiteral("UNSUPPORTED_SAMPLE_RATE"), QStringLiteral("不支持此采样率的音频")}};
    return texts.value(message, message);
}

// Whole seconds since the task was asked for (milliseconds since the epoch), 0
// when the server's clock runs ahead.
qint64 elapsedSeconds(qint64 requestTimeMs)
{
    return qMax<qint64>(0, CommonUtils::getUnixTime() - requestTimeMs / 1000);
}

} // namespace

void CMainWnd::slot_OffLineConf_refresh(int taskId)
{
    startTaskPoll(MainOffLineConf, taskId);
}

void CMainWnd::slot_VoiceFast_refresh(int taskId)
{
    startTaskPoll(MainVoiceFast, taskId);
}

void CMainWnd::on_stateOffLineConfItem(OffLineConfListItem *, OffLineConfInfo *info)
{
    const bool listed = m_OffLineConfPage->contains(info);
    askTaskState(MainOffLineConf, listed, listed ? info->Task_Id : 0);
}

void CMainWnd::on_stateVoiceFastItem(VoiceFastListItem *, VoiceFastInfo *info)
{
    const bool listed = m_VoiceFastPage->contains(info);
    askTaskState(MainVoiceFast, listed, listed ? info->Task_Id : 0);
}

void CMainWnd::WaitOffLineConfTaskResult(int taskId)
{
    pollTask(MainOffLineConf, taskId);
}

void CMainWnd::WaitVoiceFastTaskResult(int taskId)
{
    pollTask(MainVoiceFast, taskId);
}

void CMainWnd::releaseTaskPoll()
{
    if (!m_TaskStateScannTimer)
        return;
    m_TaskStateScannTimer->stop();
    // The poll being released may be the one whose timeout is running.
    m_TaskStateScannTimer->deleteLater();
    m_TaskStateScannTimer = nullptr;
}

void CMainWnd::startTaskPoll(MainTabMenu page, int taskId)
{
    releaseTaskPoll();
    m_TaskStateScannTimer = new QTimer(this);
    m_TaskStateScannTimer->setInterval(kPollIntervalMs);
    connect(m_TaskStateScannTimer, &QTimer::timeout, this, [this, page, taskId] { pollTask(page, taskId); });
    // The real-time meetings tab holds polling until the offline or fast tab
    // is entered again; a poll started there (an upload that finished after
    // the user moved on) waits the same way instead of covering the page.
    if (m_MainTabMenu == MainRealTimeConf) {
        showLoading(false, QString(), 0);
        return;
    }
    showLoading(true, QString::fromUtf8(kTranscribing), 0);
    m_TaskStateScannTimer->start();
}

void CMainWnd::askTaskState(MainTabMenu page, bool listed, int taskId)
{
    showLoading(true, QString(), 0);
    if (!listed) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败！"));
        return;
    }
    if (taskId < 1) {
        showLoading(false, QString(), 0);
        return;
    }
    const PollPage target = pollPageOf(ui, page);
    const ServerReply reply = ServerReply::parse(askForState(target, taskId));
    if (!reply.isUsable()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxError(failureText(reply.message()));
        showLoading(false, QString(), 0);
        (this->*target.loadList)();
        return;
    }
    startTaskPoll(page, taskId);
}

void CMainWnd::pollTask(MainTabMenu page, int taskId)
{
    QPointer<QTimer> poll = m_TaskStateScannTimer;
    if (!poll)
        return;
    poll->stop();
    const ServerReply reply = ServerReply::parse(askForState(pollPageOf(ui, page), taskId));
    // While the reply was awaited a new start may have replaced this poll.
    if (poll != m_TaskStateScannTimer)
        return;
    if (!reply.isUsable()) {
        // Suspended: entering the offline or fast tab, or a new start, takes it up again.
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isSuccess()) {
        endTaskPoll(page, failureText(reply.message()));
        return;
    }
    if (reply.message() != QLatin1String("RUNNING")) {
        endTaskPoll(page, QString());
        return;
    }
    const qint64 requestTime = CommonUtils::jsonToInt64(reply.object().value(QStringLiteral("request_time")), true);
    if (requestTime > 0)
        showLoading(true, QStringLiteral("转写中，用时%1秒").arg(elapsedSeconds(requestTime)), 0);
    if (!m_TaskStateScannTimer->isActive())
        m_TaskStateScannTimer->start();
}

void CMainWnd::endTaskPoll(MainTabMenu page, const QString &failure)
{
    releaseTaskPoll();
    if (!failure.isEmpty())
        UiHelper::ShowMessageBoxError(failure);
    showLoading(false, QString(), 0);
    const PollPage target = pollPageOf(ui, page);
    target.stacked->setCurrentIndex(0);
    (this->*target.loadList)();
}
