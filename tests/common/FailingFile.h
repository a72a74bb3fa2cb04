#pragma once

#include <QFile>

// A file on a disk that fills up: writes go through until the given number
// of bytes is in the file; the write that meets the limit puts in what fits
// and reports the short count, every later one fails. Put in place of a
// recorder's PCM file through PcmFile::setFactory.
class FailingFile : public QFile
{
public:
    FailingFile(const QString &path, qint64 limit) : QFile(path), m_limit(limit) {}

protected:
    qint64 writeData(const char *data, qint64 len) override;

private:
    qint64 m_limit;
};
