#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// The widget tree shared by the cards of uploaded-audio tasks (offline
// meetings and fast transcription): name and tick box, audio file name,
// model name, date, a state badge and the delete, modify and state buttons.
class UploadTaskCardView
{
public:
    // Builds the tree into the card, which must not have a layout yet.
    explicit UploadTaskCardView(QWidget *card);

    void show(const QString &taskName, const QString &voiceName, const QString &modelName,
              int taskDate, int taskState);

    QLabel *m_TaskNameLab = nullptr;
    QCheckBox *m_CheckBox = nullptr;
    QLabel *m_VoiceNameLab = nullptr;
    QLabel *m_ModelNameLab = nullptr;
    QLabel *m_TaskDateLab = nullptr;
    QLabel *m_TaskStateLab = nullptr;
    QPushButton *m_DeleteBtn = nullptr;
    QPushButton *m_ModifyBtn = nullptr;
    QPushButton *m_SchStateBtn = nullptr;

private:
    void showState(int taskState);
};
