/*
 * Builds the card for one real-time meeting and fills it from a record read off the server's list
 * reply. fromJson turns one JSON element into a new record through RecordJson. setData keeps that
 * pointer, copies its texts into the labels and lets showState pick the badge and the buttons for
 * the meeting's state. The constructor runs setupUI, so the labels and buttons exist before
 * setData writes to them. Each button and the tick box only re-emits the stored pointer, so the
 * record must stay alive as long as the card can emit.
 */
#include "item/RealTimeConfListItem.h"

#include "CommonUtils.h"
#include "item/ListCardKit.h"
#include "item/RecordJson.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

// Only nine keys are read. A missing or wrongly typed key leaves 0 or an empty text instead of
// failing, so a malformed element still becomes a card.
RealTimeConfInfo *RealTimeConfInfo::fromJson(const QJsonObject &object)
{
    auto *info = new RealTimeConfInfo;
    info->Task_Id = RecordJson::number(object, QStringLiteral("Task_Id"));
    info->TaskName = RecordJson::text(object, QStringLiteral("TaskName"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->Speaker = RecordJson::text(object, QStringLiteral("Speaker"));
    info->Address = RecordJson::text(object, QStringLiteral("Address"));
    info->CanHuiRen = RecordJson::text(object, QStringLiteral("CanHuiRen"));
    info->TaskDate = RecordJson::number(object, QStringLiteral("TaskDate"));
    info->ManualSpeaker = RecordJson::number(object, QStringLiteral("ManualSpeaker"));
    info->TaskState = RecordJson::number(object, QStringLiteral("TaskState"));
    return info;
}

RealTimeConfListItem::RealTimeConfListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void RealTimeConfListItem::setupUI()
{
    // Passing the card as parent installs this form as the card's layout. It is created first so
    // that every row added below has a layout to go into.
    new QFormLayout(this);

    m_TaskNameLab = ListCardKit::makeLabel(this, QStringLiteral("labTaskName"), ListCardKit::NameFontSize);
    m_CheckBox = ListCardKit::makeCheckBox(this);
    ListCardKit::addRow(this, {m_TaskNameLab, m_CheckBox}, 3, 2);

    // Each titled row pairs a fixed caption with a value label. Only the value label is kept,
    // because setData rewrites just that one.
    m_SpeakerLab = addTitledRow(QStringLiteral("主讲人："), QStringLiteral("labSpeaker"));
    m_CanHuiRenLab = addTitledRow(QStringLiteral("参会人："), QStringLiteral("labCanHuiRen"));
    m_AddressLab = addTitledRow(QStringLiteral("参会地址："), QStringLiteral("labAddress"));
    m_TaskDateLab = addTitledRow(QStringLiteral("会议日期："), QStringLiteral("labTaskDate"));

    m_TaskStateLab = ListCardKit::makeLabel(this, QStringLiteral("labTaskState"));
    m_TaskStateLab->setAlignment(Qt::AlignCenter);
    ListCardKit::addRow(this, {nullptr, m_TaskStateLab, nullptr}, 5, 2);

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"), QStringLiteral("删除会议"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"), QStringLiteral("修改会议"));
    m_StartBtn = ListCardKit::makeIconButton(this, QStringLiteral("startItemBtn"), QStringLiteral("开始会议"));
    m_EditBtn = ListCardKit::makeIconButton(this, QStringLiteral("editItemBtn"), QStringLiteral("编辑内容"));
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, m_StartBtn, m_EditBtn, nullptr}, 5, 12);

    // Every slot wired here only re-emits; nothing else in the card reacts to these widgets.
    connect(m_DeleteBtn, &QPushButton::clicked, this, &RealTimeConfListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &RealTimeConfListItem::modifyButtonClick);
    connect(m_StartBtn, &QPushButton::clicked, this, &RealTimeConfListItem::startButtonClick);
    connect(m_EditBtn, &QPushButton::clicked, this, &RealTimeConfListItem::editButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &RealTimeConfListItem::stateCheckBoxChanged);
}

// The caption is not returned or stored because it never changes after setup; the card, as its
// parent, still owns it.
QLabel *RealTimeConfListItem::addTitledRow(const QString &title, const QString &objectName)
{
    QLabel *titleLab = ListCardKit::makeCaption(this, title, 80);
    QLabel *valueLab = ListCardKit::makeLabel(this, objectName);
    ListCardKit::addRow(this, {titleLab, valueLab}, 3, 2);
    return valueLab;
}

void RealTimeConfListItem::setData(RealTimeConfInfo *aData)
{
    // The pointer is stored before any text is set, and all labels and button visibilities are
    // rewritten on each call. This lets setData point the card at another record.
    m_ItemData = aData;
    m_TaskNameLab->setText(aData->TaskName);
    m_SpeakerLab->setText(aData->Speaker);
    m_CanHuiRenLab->setText(aData->CanHuiRen);
    // The row cuts a long participants list; the tooltip shows all of it.
    m_CanHuiRenLab->setToolTip(ListCardKit::plainToolTip(aData->CanHuiRen));
    m_AddressLab->setText(aData->Address);
    m_TaskDateLab->setText(CommonUtils::convertUtcTime(aData->TaskDate));
    showState(aData->TaskState);
}

void RealTimeConfListItem::showState(int taskState)
{
    // A meeting in progress cannot be deleted, and only a finished one has
    // content to edit.
    const bool finished = taskState == 2;
    const bool running = taskState == 1;
    if (finished)
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("结束"), QStringLiteral("#0000ff"));
    else if (running)
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("进行中"), QStringLiteral("#fea924"));
    else
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("未开始"), QStringLiteral("#ff0000"));
    // For example, taskState 1 hides delete and edit and shows start. 2 shows delete and edit and
    // hides start. 0, -1 or any other value shows delete and start and hides edit.
    m_DeleteBtn->setVisible(!running);
    m_ModifyBtn->setVisible(true);
    m_StartBtn->setVisible(!finished);
    m_EditBtn->setVisible(finished);
}

void RealTimeConfListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

// Before setData has been called, this emits nullptr as the record.
void RealTimeConfListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void RealTimeConfListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

void RealTimeConfListItem::startButtonClick()
{
    emit startItem(this, m_ItemData);
}

void RealTimeConfListItem::editButtonClick()
{
    emit editItem(this, m_ItemData);
}

void RealTimeConfListItem::stateCheckBoxChanged(int change)
{
    emit checkBoxItem(this, m_ItemData, change);
}
