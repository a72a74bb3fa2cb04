/*
 * A list card for one participant record. fromJson builds a heap CanHuiRenInfo from named JSON
 * fields. setupUI lays out a checkbox, caption and value rows, and a row of delete, modify and
 * state buttons through ListCardKit. setData fills the labels from a record and picks the state
 * text, colour and state button. Each button and the checkbox re-emit a signal carrying this item
 * and its record pointer.
 */
#include "item/CanHuiRenListItem.h"

#include "CommonUtils.h"
#include "item/ListCardKit.h"
#include "item/RecordJson.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kCaptionWidth = 60;
constexpr int kNameFontSize = 16;

} // namespace

CanHuiRenInfo *CanHuiRenInfo::fromJson(const QJsonObject &object)
{
    // Allocated with new and returned as a raw pointer; nothing in this file deletes it.
    auto *info = new CanHuiRenInfo;
    info->CanHuiRen_Id = RecordJson::number(object, QStringLiteral("CanHuiRen_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->TrueName = RecordJson::text(object, QStringLiteral("TrueName"));
    info->TrainState = RecordJson::number(object, QStringLiteral("TrainState"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    info->RegVoice = RecordJson::text(object, QStringLiteral("RegVoice"));
    info->TrainFailed = RecordJson::text(object, QStringLiteral("TrainFailed"));
    return info;
}

CanHuiRenListItem::CanHuiRenListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void CanHuiRenListItem::setupUI()
{
    // Constructing the layout with this widget installs it as the widget's layout before any rows
    // are added.
    new QFormLayout(this);

    m_CheckBox = ListCardKit::makeCheckBox(this);
    ListCardKit::addRow(this, {nullptr, m_CheckBox}, 3, 2);

    m_TrueNameLab = ListCardKit::makeLabel(this, QStringLiteral("labTrueName"));
    QFont nameFont;
    nameFont.setPointSize(kNameFontSize);
    nameFont.setStyleStrategy(QFont::PreferAntialias);
    m_TrueNameLab->setFont(nameFont);
    addCaptionRow(QStringLiteral("姓名："), m_TrueNameLab);

    m_TrainStateLab = ListCardKit::makeLabel(this, QStringLiteral("labTrainState"));
    m_TrainStateLab->setWordWrap(true);
    addCaptionRow(QStringLiteral("状态："), m_TrainStateLab);

    m_TrainFailedLab = ListCardKit::makeLabel(this, QStringLiteral("labTrainFailed"));
    m_TrainFailedLab->setStyleSheet(QStringLiteral("color:#ff0000;"));
    m_TrainFailedLab->setWordWrap(true);
    // An empty caption puts the failure reason under the state, in red.
    addCaptionRow(QString(), m_TrainFailedLab);

    m_CreateDateLab = ListCardKit::makeLabel(this, QStringLiteral("labCreateDate"));
    addCaptionRow(QStringLiteral("日期："), m_CreateDateLab);

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"));
    m_SchStateBtn = ListCardKit::makeIconButton(this, QStringLiteral("staItemBtn"));
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, m_SchStateBtn, nullptr}, 5, 12);

    connect(m_DeleteBtn, &QPushButton::clicked, this, &CanHuiRenListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &CanHuiRenListItem::modifyButtonClick);
    connect(m_SchStateBtn, &QPushButton::clicked, this, &CanHuiRenListItem::stateButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &CanHuiRenListItem::stateCheckBoxChanged);
}

void CanHuiRenListItem::addCaptionRow(const QString &caption, QLabel *value)
{
    QLabel *captionLab = ListCardKit::makeCaption(this, caption, kCaptionWidth);
    captionLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ListCardKit::addRow(this, {captionLab, value}, 3, 2);
}

void CanHuiRenListItem::setData(CanHuiRenInfo *aData)
{
    m_ItemData = aData;
    m_TrueNameLab->setText(aData->TrueName);
    // CreateDate is kept as a number and turned into text only for display.
    m_CreateDateLab->setText(CommonUtils::convertUtcTime(aData->CreateDate));
    // A registered voiceprint needs no new enrolment: its button goes.
    switch (aData->TrainState) {
    case 1:
        m_TrainStateLab->setText(QStringLiteral("注册成功"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#0000ff;}"));
        m_SchStateBtn->hide();
        break;
    case -1:
        m_TrainStateLab->setText(QStringLiteral("注册失败"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#ff0000;}"));
        m_TrainFailedLab->setText(aData->TrainFailed);
        m_SchStateBtn->show();
        break;
    default:
        m_TrainStateLab->setText(QStringLiteral("等待训练"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#faa700;}"));
        m_SchStateBtn->show();
        break;
    }
}

void CanHuiRenListItem::setChecked(bool bSeled, bool nCheck)
{
    // Only bSeled takes effect; nCheck is ignored.
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

void CanHuiRenListItem::delecteButtonClick()
{
    // m_ItemData is whatever setData last stored; before any setData it is the member's initial
    // value.
    emit deleteItem(this, m_ItemData);
}

void CanHuiRenListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

void CanHuiRenListItem::stateButtonClick()
{
    emit stateItem(this, m_ItemData);
}

void CanHuiRenListItem::stateCheckBoxChanged(int change)
{
    // change is the checkbox's state as an int, e.g. 0 for unchecked and 2 for checked.
    emit checkBoxItem(this, m_ItemData, change);
}
