// The real-time meeting form: creating and modifying a meeting record, with
// its participant and language model lists.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "ReplyBounds.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "item/RealTimeConfListItem.h"
#include "CMainWndForm.h"

#include <QDateTime>
#include <QJsonArray>
#include <QListView>

// Called by both the create and the modify paths, each time right after the model combo gets a new
// list view and before a model is chosen in it.
void CMainWnd::initSpeechModel()
{
    loadModelList(MainRealTimeConf);
}

// Refills the participant picker with the TrueName of each person in the logged-in user's
// directory, taking at most ReplyBounds::kParticipantDirectory entries; an entry without that key
// adds an empty name.
void CMainWnd::initCanHuiRenComboBox()
{
    const ServerReply reply = ServerReply::parse(postToServer(
        QStringLiteral("canhuiren"),
        {{QStringLiteral("action"), QStringLiteral("getcombolist")}, {QStringLiteral("user"), m_LoginUserName}}));
    // An unusable reply returns quietly and leaves the picker as it was; only a refusal from the
    // server is reported.
    if (!reply.isUsable())
        return;
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("获取失败!"));
        return;
    }
    QStringList names;
    const QJsonArray participants = reply.dataArray(ReplyBounds::kParticipantDirectory, "meeting form participants");
    for (const QJsonValue &participant : participants)
        names << participant.toObject().value(QStringLiteral("TrueName")).toString();
    // The old names go only after a successful reply is in hand, so a failed request keeps the
    // previous list.
    ui->txtCanHuiRen->TextClear();
    ui->txtCanHuiRen->addItems(names);
}

void CMainWnd::on_btnRealTimeConfCreate_clicked()
{
    buildRemainingPages();
    ui->labCreateRealTimeConfTitle->setText(QStringLiteral("新建实时会议"));
    ui->txtRealtimeConf_Id->hide();
    // The hidden id field is what the save sends as Task_Id, so "0" here marks the record as new.
    ui->txtRealtimeConf_Id->setText(QStringLiteral("0"));
    ui->stackedRealTimeConf->setCurrentIndex(1);
    ui->txtSpeaker->clear();
    ui->txtAddress->clear();
    // The default name is the current time down to the second, so a meeting created at 14:05:09
    // gets a name ending in 140509.
    ui->txtTaskName->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")));
    // The view is parented to the combo, which owns it from here on.
    ui->txtModelName->setView(new QListView(ui->txtModelName));
    initSpeechModel();
    ui->txtModelName->setCurrentIndex(0);
    // The meeting date keeps its value: a new meeting is often planned like the last one.
    initCanHuiRenComboBox();
}

// Opens the same form with one meeting's stored values, fetched again from the server. Every exit
// hides the loading overlay it shows first.
void CMainWnd::on_modifyRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *info)
{
    buildRemainingPages();
    showLoading(true, QString(), 0);
    if (!m_RealTimeConfPage->contains(info)) {
        showLoading(false, QString(), 0);
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请求失败！"));
        return;
    }
    // The id is copied before the blocking request, and the list page's record is not read after
    // it.
    const int taskId = info->Task_Id;
    if (taskId < 1) {
        showLoading(false, QString(), 0);
        return;
    }
    const ServerReply reply = ServerReply::parse(postToServer(
        QStringLiteral("realtimeconf"), {{QStringLiteral("action"), QStringLiteral("getinfo")},
                                         {QStringLiteral("serial"), CommonUtils::getCpuSn()},
                                         {QStringLiteral("taskid"), QString::number(taskId)}}));
    // An empty reply gets a generic error and an unusable one gets no message; a refusal shows the
    // server's own message.
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isUsable()) {
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxError(reply.message());
        showLoading(false, QString(), 0);
        return;
    }
    const QJsonObject meeting = reply.dataObject();
    ui->labCreateRealTimeConfTitle->setText(QStringLiteral("修改会议记录"));
    ui->txtRealtimeConf_Id->hide();
    // Setting the real task id makes the later save send it as Task_Id instead of 0.
    ui->txtRealtimeConf_Id->setText(QString::number(taskId));
    ui->stackedRealTimeConf->setCurrentIndex(1);
    ui->txtTaskName->setText(meeting.value(QStringLiteral("TaskName")).toString());
    ui->txtSpeaker->setText(meeting.value(QStringLiteral("Speaker")).toString());
    initCanHuiRenComboBox();
    // A null value leaves the freshly refilled picker unselected; otherwise "A,B" selects the
    // names A and B.
    const QJsonValue participants = meeting.value(QStringLiteral("CanHuiRen"));
    if (!participants.isNull())
        ui->txtCanHuiRen->setCurrentText(participants.toString().split(QLatin1Char(',')));
    ui->txtAddress->setText(meeting.value(QStringLiteral("Address")).toString());
    ui->txtTaskDate->setDateTime(
        QDateTime::fromSecsSinceEpoch(CommonUtils::jsonToInt64(meeting.value(QStringLiteral("TaskDate")))));
    ui->txtModelName->setView(new QListView(ui->txtModelName));
    initSpeechModel();
    // If no model matches the stored name exactly, the index is left as it was after the list
    // loaded.
    const int model = ui->txtModelName->findText(meeting.value(QStringLiteral("ModelName")).toString(),
                                                 Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (model >= 0)
        ui->txtModelName->setCurrentIndex(model);
    showLoading(false, QString(), 0);
}

void CMainWnd::on_btnCreateRealTimeConfSave_clicked()
{
    // The checks run in order: name, speaker, then participants. The first one that fails stops
    // the save before any request, and only the two text fields get focus.
    const QString taskName = ui->txtTaskName->text().trimmed();
    if (taskName.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("会议名称不能为空"));
        ui->txtTaskName->setFocus();
        return;
    }
    const QString speaker = ui->txtSpeaker->text().trimmed();
    if (speaker.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("主讲人不能为空"));
        ui->txtSpeaker->setFocus();
        return;
    }
    const QStringList participants = ui->txtCanHuiRen->currentText();
    if (participants.isEmpty()) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请选择参会人"));
        return;
    }
    // A fresh NewId is made on every save, for modifications too. The list page receives the
    // parsed reply whatever its outcome. A non-numeric id field becomes 0 through toInt.
    m_RealTimeConfPage->finishSave(ServerReply::parse(postToServer(
        QStringLiteral("realtimeconf"),
        {{QStringLiteral("action"), QStringLiteral("SaveRecord")},
         {QStringLiteral("UserName"), m_LoginUserName},
         {QStringLiteral("UserId"), QString::number(m_LoginUserId)},
         {QStringLiteral("NewId"), CommonUtils::makeNewId()},
         {QStringLiteral("TaskName"), taskName},
         {QStringLiteral("Speaker"), speaker},
         {QStringLiteral("CanHuiRen"), participants.join(QLatin1Char(','))},
         {QStringLiteral("Address"), ui->txtAddress->text().trimmed()},
         {QStringLiteral("ModelName"), ui->txtModelName->currentText()},
         {QStringLiteral("ModelNewId"), ui->txtModelName->currentData().toString()},
         {QStringLiteral("TaskDate"), ui->txtTaskDate->currentText()},
         {QStringLiteral("Task_Id"), QString::number(ui->txtRealtimeConf_Id->text().toInt())}})));
}

// Leaves without sending anything, and the form's fields keep their values until it is opened
// again.
void CMainWnd::on_btnCreateRealTimeConfCancel_clicked()
{
    ui->stackedRealTimeConf->setCurrentIndex(0);
}
