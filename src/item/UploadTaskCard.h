#pragma once

#include "item/ListCardKit.h"
#include "item/RecordJson.h"
#include "item/UploadTaskCardView.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QPushButton>

// Offline meetings and fast transcription tasks are one design under two
// names. Their records have the same fields, so one reader fills both.
template <class Info>
Info *readUploadTaskRecord(const QJsonObject &object)
{
    auto *info = new Info;
    info->Task_Id = RecordJson::number(object, QStringLiteral("Task_Id"));
    info->TaskName = RecordJson::text(object, QStringLiteral("TaskName"));
    info->NewId = RecordJson::text(object, QStringLiteral("NewId"));
    info->VoiceTaskId = RecordJson::text(object, QStringLiteral("VoiceTaskId"));
    info->VoiceName = RecordJson::text(object, QStringLiteral("VoiceName"));
    info->VoicePath = RecordJson::text(object, QStringLiteral("VoicePath"));
    info->ModelName = RecordJson::text(object, QStringLiteral("ModelName"));
    info->TaskDate = RecordJson::number(object, QStringLiteral("TaskDate"));
    info->TaskState = RecordJson::number(object, QStringLiteral("TaskState"));
    return info;
}

// The behaviour of both cards. Their pages connect typed slots, so each card
// stays a class of its own with its own signals (deleteItem, modifyItem,
// stateItem, checkBoxItem); this base builds the card, fills it and emits
// them. Card derives from QWidget first and from this second.
template <class Card, class Info>
class UploadTaskCard
{
public:
    // aData must not be null; the card does not own it.
    void setData(Info *aData)
    {
        m_ItemData = aData;
        m_View.show(aData->TaskName, aData->VoiceName, aData->ModelName, aData->TaskDate, aData->TaskState);
    }

    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck)
    {
        Q_UNUSED(nCheck)
        ListCardKit::setChecked(m_View.m_CheckBox, bSeled);
    }

protected:
    explicit UploadTaskCard(Card *card)
        : m_Card(card)
        , m_View(card)
    {
        QObject::connect(m_View.m_DeleteBtn, &QPushButton::clicked, card, [this] { delecteButtonClick(); });
        QObject::connect(m_View.m_ModifyBtn, &QPushButton::clicked, card, [this] { modifyButtonClick(); });
        QObject::connect(m_View.m_SchStateBtn, &QPushButton::clicked, card, [this] { stateButtonClick(); });
        QObject::connect(m_View.m_CheckBox, &QCheckBox::stateChanged, card,
                         [this](int change) { stateCheckBoxChanged(change); });
    }

    void delecteButtonClick() { emit m_Card->deleteItem(m_Card, m_ItemData); }
    void modifyButtonClick() { emit m_Card->modifyItem(m_Card, m_ItemData); }
    void stateButtonClick() { emit m_Card->stateItem(m_Card, m_ItemData); }
    void stateCheckBoxChanged(int change) { emit m_Card->checkBoxItem(m_Card, m_ItemData, change); }

    Info *m_ItemData = nullptr;

private:
    Card *m_Card;
    UploadTaskCardView m_View;
};
