#pragma once

#include <QString>
#include <QtGlobal>

// What an append of raw audio (the PCM file beside a recording) to its WAV
// file starts from, kept beside the PCM file (<pcm>.append) from before the
// first new byte is written until the PCM file is gone: the sample bytes the
// WAV file's header declared then, and the PCM file's length. After a crash,
// a power loss or a full disk the header then tells whether the append got
// in whole or not at all, however alike the bytes (silence) and whatever the
// clock said; a PCM file without a record was never appended.
class PcmAppendRecord
{
public:
    enum class State { Absent, Read, Unreadable };

    qint64 startBytes = 0; // the WAV file's declared sample bytes before the append
    qint64 pcmBytes = 0;   // the PCM file's length

    static QString pathFor(const QString &pcmPath);
    // Owner-only, and on the disk whole (or not at all: a temporary file is
    // renamed over it), folder included, when this returns true.
    bool write(const QString &pcmPath, QString *error) const;
    static State read(const QString &pcmPath, PcmAppendRecord *record);
};
