#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One meeting participant as the server lists it: a name and the recorded
// voice sample from which the server trains the voiceprint for check-in.
// The page owns the record; its card only points at it.
class CanHuiRenInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; UserName and UserId keep their defaults.
    static CanHuiRenInfo *fromJson(const QJsonObject &object);

    int CanHuiRen_Id = 0;
    QString NewId;
    QString TrueName;
    // The registered sample as the server names it, relative to the data
    // folder. Server text: never a local path without checking.
    QString RegVoice;
    int TrainState = 0; // 1 registered, -1 failed, any other value waiting
    QString TrainFailed;
    int CreateDate = 0;
    QString UserName;
    int UserId = 0;
};

// The card of one participant: name, voiceprint state (with the server's
// reason when it failed), creation date, a tick box and the delete, modify
// and enrol buttons. Every press and tick goes to the page as a signal with
// the card and its record; the card does no work of its own.
class CanHuiRenListItem : public QWidget
{
    Q_OBJECT
public:
    explicit CanHuiRenListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(CanHuiRenInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(CanHuiRenListItem *item, CanHuiRenInfo *data);
    void modifyItem(CanHuiRenListItem *item, CanHuiRenInfo *data);
    // The enrol button: the server is asked to train the voiceprint again.
    void stateItem(CanHuiRenListItem *item, CanHuiRenInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(CanHuiRenListItem *item, CanHuiRenInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void stateButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();
    // A row of a caption and the given value label.
    void addCaptionRow(const QString &caption, QLabel *value);

    CanHuiRenInfo *m_ItemData = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_TrueNameLab = nullptr;
    QLabel *m_TrainStateLab = nullptr;
    QLabel *m_TrainFailedLab = nullptr;
    QLabel *m_CreateDateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
    QPushButton *m_SchStateBtn = nullptr;
};
