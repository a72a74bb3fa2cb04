#pragma once

#include <QString>

// One participant of the open meeting as the live page lists it: who it is,
// whether its voiceprint is enrolled, and whether it has signed in. Made when
// the list is loaded; its card keeps it.
class RtcCanHuiRenInfo
{
public:
    int CanHuiRen_Id = 0;
    // The participant's record id (32 hexadecimal digits). Server text:
    // checked before it becomes part of a file name.
    QString NewId;
    QString TrueName;
    // The enrolled voice sample as the server names it.
    QString RegVoice;
    int TrainState = 0;  // 1 registered, -1 failed, any other value waiting
    int QianDaoState = 0; // 1 signed in, 0 not (or failed)
    int CreateDate = 0;   // Unix seconds
    QString UserName;     // empty in the live list
    int UserId = 0;       // 0 in the live list
};
