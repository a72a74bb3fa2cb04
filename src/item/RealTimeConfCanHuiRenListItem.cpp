/*
 * Builds the card of one participant beside the live transcript and fills it from a record the
 * card owns. setupUI lays out the name, the enrolment state and the select and sign-in buttons.
 * setData takes the record and shows its name; it turns TrainState into a text and colour, and
 * QianDaoState into the sign-in button's text, look and tooltip. Both buttons emit with the record
 * held at the time of the press, which is null before the first setData.
 */
#include "item/RealTimeConfCanHuiRenListItem.h"

#include "item/ListCardKit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kFontSize = 12;

// The not-signed look is shared by setupUI and setData, so a card starts in it and can return to
// it.
const QString kNotSignedStyle = QStringLiteral("background-color:#ff0000; color:#FFFFFF;");
const QString kNotSignedTip = QStringLiteral("参会人未签到或签到失败");

QPushButton *makeButton(QWidget *parent, const QString &objectName, const QString &text, const QString &toolTip,
                        const QString &styleSheet)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    button->setStyleSheet(styleSheet);
    return button;
}

} // namespace

RealTimeConfCanHuiRenListItem::RealTimeConfCanHuiRenListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

// Destroying the card deletes the record it holds through m_ItemData.
RealTimeConfCanHuiRenListItem::~RealTimeConfCanHuiRenListItem() = default;

void RealTimeConfCanHuiRenListItem::setupUI()
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);

    m_TrueNameLab = ListCardKit::makeLabel(this, QStringLiteral("labTrueName"), kFontSize);
    m_TrueNameLab->setAlignment(Qt::AlignCenter);
    ListCardKit::addRow(this, {m_TrueNameLab}, 0);

    m_TrainStateLab = ListCardKit::makeLabel(this, QStringLiteral("btnTrainState"), kFontSize);
    ListCardKit::addRow(this, {nullptr, m_TrainStateLab, nullptr}, 5, 2);

    m_SelectedBtn = makeButton(this, QStringLiteral("selectedItemBtn"), QStringLiteral("选择"),
                               QStringLiteral("选择参会人"), QStringLiteral("background-color:#2080F7; color:#FFFFFF;"));
    m_CheckedBtn = makeButton(this, QStringLiteral("checkedItemBtn"), QStringLiteral("签到"), kNotSignedTip,
                              kNotSignedStyle);
    ListCardKit::addRow(this, {nullptr, m_SelectedBtn, m_CheckedBtn, nullptr}, 0);

    // The lambdas read m_ItemData when pressed, so they send whichever record setData gave last.
    // The connections end with the card.
    connect(m_SelectedBtn, &QPushButton::clicked, this, [this] { emit selectedItem(this, m_ItemData.get()); });
    connect(m_CheckedBtn, &QPushButton::clicked, this, [this] { emit checkedItem(this, m_ItemData.get()); });
}

void RealTimeConfCanHuiRenListItem::setData(RtcCanHuiRenInfo *aData)
{
    // reset deletes the record from any earlier setData, so any pointer the page kept to that
    // record stops being valid.
    m_ItemData.reset(aData);
    m_TrueNameLab->setText(aData->TrueName);
    // A failed enrolment is told by its text alone: both outcomes are blue.
    switch (aData->TrainState) {
    case 1:
        m_TrainStateLab->setText(QStringLiteral("注册成功"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#0000ff;}"));
        break;
    case -1:
        m_TrainStateLab->setText(QStringLiteral("注册失败"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#0000ff;}"));
        break;
    default:
        m_TrainStateLab->setText(QStringLiteral("等待训练"));
        m_TrainStateLab->setStyleSheet(QStringLiteral("QLabel{ color:#ff0000;}"));
        break;
    }
    // Any QianDaoState other than 1 shows the not-signed button. The else branch also restores
    // that look on a card whose previous record was signed.
    if (aData->QianDaoState == 1) {
        m_CheckedBtn->setText(QStringLiteral("已签"));
        m_CheckedBtn->setStyleSheet(QStringLiteral("background-color:#e2e2e2; color:#06d701;"));
        m_CheckedBtn->setToolTip(QStringLiteral("参会人已签到"));
    } else {
        m_CheckedBtn->setText(QStringLiteral("签到"));
        m_CheckedBtn->setStyleSheet(kNotSignedStyle);
        m_CheckedBtn->setToolTip(kNotSignedTip);
    }
}
