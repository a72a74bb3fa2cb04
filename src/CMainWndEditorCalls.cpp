// What the editor pages ask of the window through their bridges: loading
// state, playing a chosen sentence, edit notices, and the content and title
// saves. One set of slots serves all four pages; the model word that a page
// passes first tells them apart.
#include "CMainWnd.h"

#include "Public/TolvBase/TolvBase.h"
#include "ServerReply.h"
#include "Speech/StreamPlayer.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QDebug>
#include <QTimer>

namespace {

const QString kLiveModel = QStringLiteral("realtimeconfstart");

// Where a page's saves go and where their result shows.
struct SaveTarget
{
    QString endpoint;
    QLabel *tip = nullptr;
};

SaveTarget saveTargetOf(CMainWndForm *ui, const QString &model)
{
    if (model == QLatin1String("realtimeconf"))
        return {model, ui->labRealTimeConfModifyTaskTip};
    if (model == kLiveModel)
        return {QStringLiteral("realtimeconf"), ui->labRealTimeConfStartTip};
    if (model == QLatin1String("offlineconf"))
        return {model, ui->labOffLineConfModifyTaskTip};
    if (model == QLatin1String("voicefast"))
        return {model, ui->labVoiceFastModifyTaskTip};
    return {};
}

// Clears what the tip shows now after three seconds, unless another message
// has taken its place meanwhile: that one (the engine's refusal on the live
// page) keeps its own lifetime. One timer per tip, so a later save's tip
// gets its full three seconds too.
void clearLater(QLabel *tip)
{
    static const char kShown[] = "shown";
    auto *timer = tip->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(tip);
        timer->setSingleShot(true);
        timer->setInterval(3000);
        QObject::connect(timer, &QTimer::timeout, tip, [tip, timer] {
            if (tip->text() == timer->property(kShown).toString())
                tip->clear();
        });
    }
    timer->setProperty(kShown, tip->text());
    timer->start();
}

} // namespace

void CMainWnd::slot_jsMessage(QString type, QString msg)
{
    if (type == QLatin1String("loaded"))
        showLoading(false, QString(), 0);
    else if (type == QLatin1String("loading"))
        showLoading(true, msg, 0);
    else
        qDebug().noquote() << "type:" << type << "   msg:" << msg;
}

// The live page plays from its monitor, which holds the running meeting's
// latest recording, starting m_LiveTimelineMs into the meeting's timeline;
// the other pages play their file.
void CMainWnd::playPageFrom(const QString &model, qint64 ms)
{
    if (model != kLiveModel)
        playMediaFrom(ms);
    else if (m_StreamPlayer && ms >= m_LiveTimelineMs)
        m_StreamPlayer->playFrom(ms - m_LiveTimelineMs);
}

void CMainWnd::slot_jsSetEditIndex(QString model, int index, double startTime, double endTime)
{
    m_WebIsEdit = true;
    m_WebEditIndex = index;
    m_WebEditStartTime = qRound64(startTime * 1000);
    m_WebEditEndTime = qRound64(endTime * 1000);
    if (model != kLiveModel) {
        playMediaFrom(m_WebEditStartTime);
        return;
    }
    // The monitor plays the sentence once and waits at its start; what the
    // meeting recorded on an earlier visit is not in the monitor.
    if (m_StreamPlayer && m_WebEditStartTime >= m_LiveTimelineMs)
        m_StreamPlayer->playRange(m_WebEditStartTime - m_LiveTimelineMs, m_WebEditEndTime - m_LiveTimelineMs);
}

void CMainWnd::slot_jsSetEditPlay(QString model, int startTime)
{
    m_WebIsEdit = false;
    m_WebEditStartTime = qint64(startTime) * 1000;
    playPageFrom(model, m_WebEditStartTime);
}

void CMainWnd::slot_jsSetEditChange(QString, bool)
{
    m_WebEditSave = false;
}

void CMainWnd::showSaveTip(QLabel *tip, bool saved)
{
    tip->setText(saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    tip->setStyleSheet(QStringLiteral("QLabel#%1{color:%2;}").arg(tip->objectName(),
                                                                  saved ? QStringLiteral("green") : QStringLiteral("red")));
    clearLater(tip);
}

void CMainWnd::slot_jsSaveContent(QString model, QString newid, QString text, QString zhaiyao)
{
    const SaveTarget target = saveTargetOf(ui, model);
    if (!target.tip)
        return;
    m_TolvBase->initParam();
    m_TolvBase->addQueryParam(QStringLiteral("action"), QStringLiteral("SaveContent"));
    m_TolvBase->addQueryParam(QStringLiteral("UserName"), m_LoginUserName);
    m_TolvBase->addQueryParam(QStringLiteral("UserId"), QString::number(m_LoginUserId));
    m_TolvBase->addQueryParam(QStringLiteral("NewId"), newid);
    m_TolvBase->addQueryParam(QStringLiteral("Content"), text);
    if (model != kLiveModel)
        m_TolvBase->addQueryParam(QStringLiteral("ZhaiYao"), zhaiyao);
    const ServerReply reply = ServerReply::parse(m_TolvBase->postFormData(m_ServiceUrl + target.endpoint));
    QLabel *tip = target.tip;
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        clearLater(tip);
        return;
    }
    if (!reply.isUsable()) {
        clearLater(tip);
        return;
    }
    if (reply.isSuccess())
        m_WebEditSave = true;
    if (reply.isSuccess() && model == kLiveModel)
        liveTranscriptSaved(text);
    showSaveTip(tip, reply.isSuccess());
    if (!reply.isSuccess())
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败!"));
}

void CMainWnd::slot_jsSaveEditTitle(QString model, QString newid, QString title)
{
    // The live page's title is part of its meeting form, not saved here.
    const SaveTarget target = model == kLiveModel ? SaveTarget() : saveTargetOf(ui, model);
    if (!target.tip)
        return;
    const ServerReply reply = ServerReply::parse(postToServer(
        target.endpoint, {{"action", "SaveTitle"},
                          {"UserName", m_LoginUserName},
                          {"UserId", QString::number(m_LoginUserId)},
                          {"NewId", newid},
                          {"Content", title}}));
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    if (!reply.isUsable())
        return;
    // A title save stores only the title: unsaved sentence edits stay
    // unsaved, so the saved state is left as it is.
    showSaveTip(target.tip, reply.isSuccess());
    if (!reply.isSuccess())
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败!"));
}
