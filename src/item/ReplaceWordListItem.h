#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QJsonObject;
class QLabel;
class QPushButton;

// One replacement pair as the server lists it: the word as the recogniser
// writes it and the text put in its place. The page owns the record; its
// card only points at it.
class ReplaceWordInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; UserName and UserId keep their defaults.
    static ReplaceWordInfo *fromJson(const QJsonObject &object);

    int ReplaceWord_Id = 0;
    QString NewId;
    QString VoiceWord;
    QString ReplaceWord;
    int WordState = 0; // 1 enabled, any other value disabled
    int CreateDate = 0;
    QString UserName;
    int UserId = 0;
};

// The card of one replacement pair: the voice word, a green arrow down to
// its replacement, the state, a tick box and the delete and modify buttons.
// Every press and tick goes to the page as a signal with the card and its
// record; the card does no work of its own.
class ReplaceWordListItem : public QWidget
{
    Q_OBJECT
public:
    explicit ReplaceWordListItem(QWidget *parent = nullptr);

    // aData must not be null; the card does not own it.
    void setData(ReplaceWordInfo *aData);
    // nCheck has no effect; callers pass true.
    void setChecked(bool bSeled, bool nCheck);

signals:
    void deleteItem(ReplaceWordListItem *item, ReplaceWordInfo *data);
    void modifyItem(ReplaceWordListItem *item, ReplaceWordInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(ReplaceWordListItem *item, ReplaceWordInfo *data, int change);

protected slots:
    void delecteButtonClick();
    void modifyButtonClick();
    void stateCheckBoxChanged(int change);

private:
    void setupUI();

    ReplaceWordInfo *m_ItemData = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_VoiceWordLab = nullptr;
    QLabel *m_ReplaceWordLab = nullptr;
    QLabel *m_ReplaceWordImage = nullptr;
    QLabel *m_WordStateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
};
