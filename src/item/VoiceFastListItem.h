#pragma once

#include "item/UploadTaskCard.h"

#include <QString>
#include <QWidget>

class QJsonObject;

// One fast transcription task (an uploaded recording with a task name) as
// the server lists it. The page owns the record; its card only points at it.
class VoiceFastInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; every field that the list does not carry keeps its
    // default.
    static VoiceFastInfo *fromJson(const QJsonObject &object);

    int Task_Id = 0;
    QString NewId;
    QString TaskName;
    QString VoiceTaskId;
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

// The card of one fast transcription task in its list (see UploadTaskCard).
class VoiceFastListItem : public QWidget, public UploadTaskCard<VoiceFastListItem, VoiceFastInfo>
{
    Q_OBJECT
public:
    explicit VoiceFastListItem(QWidget *parent = nullptr);

signals:
    void deleteItem(VoiceFastListItem *item, VoiceFastInfo *data);
    void modifyItem(VoiceFastListItem *item, VoiceFastInfo *data);
    void stateItem(VoiceFastListItem *item, VoiceFastInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(VoiceFastListItem *item, VoiceFastInfo *data, int change);
};
