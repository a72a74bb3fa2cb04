#pragma once

#include "item/UploadTaskCard.h"

#include <QString>
#include <QWidget>

class QJsonObject;

// One offline meeting (an uploaded recording with its meeting details) as
// the server lists it. The page owns the record; its card only points at it.
class OffLineConfInfo
{
public:
    // A new record, owned by the caller, filled from one element of the list
    // reply's "data"; every field that the list does not carry keeps its
    // default.
    static OffLineConfInfo *fromJson(const QJsonObject &object);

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

// The card of one offline meeting in its list (see UploadTaskCard).
class OffLineConfListItem : public QWidget, public UploadTaskCard<OffLineConfListItem, OffLineConfInfo>
{
    Q_OBJECT
public:
    explicit OffLineConfListItem(QWidget *parent = nullptr);

signals:
    void deleteItem(OffLineConfListItem *item, OffLineConfInfo *data);
    void modifyItem(OffLineConfListItem *item, OffLineConfInfo *data);
    void stateItem(OffLineConfListItem *item, OffLineConfInfo *data);
    // change: 2 ticked, 0 unticked.
    void checkBoxItem(OffLineConfListItem *item, OffLineConfInfo *data, int change);
};
