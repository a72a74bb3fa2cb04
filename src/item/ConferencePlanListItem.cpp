/*
 * Builds and fills the card of one meeting plan. fromJson reads one list element into a record the
 * page owns. The constructor lays out a bold name row with the tick box, five captioned value rows
 * and a centred row of three buttons. setData then copies the record's texts into the labels. Each
 * press or tick is forwarded as a signal with the card and the record set last, which is null
 * before the first setData.
 */
#include "item/ConferencePlanListItem.h"

#include "item/ListCardKit.h"
#include "item/RecordJson.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

ConferencePlanInfo *ConferencePlanInfo::fromJson(const QJsonObject &object)
{
    // UserName and UserId are not read, so they keep their defaults, and every text field not read
    // here stays empty.
    auto *info = new ConferencePlanInfo;
    info->ConferencePlan_Id = RecordJson::number(object, QStringLiteral("ConferencePlan_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->ConferencePlan_Name = RecordJson::text(object, QStringLiteral("ConferencePlan_Name"));
    info->ConferencePlan_Guimo = RecordJson::text(object, QStringLiteral("ConferencePlan_Guimo"));
    info->ConferencePlan_Huiqi = RecordJson::text(object, QStringLiteral("ConferencePlan_Huiqi"));
    info->ConferencePlan_Zhubanfang = RecordJson::text(object, QStringLiteral("ConferencePlan_Zhubanfang"));
    info->ConferencePlan_Contact = RecordJson::text(object, QStringLiteral("ConferencePlan_Contact"));
    info->ConferencePlan_Telephone = RecordJson::text(object, QStringLiteral("ConferencePlan_Telephone"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    return info;
}

ConferencePlanListItem::ConferencePlanListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void ConferencePlanListItem::setupUI()
{
    // The form layout becomes the card's own layout. It must exist before addRow and addTitledRow,
    // which append to card->layout().
    new QFormLayout(this);

    m_NameLab = ListCardKit::makeLabel(this, QStringLiteral("labConferencePlan_Name"));
    // A default-constructed font keeps the application's family, so only size 16 and bold set the
    // name apart from the "Times" value labels.
    QFont nameFont;
    nameFont.setPointSize(16);
    nameFont.setBold(true);
    nameFont.setStyleStrategy(QFont::PreferAntialias);
    m_NameLab->setFont(nameFont);
    m_CheckBox = ListCardKit::makeCheckBox(this);
    // The name label takes the row's free width and the tick box sits at its right end.
    ListCardKit::addRow(this, {m_NameLab, m_CheckBox}, 3, 2);

    m_GuimoLab = addTitledRow(QStringLiteral("规模："), QStringLiteral("labConferencePlan_Guimo"));
    m_HuiqiLab = addTitledRow(QStringLiteral("会期："), QStringLiteral("labConferencePlan_Huiqi"));
    m_ZhubanfangLab = addTitledRow(QStringLiteral("主办方："), QStringLiteral("labConferencePlan_Zhubanfang"));
    m_ContactLab = addTitledRow(QStringLiteral("联系人："), QStringLiteral("labConferencePlan_Contact"));
    // Captions are at least 80 wide, so the values line up in one column. A caption whose text
    // needs more width pushes only its own row's value right.
    m_TelephoneLab = addTitledRow(QStringLiteral("联系电话："), QStringLiteral("labConferencePlan_Telephone"));

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"), QStringLiteral("删除预案"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"), QStringLiteral("修改预案"));
    m_ExportDocBtn = ListCardKit::makeIconButton(this, QStringLiteral("exDocItemBtn"), QStringLiteral("导出预案"));
    // The outer stretches centre the three buttons. Margin 5 and spacing 12 give this row more air
    // than the 3/2 text rows.
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, m_ExportDocBtn, nullptr}, 5, 12);

    connect(m_DeleteBtn, &QPushButton::clicked, this, &ConferencePlanListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &ConferencePlanListItem::modifyButtonClick);
    connect(m_ExportDocBtn, &QPushButton::clicked, this, &ConferencePlanListItem::exportDocButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &ConferencePlanListItem::stateCheckBoxChanged);
}

QLabel *ConferencePlanListItem::addTitledRow(const QString &title, const QString &objectName)
{
    QLabel *titleLab = ListCardKit::makeCaption(this, title, 80);
    // Word wrap lets a long value make its row taller instead of widening the card.
    QLabel *valueLab = ListCardKit::makeLabel(this, objectName);
    valueLab->setWordWrap(true);
    ListCardKit::addRow(this, {titleLab, valueLab}, 3, 2);
    // Only the value label is returned, so setData can fill it. The caption stays a child of the
    // card and is never touched again.
    return valueLab;
}

void ConferencePlanListItem::setData(ConferencePlanInfo *aData)
{
    m_ItemData = aData;
    m_NameLab->setText(aData->ConferencePlan_Name);
    m_GuimoLab->setText(aData->ConferencePlan_Guimo);
    m_HuiqiLab->setText(aData->ConferencePlan_Huiqi);
    m_ZhubanfangLab->setText(aData->ConferencePlan_Zhubanfang);
    m_ContactLab->setText(aData->ConferencePlan_Contact);
    // The tick box is left as it is; the page sets it through setChecked.
    m_TelephoneLab->setText(aData->ConferencePlan_Telephone);
}

void ConferencePlanListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

void ConferencePlanListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void ConferencePlanListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

void ConferencePlanListItem::exportDocButtonClick()
{
    // The card only asks for the export; it holds no plan detail beyond what the list row gave.
    emit exportDocItem(this, m_ItemData);
}

void ConferencePlanListItem::stateCheckBoxChanged(int change)
{
    emit checkBoxItem(this, m_ItemData, change);
}
