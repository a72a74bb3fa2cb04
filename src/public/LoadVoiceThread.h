#pragma once

#include "WavFileHeader.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// The program's one voice loader: reads a WAV file into at most one
// waveform point per sample-rate unit and its duration, off the GUI thread.
// Its thread runs from the first start until the loader is destroyed and
// waits for requests in between; a request made while a load runs is kept
// (only the latest one), so the page that asked last gets its file.
// Every request the loader takes is answered with exactly one of the two
// signals; one replaced by a later request before it was taken is not.
class LoadVoiceThread : public QThread
{
    Q_OBJECT
public:
    explicit LoadVoiceThread(QObject *parent = nullptr);
    ~LoadVoiceThread() override;

    // The file of the next load; then start() (or start() again: starting a
    // running loader only hands it the request).
    void setFilePath(QString path);

signals:
    void sign_loadVoiceCompelete(QString fileName, DoubleVector waveData, WAVFILEHEADER wavFileHeader, int len,
                                 qint64 duration);
    // The file could not be opened or is no usable WAV file; message says why.
    void sign_loadVoiceFailed(QString fileName, QString message);

protected:
    void run() override;

private:
    // Answers one request, unless the loader is being destroyed meanwhile.
    void load(const QString &path);
    void fail(const QString &path, const QString &message);

    QMutex m_Mutex;
    QWaitCondition m_Wake;
    QString m_FilePath;     // the latest request not yet taken
    bool m_HasRequest = false;
    // Also read by a running load, which gives up at once when it is set.
    std::atomic_bool m_Stopping{false};
};
