// The live meeting's word lists: the replacement cards beside the
// transcript and the common words handed to the recognition client.
#include "CMainWnd.h"

#include "ReplyBounds.h"
#include "ServerReply.h"
#include "Speech/RecordSpeech.h"
#include "UiHelper.h"
#include "item/RealTimeConfReplaceListItem.h"
#include "CMainWndForm.h"

#include <QListWidget>

namespace {

// The list a word reply carries, at most `bound` words of it; false when it
// carries none, after a warning when the server refused.
bool replyList(const ServerReply &reply, int bound, const char *name, QJsonArray *list)
{
    if (!reply.isUsable())
        return false;
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("获取数据失败!"));
        return false;
    }
    if (!reply.object().value(QStringLiteral("data")).isArray())
        return false;
    *list = reply.dataArray(bound, name);
    return true;
}

} // namespace

void CMainWnd::initLiveWords()
{
    // Nothing to prepare: the form makes the tab and its list, and both
    // lists load when a meeting opens.
}

void CMainWnd::getRealTimeConfCommonWord()
{
    const ServerReply reply = ServerReply::parse(postToServer(
        QStringLiteral("commonword"), {{"action", "rtcwordlist"}, {"user", m_LoginUserName}}));
    // Without an answer the engine keeps the vocabulary it had; the meeting
    // goes on without a word about it.
    QJsonArray words;
    if (!replyList(reply, ReplyBounds::kCommonWords, "common words", &words))
        return;
    // Handed over even when empty: the next connection then sends no
    // vocabulary.
    m_CommonWordEnableArray = words;
    if (m_RecordSpeech)
        m_RecordSpeech->setCommonWordArray(m_CommonWordEnableArray);
}

void CMainWnd::on_btnTabRealTimeConfReplace_clicked()
{
    ui->stackedRealTimeConfMrWidRep->setCurrentIndex(1);
    ui->btnTabRealTimeConfCanHuiRen->setEnabled(true);
    ui->btnTabRealTimeConfReplace->setEnabled(false);
    getRealTimeConfReplaceList();
}

// Also called when a meeting opens, so it leaves the side panel's tab as it is.
void CMainWnd::getRealTimeConfReplaceList()
{
    showRtcReplaceReply(
        postToServer(QStringLiteral("replaceword"), {{"action", "replist"}, {"user", m_LoginUserName}}));
}

void CMainWnd::on_modifyRtcReplaceItem(RealTimeConfReplaceListItem *, RtcReplaceInfo *info)
{
    // The card shows the current state; its click asks for the other one.
    const QString state = info->WordState == 1 ? QStringLiteral("0") : QStringLiteral("1");
    showRtcReplaceReply(postToServer(QStringLiteral("replaceword"), {{"action", "upstate"},
                                                                     {"user", m_LoginUserName},
                                                                     {"id", QString::number(info->ReplaceWord_Id)},
                                                                     {"state", state}}));
}

void CMainWnd::showRtcReplaceReply(const QByteArray &body)
{
    const ServerReply reply = ServerReply::parse(body);
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("服务端出错!"));
        return;
    }
    // Anything but a list keeps the cards and the client's words as they are.
    QJsonArray words;
    if (!replyList(reply, ReplyBounds::kReplacementWords, "replacement words", &words))
        return;

    // A switch comes from one of these cards: the list deletes them only
    // once control is back in the event loop.
    QListWidget *list = ui->listRealTimeConfReplaceWord;
    list->clear();
    m_ReplaceWordEnableArray = QJsonArray();
    for (const QJsonValue &element : qAsConst(words)) {
        const QJsonObject object = element.toObject();
        if (object.isEmpty())
            continue;
        RtcReplaceInfo info = RtcReplaceInfo::fromJson(object);
        if (info.WordState == 1)
            m_ReplaceWordEnableArray.append(object);
        auto *item = new QListWidgetItem(list);
        item->setSizeHint(QSize(110, 120));
        auto *card = new RealTimeConfReplaceListItem(list);
        card->setData(&info);
        list->setItemWidget(item, card);
        connect(card, &RealTimeConfReplaceListItem::modifyItem, this, &CMainWnd::on_modifyRtcReplaceItem);
    }
    if (m_RecordSpeech)
        m_RecordSpeech->setReplaceWordArray(m_ReplaceWordEnableArray);
}
