#pragma once

#include "item/RtcCanHuiRenInfo.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

// The card of one participant beside the live transcript: name, voiceprint
// enrolment state, and the select and sign-in buttons. Each press goes to the
// page as a signal with the card and its record; the card does no work of
// its own.
class RealTimeConfCanHuiRenListItem : public QWidget
{
    Q_OBJECT
public:
    explicit RealTimeConfCanHuiRenListItem(QWidget *parent = nullptr);
    ~RealTimeConfCanHuiRenListItem() override;

    // The card takes the record and keeps it as long as it lives.
    void setData(RtcCanHuiRenInfo *aData);

signals:
    void selectedItem(RealTimeConfCanHuiRenListItem *item, RtcCanHuiRenInfo *data);
    void checkedItem(RealTimeConfCanHuiRenListItem *item, RtcCanHuiRenInfo *data);

private:
    void setupUI();

    std::unique_ptr<RtcCanHuiRenInfo> m_ItemData;
    QLabel *m_TrueNameLab = nullptr;
    QLabel *m_TrainStateLab = nullptr;
    QPushButton *m_SelectedBtn = nullptr;
    QPushButton *m_CheckedBtn = nullptr;
};
