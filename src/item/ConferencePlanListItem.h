#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One meeting plan. A list row carries only what the card shows besides the
// ids and the creation date; the topic, the attendees, the room layout and
// the agenda come only with the plan itself ("getinfo"). The page owns the
// record; its card only points at it.
class ConferencePlanInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data".
    static ConferencePlanInfo *fromJson(const QJsonObject &object);

    int ConferencePlan_Id = 0;
    QString NewId;
    QString ConferencePlan_Name;
    QString ConferencePlan_Topic;
    QString ConferencePlan_Guimo;
    QString ConferencePlan_Huiqi;
    QString ConferencePlan_Zhubanfang;
    QString ConferencePlan_Chuxiren;
    QString ConferencePlan_Buzhi;
    QString ConferencePlan_YiCheng;
    QString ConferencePlan_Contact;
    QString ConferencePlan_Telephone;
    int CreateDate = 0;
    QString UserName;
    int UserId = 0;
};

// The card of one plan: its name, scale, duration, organiser, contact and
// telephone, a tick box and the delete, modify and Word export buttons.
// Every press and tick goes to the page as a signal with the card and its
// record; the card does no work of its own.
class ConferencePlanListItem : public QWidget
{
    Q_OBJECT
public:
    explicit ConferencePlanListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(ConferencePlanInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(ConferencePlanListItem *item, ConferencePlanInfo *data);
    void modifyItem(ConferencePlanListItem *item, ConferencePlanInfo *data);
    void exportDocItem(ConferencePlanListItem *item, ConferencePlanInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(ConferencePlanListItem *item, ConferencePlanInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void exportDocButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();
    QLabel *addTitledRow(const QString &title, const QString &objectName);

    ConferencePlanInfo *m_ItemData = nullptr;
    QLabel *m_NameLab = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_GuimoLab = nullptr;
    QLabel *m_HuiqiLab = nullptr;
    QLabel *m_ZhubanfangLab = nullptr;
    QLabel *m_ContactLab = nullptr;
    QLabel *m_TelephoneLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
    QPushButton *m_ExportDocBtn = nullptr;
};
