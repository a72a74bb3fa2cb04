#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// The raw PCM file a recorder appends its captured chunks to. Writes go to
// the file unbuffered, so a full disk shows at the write that meets it and
// never later at a flush; a failed write is reported, and the file keeps
// whatever reached it before. It is its owner's alone from its creation.
class PcmFile
{
public:
    // Makes the file object for a path. Tests put in one that fails after a
    // number of bytes, as a full disk would.
    using Factory = std::function<std::unique_ptr<QFile>(const QString &path)>;
    static void setFactory(Factory factory);

    // Opens the file for writing, truncated (a missing one is created).
    bool open(const QString &path);
    // Opens the file for writing behind what it already holds (a missing one
    // is created).
    bool openAppending(const QString &path);
    bool isOpen() const;
    // Appends the chunk when the file is open and still exists on disk (a
    // file removed meanwhile is left alone). False only when a write that
    // was due did not reach the file whole.
    bool append(const QByteArray &chunk);
    void close();
    QString errorString() const;
    // True when the file at path holds no audio (it is missing or empty); an
    // empty one is removed. A file holding audio may be the only copy of a
    // recording and stays.
    static bool removeIfEmpty(const QString &path);

private:
    std::unique_ptr<QFile> m_file;
};
