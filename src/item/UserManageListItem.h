#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One user account as the server lists it. The page owns the record; its
// card only points at it. The password and the login date never come with
// the list.
class UserItemData
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data".
    static UserItemData *fromJson(const QJsonObject &object);

    int User_Id = 0;
    QString UserName;
    QString UserPass;
    QString TrueName;
    QString Mobile;
    QString Department;
    int CreateDate = 0;
    int LoginDate = 0;
    int UserLevel = 0; // 1 administrator, any other value ordinary user
    int Audit = 0;     // 1 enabled, any other value disabled
};

// The card of one account: name, full name, department, mobile number, role
// and state, a tick box and the delete and modify buttons. An
// administrator's account can be edited but neither ticked nor deleted, so
// its box and delete button are disabled. Every press and tick goes to the
// page as a signal with the card and its record.
class UserManageListItem : public QWidget
{
    Q_OBJECT
public:
    explicit UserManageListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(UserItemData *aData);
    // nCheck has no effect; callers pass true. A disabled box stays as it is.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(UserManageListItem *item, UserItemData *data);
    void modifyItem(UserManageListItem *item, UserItemData *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(UserManageListItem *item, UserItemData *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();
    QLabel *addTitledRow(const QString &title, const QString &objectName);

    UserItemData *m_ItemData = nullptr;
    QLabel *m_UserNameLab = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_TrueNameLab = nullptr;
    QLabel *m_DepartMentLab = nullptr;
    QLabel *m_MobileLab = nullptr;
    QLabel *m_UserLevelLab = nullptr;
    QLabel *m_UserAuditLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
};
