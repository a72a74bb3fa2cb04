#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One real-time meeting as the server lists it. The page owns the record;
// its card only points at it.
class RealTimeConfInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; every field that the list does not carry keeps its
    // default.
    static RealTimeConfInfo *fromJson(const QJsonObject &object);

    int Task_Id = 0;
    QString NewId;
    QString TaskName;
    QString TaskType = QStringLiteral("realtime");
    QString Content;
    QString VoiceName;
    QString VoicePath;
    QString ModelName;
    QString ModelNewId;
    QString UserName;
    int UserId = 0;
    QString ZhaiYao;
    QString Speaker;
    QString Address;
    QString CanHuiRen;
    int TaskState = 0;
    int VoicePos = 0;
    int TaskDate = 0;
    int ModifyDate = 0;
    int ManualSpeaker = 0;
};

// The card of one real-time meeting in the meeting list: name, speaker,
// participants, place, date and state, a tick box and the delete, modify,
// start and edit buttons. Every press and tick goes to the page as a signal
// with the card and its record; the card does no work of its own.
class RealTimeConfListItem : public QWidget
{
    Q_OBJECT
public:
    explicit RealTimeConfListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(RealTimeConfInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(RealTimeConfListItem *item, RealTimeConfInfo *data);
    void modifyItem(RealTimeConfListItem *item, RealTimeConfInfo *data);
    void startItem(RealTimeConfListItem *item, RealTimeConfInfo *data);
    void editItem(RealTimeConfListItem *item, RealTimeConfInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(RealTimeConfListItem *item, RealTimeConfInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void startButtonClick();
    void editButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();
    QLabel *addTitledRow(const QString &title, const QString &objectName);
    void showState(int taskState);

    RealTimeConfInfo *m_ItemData = nullptr;
    QLabel *m_TaskNameLab = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_SpeakerLab = nullptr;
    QLabel *m_CanHuiRenLab = nullptr;
    QLabel *m_AddressLab = nullptr;
    QLabel *m_TaskDateLab = nullptr;
    QLabel *m_TaskStateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
    QPushButton *m_StartBtn = nullptr;
    QPushButton *m_EditBtn = nullptr;
};
