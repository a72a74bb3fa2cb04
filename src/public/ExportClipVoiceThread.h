#pragma once

#include "public/WorkerResult.h"

#include <QObject>
#include <QString>

class QFile;
class QSaveFile;
struct WavLayout;

// Cuts a time range out of a PCM WAV file and writes it as a new WAV file
// with the standard 44-byte header. A worker object: it lives on a thread of
// its own and answers every request with exactly one signal_export_result.
//
// The clip is written beside the target and takes the target's place only
// when it is complete, so a failed export never leaves a partial file and
// never destroys a file already at the target.
class ExportClipVoiceThread : public QObject
{
    Q_OBJECT
public:
    // The shortest recording a clip can be cut from (the clip page's own
    // minimum clip length).
    static constexpr qint64 kMinSourceMs = 10000;

    explicit ExportClipVoiceThread(QObject *parent = nullptr);

    // True when both paths name the same existing file, also through links
    // or "..": the clip page must refuse such a target before it deletes
    // anything at it.
    static bool isSameFile(const QString &srcPath, const QString &destPath);

public slots:
    // Times in milliseconds from the start of the audio.
    void slot_export_clipvoice(const QString &exportType, const QString &srcPath, qint64 startTime,
                               qint64 endTime, const QString &destPath);

signals:
    // Success: res 0, msg the request's export type, filePath its target.
    // Failure: res 1, msg the error text, filePath empty.
    void signal_export_result(uchar res, const QString &msg, const QString &filePath);

private:
    // Empty on success, else the error text.
    QString exportClip(const QString &srcPath, qint64 startTime, qint64 endTime, const QString &destPath);
    static QString checkRange(const WavLayout &layout, qint64 startTime, qint64 endTime);
    static QString copyFrames(QFile &src, qint64 from, qint64 bytes, QSaveFile &dest);
};
