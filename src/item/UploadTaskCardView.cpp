/*
 * Builds and fills the widgets shared by the offline-meeting and fast-transcription cards. The
 * constructor gives the card passed in a form layout and adds to it the name, tick box, recording
 * name, model, date, state badge and three icon buttons. The view keeps pointers to these widgets,
 * but the card owns them as their parent. show writes the record's values into the labels, then
 * showState sets the badge and which of the modify and state buttons is visible.
 */
#include "item/UploadTaskCardView.h"

#include "CommonUtils.h"
#include "item/ElidedLabel.h"
#include "item/ListCardKit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The label goes straight into the card's layout and takes a whole row. This relies on the
// constructor having installed that layout first.
QLabel *addWrappedRow(QWidget *card, const QString &objectName)
{
    QLabel *label = ListCardKit::makeLabel(card, objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    card->layout()->addWidget(label);
    return label;
}

} // namespace

UploadTaskCardView::UploadTaskCardView(QWidget *card)
{
    // This must come first, because addWrappedRow and the elided label below reach the layout
    // through card->layout(), which is null until this line runs.
    new QFormLayout(card);

    m_TaskNameLab = ListCardKit::makeLabel(card, QStringLiteral("labTaskName"), ListCardKit::NameFontSize);
    m_CheckBox = ListCardKit::makeCheckBox(card);
    ListCardKit::addRow(card, {m_TaskNameLab, m_CheckBox}, 3, 2);

    // The recording's name is the server's 32-digit id: one line, shortened.
    auto *voiceName = new ElidedLabel(card);
    voiceName->setObjectName(QStringLiteral("labVoiceName"));
    voiceName->setFont(ListCardKit::labelFont(ListCardKit::TextFontSize));
    voiceName->setAlignment(Qt::AlignCenter);
    card->layout()->addWidget(voiceName);
    m_VoiceNameLab = voiceName;
    m_ModelNameLab = addWrappedRow(card, QStringLiteral("labModelName"));
    m_TaskDateLab = addWrappedRow(card, QStringLiteral("labTaskDate"));

    m_TaskStateLab = ListCardKit::makeLabel(card, QStringLiteral("labTaskState"));
    m_TaskStateLab->setWordWrap(true);
    m_TaskStateLab->setAlignment(Qt::AlignCenter);
    // The fixed 30-pixel height keeps the state row the same size whatever badge text wraps into
    // it.
    m_TaskStateLab->setFixedHeight(30);
    ListCardKit::addRow(card, {nullptr, m_TaskStateLab, nullptr}, 5, 2);

    m_DeleteBtn = ListCardKit::makeIconButton(card, QStringLiteral("delItemBtn"));
    m_ModifyBtn = ListCardKit::makeIconButton(card, QStringLiteral("modItemBtn"));
    m_SchStateBtn = ListCardKit::makeIconButton(card, QStringLiteral("staItemBtn"));
    ListCardKit::addRow(card, {nullptr, m_DeleteBtn, m_ModifyBtn, m_SchStateBtn, nullptr});
}

void UploadTaskCardView::show(const QString &taskName, const QString &voiceName, const QString &modelName,
                              int taskDate, int taskState)
{
    m_TaskNameLab->setText(taskName);
    m_VoiceNameLab->setText(voiceName);
    m_ModelNameLab->setText(modelName);
    m_TaskDateLab->setText(CommonUtils::convertUtcTime(taskDate));
    showState(taskState);
}

void UploadTaskCardView::showState(int taskState)
{
    // Only a finished task has a transcript to open; every other state
    // offers the state button, which asks the server again. Deleting is
    // always possible.
    switch (taskState) {
    case 2:
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("完成"), QStringLiteral("#0000ff"));
        break;
    case 1:
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("进行中"), QStringLiteral("#fea924"));
        break;
    // Only exactly 0 gets the black badge. Negative values, or values above 2, fall through to the
    // red default.
    case 0:
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("未开始"), QStringLiteral("#000000"));
        break;
    default:
        ListCardKit::showBadge(m_TaskStateLab, QStringLiteral("转写异常"), QStringLiteral("#ff0000"));
        break;
    }
    // For example, taskState 2 shows modify and hides the state button, while 1, 0 or -1 hide
    // modify and show the state button.
    m_ModifyBtn->setVisible(taskState == 2);
    m_SchStateBtn->setVisible(taskState != 2);
}
