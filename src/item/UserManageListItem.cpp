/*
 * Reads one user account from a JSON list element and shows it on a card of label rows laid out
 * through ListCardKit. The constructor builds the rows and wires the buttons once. setData then
 * points the card at a record that the caller keeps and writes its fields into the labels. Each
 * slot forwards whatever record setData last set, together with the card, so setData must run
 * before the card is used.
 */
#include "item/UserManageListItem.h"

#include "item/ListCardKit.h"
#include "item/RecordJson.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

UserItemData *UserItemData::fromJson(const QJsonObject &object)
{
    // Only the eight listed keys are read: UserPass and LoginDate keep their empty and 0 defaults.
    auto *info = new UserItemData;
    info->User_Id = RecordJson::number(object, QStringLiteral("User_Id"));
    info->UserName = RecordJson::text(object, QStringLiteral("UserName"));
    info->TrueName = RecordJson::text(object, QStringLiteral("TrueName"));
    info->Mobile = RecordJson::text(object, QStringLiteral("Mobile"));
    info->Department = RecordJson::text(object, QStringLiteral("Department"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    info->UserLevel = RecordJson::number(object, QStringLiteral("UserLevel"));
    info->Audit = RecordJson::number(object, QStringLiteral("Audit"));
    return info;
}

UserManageListItem::UserManageListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void UserManageListItem::setupUI()
{
    // Built with the card as its parent, this form layout becomes the card's own layout, so no
    // pointer to it is kept.
    new QFormLayout(this);

    m_UserNameLab = ListCardKit::makeLabel(this, QStringLiteral("labUserName"), ListCardKit::NameFontSize);
    m_CheckBox = ListCardKit::makeCheckBox(this, QStringLiteral("chkUserId"));
    ListCardKit::addRow(this, {m_UserNameLab, m_CheckBox}, 0, 2);

    m_TrueNameLab = addTitledRow(QStringLiteral("姓名："), QStringLiteral("labTrueName"));
    m_DepartMentLab = addTitledRow(QStringLiteral("部门："), QStringLiteral("labDepartMent"));
    m_MobileLab = addTitledRow(QStringLiteral("电话："), QStringLiteral("labMobile"));
    m_UserLevelLab = addTitledRow(QStringLiteral("角色："), QStringLiteral("labUserLevel"));
    m_UserAuditLab = addTitledRow(QStringLiteral("状态："), QStringLiteral("labUserAudit"));

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"));
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, nullptr}, 10, 12);

    // These connections need the buttons and the box made above; the handlers only re-emit them
    // with the card's record.
    connect(m_DeleteBtn, &QPushButton::clicked, this, &UserManageListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &UserManageListItem::modifyButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &UserManageListItem::stateCheckBoxChanged);
}

QLabel *UserManageListItem::addTitledRow(const QString &title, const QString &objectName)
{
    QLabel *titleLab = ListCardKit::makeCaption(this, title, 60);
    QLabel *valueLab = ListCardKit::makeLabel(this, objectName);
    // Wrapping lets a long department or full name grow the row downwards instead of widening the
    // card.
    valueLab->setWordWrap(true);
    ListCardKit::addRow(this, {titleLab, valueLab}, 0, 2);
    return valueLab;
}

void UserManageListItem::setData(UserItemData *aData)
{
    m_ItemData = aData;
    m_UserNameLab->setText(aData->UserName);
    m_TrueNameLab->setText(aData->TrueName);
    m_DepartMentLab->setText(aData->Department);
    m_MobileLab->setText(aData->Mobile);
    // For example, UserLevel 1 shows "管理员" and disables deletion, while 0 or 2 shows "用户" and
    // leaves the box and the delete button enabled.
    const bool administrator = aData->UserLevel == 1;
    m_UserLevelLab->setText(administrator ? QStringLiteral("管理员") : QStringLiteral("用户"));
    // Audit 1 gives a blue "启用"; 0, 2 or any other value gives a red "禁用". Both branches set a
    // style sheet, so a reused card never keeps the previous record's colour.
    if (aData->Audit == 1) {
        m_UserAuditLab->setText(QStringLiteral("启用"));
        m_UserAuditLab->setStyleSheet(QStringLiteral("QLabel{ color:#0000ff;}"));
    } else {
        m_UserAuditLab->setText(QStringLiteral("禁用"));
        m_UserAuditLab->setStyleSheet(QStringLiteral("QLabel{ color:#ff0000;}"));
    }
    // An administrator's account stays out of every deletion: it can be
    // neither ticked nor deleted from its card, only edited.
    m_DeleteBtn->setEnabled(!administrator);
    m_CheckBox->setEnabled(!administrator);
}

void UserManageListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

void UserManageListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void UserManageListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

// change is passed on exactly as QCheckBox::stateChanged gives it.
void UserManageListItem::stateCheckBoxChanged(int change)
{
    emit checkBoxItem(this, m_ItemData, change);
}
