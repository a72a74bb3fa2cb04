/*
 * Builds the card for one replacement pair on its management page and reads its record from the
 * server's list reply. fromJson allocates a ReplaceWordInfo from one JSON element. setData stores
 * that pointer and writes the voice word, replacement and state into labels made by WordCardKit.
 * The delete and modify buttons and the tick box each re-emit the card and the stored pointer. The
 * page that owns the record must keep it alive while the card exists.
 */
#include "item/ReplaceWordListItem.h"

#include "item/ListCardKit.h"
#include "item/RecordJson.h"
#include "item/WordCardKit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

// Six keys are read. A missing or wrongly typed key leaves 0 or an empty text, so a partial
// element still becomes a record, shown as disabled when WordState is absent.
ReplaceWordInfo *ReplaceWordInfo::fromJson(const QJsonObject &object)
{
    auto *info = new ReplaceWordInfo;
    info->ReplaceWord_Id = RecordJson::number(object, QStringLiteral("ReplaceWord_Id"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->VoiceWord = RecordJson::text(object, QStringLiteral("VoiceWord"));
    info->ReplaceWord = RecordJson::text(object, QStringLiteral("ReplaceWord"));
    info->WordState = RecordJson::number(object, QStringLiteral("WordState"));
    info->CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
    return info;
}

ReplaceWordListItem::ReplaceWordListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void ReplaceWordListItem::setupUI()
{
    new QFormLayout(this);

    m_CheckBox = ListCardKit::makeCheckBox(this);
    ListCardKit::addRow(this, {nullptr, m_CheckBox}, 3, 2);

    m_VoiceWordLab = WordCardKit::makeWordLabel(this, QStringLiteral("labVoiceWord"));
    ListCardKit::addRow(this, {m_VoiceWordLab}, 3, 2);

    m_ReplaceWordImage = new QLabel(this);
    // The fixed 30 x 80 size gives the non-repeating arrow image a set area between the two words.
    m_ReplaceWordImage->setFixedSize(30, 80);
    m_ReplaceWordImage->setStyleSheet(
        QStringLiteral("background:url(:image/public/ico_green_arrow.png) no-repeat;"));
    ListCardKit::addRow(this, {m_ReplaceWordImage}, 3, 2);

    m_ReplaceWordLab = WordCardKit::makeWordLabel(this, QStringLiteral("labReplaceWord"));
    ListCardKit::addRow(this, {m_ReplaceWordLab}, 3, 2);

    m_WordStateLab = WordCardKit::makeStateLabel(this);
    ListCardKit::addRow(this, {nullptr, m_WordStateLab, nullptr}, 5, 2);

    m_DeleteBtn = ListCardKit::makeIconButton(this, QStringLiteral("delItemBtn"));
    m_ModifyBtn = ListCardKit::makeIconButton(this, QStringLiteral("modItemBtn"));
    ListCardKit::addRow(this, {nullptr, m_DeleteBtn, m_ModifyBtn, nullptr}, 5, 12);

    connect(m_DeleteBtn, &QPushButton::clicked, this, &ReplaceWordListItem::delecteButtonClick);
    connect(m_ModifyBtn, &QPushButton::clicked, this, &ReplaceWordListItem::modifyButtonClick);
    connect(m_CheckBox, &QCheckBox::stateChanged, this, &ReplaceWordListItem::stateCheckBoxChanged);
}

void ReplaceWordListItem::setData(ReplaceWordInfo *aData)
{
    // The pointer is the card's only state; a later call repoints the card and rewrites all three
    // labels.
    m_ItemData = aData;
    m_VoiceWordLab->setText(aData->VoiceWord);
    m_ReplaceWordLab->setText(aData->ReplaceWord);
    WordCardKit::showState(m_WordStateLab, aData->WordState);
}

void ReplaceWordListItem::setChecked(bool bSeled, bool nCheck)
{
    Q_UNUSED(nCheck)
    ListCardKit::setChecked(m_CheckBox, bSeled);
}

// Before setData has been called, this emits nullptr as the record.
void ReplaceWordListItem::delecteButtonClick()
{
    emit deleteItem(this, m_ItemData);
}

void ReplaceWordListItem::modifyButtonClick()
{
    emit modifyItem(this, m_ItemData);
}

void ReplaceWordListItem::stateCheckBoxChanged(int change)
{
    emit checkBoxItem(this, m_ItemData, change);
}
