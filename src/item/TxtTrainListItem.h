#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One training text as the server lists it. Trained, deployed and enabled
// texts are the language models the record forms offer. The page owns the
// record; its card only points at it.
class TxtTrainInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; UserName and UserId keep their defaults.
    static TxtTrainInfo *fromJson(const QJsonObject &object);

    int TxtTrain_Id = 0;
    QString NewId;
    QString TxtName;
    QString TxtPath;
    int TxtDate = 0;    // Unix seconds
    int TxtState = 0;   // 2 finished, 1 in progress, any other value not started
    int TxtEnabled = 0; // 1 enabled, any other value not enabled
    QString UserName;
    int UserId = 0;
};

// The card of one training text: its name, path and date, whether it is
// enabled and how far its training is, and the buttons that fit that state
// (delete while not enabled, train while not trained, enable or disable
// once trained). Every press goes to the page as a signal with the card and
// its record; the card does no work of its own. Its tick box stays hidden:
// texts are deleted one at a time.
class TxtTrainListItem : public QWidget
{
    Q_OBJECT
public:
    explicit TxtTrainListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(TxtTrainInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(TxtTrainListItem *item, TxtTrainInfo *data);
    void enabledItem(TxtTrainListItem *item, TxtTrainInfo *data);
    void disabledItem(TxtTrainListItem *item, TxtTrainInfo *data);
    void trainItem(TxtTrainListItem *item, TxtTrainInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(TxtTrainListItem *item, TxtTrainInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void enabledButtonClick();
    void disabledButtonClick();
    void trainButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();

    TxtTrainInfo *m_ItemData = nullptr;
    QLabel *m_TxtNameLab = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_TxtPathLab = nullptr;
    QLabel *m_TxtEnabledLab = nullptr;
    QLabel *m_TxtDateLab = nullptr;
    QLabel *m_TxtStateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_EnabledBtn = nullptr;
    QPushButton *m_DisabledBtn = nullptr;
    QPushButton *m_TrainingBtn = nullptr;
};
