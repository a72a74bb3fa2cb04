#pragma once

#include <QAudioFormat>
#include <QFile>
#include <QObject>

class QAudioBuffer;

// Writes a WAV file from audio buffers: the header goes first with empty
// lengths, which close() fills in once the sample count is known.
class WaveFileWriter : public QObject
{
    Q_OBJECT
public:
    explicit WaveFileWriter(QObject *parent = nullptr);
    ~WaveFileWriter() override;

    bool open(const QString &fileName, const QAudioFormat &format);
    bool write(const QAudioBuffer &buffer);
    bool write(const QByteArray &data);
    bool close();

private:
    bool writeHeader(const QAudioFormat &format);
    bool writeDataLength();

    QFile file;
    QAudioFormat m_format;
    qint64 m_dataLength = 0;
};
