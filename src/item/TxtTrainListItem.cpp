/*
 * Builds the card for one training text and reads its record from the server's list reply.
 * fromJson allocates a TxtTrainInfo from one JSON element. setupUI lays out the labels and four
 * text buttons. setData stores the record pointer, fills the labels, and uses TxtState and
 * TxtEnabled to decide which buttons are visible. Each button re-emits the card and the stored
 * pointer to the page, which owns the record. setupUI runs in the constructor, so setData can be
 * called straight after construction.
 */
#include "item/TxtTrainListItem.h"

#include "CommonUtils.h"
#include "item/ElidedLabel.h"
#include "item/ListCardKit.h"
#include "item/RecordJson.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

namespace {

// These colours serve as button backgrounds: blue for train and enable, red for delete and
// disable.
const QString kBlue = QStringLiteral("#2080F7");
const QString kRed = QStringLiteral("#ff0000");

// A 60 x 40 button with white text on the given colour.
QPushButton *makeTextButton(QWidget *card, const QString &objectName, const QString &text, const QString &colour)
{
    auto *button = new QPushButton(text, card);
    button->setObjectName(objectName);
    button->setFixedSize(60, 40);
    button->setCursor(Qt::PointingHandCursor);
    // For example, kRed fills %1 to give "background-color:#ff0000; color:#FFFFFF;".
    button->setStyleSheet(QStringLiteral("background-color:%1; color:#FFFFFF;").arg(colour));
    return button;
}

QLabel *makeTextLabel(QWidget *card, const QString &objectName)
{
    QLabel *label = ListCardKit::makeLabel(card, objectName);
    // The label is wrapped and centred; only the path label is built differently, as a single
    // elided line.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Seven keys are read. A missing or wrongly typed key leaves 0 or an empty text, which the card
// then shows as not started and not enabled.
TxtTrainInfo *TxtTrainInfo::fromJson(const QJsonObject &object)
{
    auto *info = new TxtTrainInfo;
    info->TxtTrain_Id = RecordJson::number(object, QStringLiteral("TxtTrain_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->TxtName = RecordJson::text(object, QStringLiteral("TxtName"));
    info->TxtPath = RecordJson::text(object, QStringLiteral("TxtPath"));
    info->TxtDate = RecordJson::number(object, QStringLiteral("TxtDate"));
    info->TxtState = RecordJson::number(object, QStringLiteral("TxtState"));
    info->TxtEnabled = RecordJson::number(object, QStringLiteral("TxtEnabled"));
    return info;
}

TxtTrainListItem::TxtTrainListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void TxtTrainListItem::setupUI()
{
    new QFormLayout(this);

    m_TxtNameLab = ListCardKit::makeLabel(this, QStringLiteral("labTxtName"), ListCardKit::NameFontSize);
    m_CheckBox = ListCardKit::makeCheckBox(this);
    // The tick box is hidden at creation and this file never shows it again. setData still enables
    // or disables it.
    m_CheckBox->hide();
    ListCardKit::addRow(this, {m_TxtNameLab, m_CheckBox}, 3, 2);

    // The stored path ends in the server's 32-digit id: one line, shortened.
    auto *path = new ElidedLabel(this);
    path->setObjectName(QStringLiteral("labTxtPath"));
    path->setFont(ListCardKit::labelFont(ListCardKit::TextFontSize));
    path->setAlignment(Qt::AlignCenter);
    m_TxtPathLab = path;
    // Path and date are added straight to the layout as single widgets, not through addRow.
    layout()->addWidget(m_TxtPathLab);
    m_TxtDateLab = makeTextLabel(this, QStringLiteral("labTxtDate"));
    layout()->addWidget(m_TxtDateLab);

    m_TxtEnabledLab = makeTextLabel(this, QStringLiteral("labTxtEnabled"));
    ListCardKit::addRow(this, {nullptr, m_TxtEnabledLab, nullptr}, 5, 2);
    m_TxtStateLab = makeTextLabel(this, QStringLiteral("labTxtState"));
    ListCardKit::addRow(this, {nullptr, m_TxtStateLab, nullptr}, 5, 2);

    m_DeleteBtn = makeTextButton(this, QStringLiteral("txtdelItemBtn"), QStringLiteral("删除"), kRed);
    m_TrainingBtn = makeTextButton(this, QStringLiteral("trainItemBtn"), QStringLiteral("训练"), kBlue);
    m_EnabledBtn = makeTextButton(this, QStringLiteral("enableItemBtn"), QStringLiteral("启用"), kBlue);
    // The style sheet knows both switches by one name.
    m_DisabledBtn = makeTextButton(this, QStringLiteral("enableItemBtn"), QStringLiteral("禁用"), kRed);
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_TrainingBtn, m_EnabledBtn, m_DisabledBtn, nullptr}, 5, 12);

    connect(m_DeleteBtn, &QPushButton::clicked, this, &TxtTrainListItem::delecteButtonClick);
    connect(m_TrainingBtn, &QPushButton::clicked, this, &TxtTrainListItem::trainButtonClick);
    connect(m_EnabledBtn, &QPushButton::clicked, this, &TxtTrainListItem::enabledButtonClick);
    connect(m_DisabledBtn, &QPushButton::clicked, this, &TxtTrainListItem::disabledButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &TxtTrainListItem::stateCheckBoxChanged);
}

void TxtTrainListItem::setData(TxtTrainInfo *aData)
{
    m_ItemData = aData;
    m_TxtNameLab->setText(aData->TxtName);
    m_TxtPathLab->setText(aData->TxtPath);
    m_TxtDateLab->setText(CommonUtils::convertUtcTime(aData->TxtDate));

    const bool enabled = aData->TxtEnabled == 1;
    const bool trained = aData->TxtState == 2;
    if (trained)
        ListCardKit::showBadge(m_TxtStateLab, QStringLiteral("完成"), QStringLiteral("#0000ff"));
    else if (aData->TxtState == 1)
        ListCardKit::showBadge(m_TxtStateLab, QStringLiteral("进行中"), QStringLiteral("#fea924"));
    else
        ListCardKit::showBadge(m_TxtStateLab, QStringLiteral("未开始"), QStringLiteral("#ff0000"));
    // Training is offered only to a text not trained yet; the switch only
    // once it is; an enabled text cannot be deleted.
    m_TrainingBtn->setVisible(aData->TxtState != 1 && !trained);
    // For example, with TxtState 2, TxtEnabled 1 shows only disable and 0 shows only enable. With
    // TxtState 1, train, enable and disable are all hidden. With 0 or any other value, only train
    // of these three is shown.
    m_EnabledBtn->setVisible(trained && !enabled);
    m_DisabledBtn->setVisible(trained && enabled);

    if (enabled)
        ListCardKit::showBadge(m_TxtEnabledLab, QStringLiteral("启用中"), QStringLiteral("#0000ff"));
    else
        ListCardKit::showBadge(m_TxtEnabledLab, QStringLiteral("未启用"), QStringLiteral("#ff0000"));
    // Delete and the tick box follow the enabled flag whatever the training state. For example,
    // TxtState 1 with TxtEnabled 1 leaves only the badges and no buttons at all.
    m_DeleteBtn->setVisible(!enabled);
    m_CheckBox->setEnabled(!enabled);
}

void TxtTrainListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

// Before setData has been called, this emits nullptr as the record.
void TxtTrainListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void TxtTrainListItem::enabledButtonClick()
{
    emit enabledItem(this, m_ItemData);
}

void TxtTrainListItem::disabledButtonClick()
{
    emit disabledItem(this, m_ItemData);
}

void TxtTrainListItem::trainButtonClick()
{
    emit trainItem(this, m_ItemData);
}

void TxtTrainListItem::stateCheckBoxChanged(int change)
{
    emit checkBoxItem(this, m_ItemData, change);
}
