#pragma once

#include <QByteArray>
#include <QString>

// What the stand-in's "recognition" makes of a recording: timed Chinese
// sentences spread over its length, so that the editors have content, and a
// summary of a few of them.
class TranscriptMaker
{
public:
    // The length an MP3 or a file without a readable WAV header is taken to have.
    static constexpr qint64 kAssumedMs = 30000;

    struct Transcript
    {
        QByteArray content; // JSON array of {result_id, start_time, end_time, silence, content}
        QByteArray summary; // JSON array of {result_id, content, index}
    };

    // The recording's length in milliseconds from its WAV header, kAssumedMs
    // for other files, -1 when there is no file.
    static qint64 durationMs(const QString &path);
    static Transcript make(qint64 durationMs);
};
