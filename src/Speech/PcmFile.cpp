/*
 * Writes captured PCM audio into a file made by a replaceable factory and opened through
 * OwnerOnlyFile, unbuffered, either truncated or appending; each open closes the file held before
 * it.
 */
#include "Speech/PcmFile.h"

#include "public/OwnerOnlyFile.h"

#include <QFileInfo>

namespace {

PcmFile::Factory &factory()
{
    // A function-local static, so the default factory exists before the first call of setFactory
    // or open.
    static PcmFile::Factory made = [](const QString &path) { return std::make_unique<QFile>(path); };
    return made;
}

} // namespace

void PcmFile::setFactory(Factory make)
{
    // An empty factory restores the default, so open never calls an empty std::function.
    factory() = make ? std::move(make) : [](const QString &path) { return std::make_unique<QFile>(path); };
}

bool PcmFile::open(const QString &path)
{
    close();
    m_file = factory()(path);
    return OwnerOnlyFile::open(*m_file, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool PcmFile::openAppending(const QString &path)
{
    close();
    m_file = factory()(path);
    return OwnerOnlyFile::open(*m_file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

bool PcmFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

bool PcmFile::append(const QByteArray &chunk)
{
    // A closed or vanished file takes the chunk silently and reports success; only a short write
    // gives false.
    if (!isOpen() || !m_file->exists())
        return true;
    return m_file->write(chunk) == chunk.size();
}

void PcmFile::close()
{
    if (m_file)
        m_file->close();
}

QString PcmFile::errorString() const
{
    return m_file ? m_file->errorString() : QString();
}

bool PcmFile::removeIfEmpty(const QString &path)
{
    if (QFileInfo(path).size() > 0)
        return false;
    QFile::remove(path);
    return true;
}
