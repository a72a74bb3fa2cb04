/*
 * Builds and fills the card of one common word. fromJson turns one list element into a record the
 * page owns. The constructor lays out the rows once, and setData then points the card at a record
 * and copies its word, weight and state into the labels. Button presses and tick changes are
 * forwarded unchanged as signals carrying the card and the record last given to setData, which is
 * null until then.
 */
#include "item/CommonWordListItem.h"

#include "item/ListCardKit.h"
#include "item/RecordJson.h"
#include "item/WordCardKit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

// Each key is read through RecordJson, so how a missing or mistyped key is treated is that
// helper's rule, not this function's.
CommonWordInfo *CommonWordInfo::fromJson(const QJsonObject &object)
{
    auto *info = new CommonWordInfo;
    info->CommonWord_Id = RecordJson::number(object, QStringLiteral("CommonWord_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->VobWord = RecordJson::text(object, QStringLiteral("VobWord"));
    info->WordWeights = RecordJson::text(object, QStringLiteral("WordWeights"));
    info->WordState = RecordJson::number(object, QStringLiteral("WordState"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    return info;
}

CommonWordListItem::CommonWordListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void CommonWordListItem::setupUI()
{
    // The form layout becomes the card's own layout. It must exist before the first addRow, which
    // appends each row to card->layout().
    new QFormLayout(this);

    m_CheckBox = ListCardKit::makeCheckBox(this);
    // The leading stretch pushes the tick box to the right end of the first row.
    ListCardKit::addRow(this, {nullptr, m_CheckBox}, 3, 2);

    m_VobWordLab = WordCardKit::makeWordLabel(this, QStringLiteral("labVobWord"));
    ListCardKit::addRow(this, {m_VobWordLab}, 10, 2);

    m_WordWeightsTilte = ListCardKit::makeLabel(this);
    m_WordWeightsTilte->setText(QStringLiteral("权重："));
    // A fixed caption width keeps the weight value starting at the same place on every card.
    m_WordWeightsTilte->setFixedWidth(120);
    m_WordWeightsTilte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_WordWeightsLab = ListCardKit::makeLabel(this, QStringLiteral("labWordWeights"));
    m_WordWeightsLab->setStyleSheet(QStringLiteral("QLabel{ color:#03aa2c; }"));
    m_WordWeightsLab->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListCardKit::addRow(this, {m_WordWeightsTilte, m_WordWeightsLab}, 10, 2);

    m_WordStateLab = WordCardKit::makeStateLabel(this);
    ListCardKit::addRow(this, {nullptr, m_WordStateLab, nullptr}, 10, 2);

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"));
    // The stretches on both sides centre the two buttons in their row.
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, nullptr}, 10, 12);

    connect(m_DeleteBtn, &QPushButton::clicked, this, &CommonWordListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &CommonWordListItem::modifyButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &CommonWordListItem::stateCheckBoxChanged);
}

void CommonWordListItem::setData(CommonWordInfo *aData)
{
    m_ItemData = aData;
    m_VobWordLab->setText(aData->VobWord);
    m_WordWeightsLab->setText(aData->WordWeights);
    // WordCardKit turns the numeric state into the label's text and look; the card keeps no copy
    // of it.
    WordCardKit::showState(m_WordStateLab, aData->WordState);
}

void CommonWordListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

void CommonWordListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void CommonWordListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

void CommonWordListItem::stateCheckBoxChanged(int change)
{
    // change is Qt's check state. It is also sent when ListCardKit::setChecked ticks the box from
    // code, so the page hears its own selections back.
    emit checkBoxItem(this, m_ItemData, change);
}
