#pragma once

#include "item/RtcReplaceInfo.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The card of one replacement pair beside the live transcript: the word as
// recognised, its replacement, and a button that shows whether the pair is
// in use ("启用" blue, "停用" red). A click asks the window for the other
// state; the card does no work of its own.
class RealTimeConfReplaceListItem : public QWidget
{
    Q_OBJECT
public:
    explicit RealTimeConfReplaceListItem(QWidget *parent = nullptr);

    // The card keeps a copy of the record; aData must not be null.
    void setData(RtcReplaceInfo *aData);

signals:
    // data is the card's own copy, valid as long as the card.
    void modifyItem(RealTimeConfReplaceListItem *item, RtcReplaceInfo *data);

private:
    void setupUI();

    RtcReplaceInfo m_ItemData;
    QLabel *m_VoiceWordLab = nullptr;
    QLabel *m_RealTimeConfReplaceLab = nullptr;
    QPushButton *m_WordStateBtn = nullptr;
};
