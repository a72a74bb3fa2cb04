#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One common word as the server lists it: a word the recognition engine is
// to favour, with its weight level. The page owns the record; its card only
// points at it.
class CommonWordInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; UserName and UserId keep their defaults.
    static CommonWordInfo *fromJson(const QJsonObject &object);

    int CommonWord_Id = 0;
    QString NewId;
    QString VobWord;
    QString WordWeights; // the level as text, "一级" to "五级"
    int WordState = 0;   // 1 enabled, any other value disabled
    int CreateDate = 0;
    QString UserName;
    int UserId = 0;
};

// The card of one common word: the word, its weight, the state, a tick box
// and the delete and modify buttons. Every press and tick goes to the page
// as a signal with the card and its record; the card does no work of its own.
class CommonWordListItem : public QWidget
{
    Q_OBJECT
public:
    explicit CommonWordListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(CommonWordInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(CommonWordListItem *item, CommonWordInfo *data);
    void modifyItem(CommonWordListItem *item, CommonWordInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(CommonWordListItem *item, CommonWordInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();

    CommonWordInfo *m_ItemData = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_VobWordLab = nullptr;
    QLabel *m_WordWeightsTilte = nullptr;
    QLabel *m_WordWeightsLab = nullptr;
    QLabel *m_WordStateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
};
