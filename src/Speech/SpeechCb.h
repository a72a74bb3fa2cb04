#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// What the engine says and what is said in a meeting (sentences, whole
// engine replies) is private and plentiful: it is logged only in this
// category, at debug level, which is off unless asked for
// (QT_LOGGING_RULES="varnexa.speech.text.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcSpeechText)

// Recognition state of a sentence event.
enum TOLVAsrState {
    kAsrNormal = 0,         // not a sentence event
    kAsrSentenceChange = 1, // interim text of the sentence being spoken
    kAsrSentenceEnd = 2,    // final text of a sentence, with its times
    kAsrComplete = 3,
    kAsrFailed = 4
};

// One event of the recognition client. The client destroys it as soon as the
// callback returns, so a receiver copies what it keeps.
struct SpeechCb
{
    QString backType;
    int errorCode = 0;
    TOLVAsrState asrState = kAsrNormal;
    QString content;
    qint64 startTime = 0;
    qint64 endTime = 0;
    QString pcmPath;
    QString cachePath;
    int silence = 0;
    QByteArray data;
    quint64 duration = 0;
    quint64 len = 0;
};
