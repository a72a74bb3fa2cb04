#pragma once

#include "item/RecordJson.h"

#include <QJsonObject>
#include <QString>

// One replacement pair as the live meeting's side panel lists it: the word
// as the recogniser writes it and the text put in its place. Its card keeps
// its own copy.
class RtcReplaceInfo
{
public:
    // The record of one element of the live list reply's "data"; UserName
    // and UserId keep their defaults.
    static RtcReplaceInfo fromJson(const QJsonObject &object)
    {
        RtcReplaceInfo info;
        info.ReplaceWord_Id = RecordJson::number(object, QStringLiteral("ReplaceWord_Id"));
        info.NewId = RecordJson::text(object, QStringLiteral("NewId"));
        info.VoiceWord = RecordJson::text(object, QStringLiteral("VoiceWord"));
        info.ReplaceWord = RecordJson::text(object, QStringLiteral("ReplaceWord"));
        info.WordState = RecordJson::number(object, QStringLiteral("WordState"));
        info.CreateDate = RecordJson::number(object, QStringLiteral("CreateDate"));
        return info;
    }

    int ReplaceWord_Id = 0;
    QString NewId;
    QString VoiceWord;
    QString ReplaceWord;
    int WordState = 0; // 1 enabled, any other value disabled
    int CreateDate = 0;
    QString UserName;
    int UserId = 0;
};
