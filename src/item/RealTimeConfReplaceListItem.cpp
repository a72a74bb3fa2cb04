/*
 * Builds the card for one replacement pair in the live meeting's panel and shows a copy of its
 * record. setupUI lays out the two word labels and the state button. setData copies the record
 * into m_ItemData and sets the texts and the button's colour. A click emits a pointer to that
 * copy, so the page sees the values from the last setData call, not the caller's record.
 */
#include "item/RealTimeConfReplaceListItem.h"

#include "item/ListCardKit.h"

#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// This is a default QFont with only its point size changed, so family and weight follow the
// application default.
QLabel *makeWordLabel(QWidget *card, const QString &objectName)
{
    QLabel *label = ListCardKit::makeLabel(card, objectName);
    QFont font;
    font.setPointSize(ListCardKit::TextFontSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

RealTimeConfReplaceListItem::RealTimeConfReplaceListItem(QWidget *parent)
    : QWidget(parent)
{
    setupUI();
}

void RealTimeConfReplaceListItem::setupUI()
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);

    m_VoiceWordLab = makeWordLabel(this, QStringLiteral("labVoiceWord"));
    ListCardKit::addRow(this, {m_VoiceWordLab}, 0);
    m_RealTimeConfReplaceLab = makeWordLabel(this, QStringLiteral("labReplaceWord"));
    ListCardKit::addRow(this, {m_RealTimeConfReplaceLab}, 0);

    m_WordStateBtn = new QPushButton(this);
    m_WordStateBtn->setObjectName(QStringLiteral("btnWordState"));
    m_WordStateBtn->setFont(ListCardKit::labelFont(ListCardKit::TextFontSize));
    m_WordStateBtn->setCursor(Qt::PointingHandCursor);
    ListCardKit::addRow(this, {nullptr, m_WordStateBtn, nullptr}, 5, 2);

    connect(m_WordStateBtn, &QPushButton::clicked, this, [this] { emit modifyItem(this, &m_ItemData); });
}

void RealTimeConfReplaceListItem::setData(RtcReplaceInfo *aData)
{
    // The record is copied, not stored. Later changes to *aData do not reach the card until
    // setData is called again.
    m_ItemData = *aData;
    m_VoiceWordLab->setText(m_ItemData.VoiceWord);
    m_RealTimeConfReplaceLab->setText(m_ItemData.ReplaceWord);
    // The button shows the current state; a click asks for the other one.
    if (m_ItemData.WordState == 1) {
        m_WordStateBtn->setText(QStringLiteral("启用"));
        m_WordStateBtn->setStyleSheet(QStringLiteral("QPushButton{ color:#0000ff;}"));
    } else {
        m_WordStateBtn->setText(QStringLiteral("停用"));
        m_WordStateBtn->setStyleSheet(QStringLiteral("QPushButton{ color:#ff0000;}"));
    }
}
