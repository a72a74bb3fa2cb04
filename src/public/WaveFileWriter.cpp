/*
 * Writes a WAV file while samples arrive. open writes a standard header that declares no samples,
 * each write appends raw bytes and adds them to m_dataLength, and close seeks back to set the RIFF
 * and data lengths from that count. Calls go open, then writes, then close, and the destructor
 * also closes.
 */
#include "WaveFileWriter.h"

#include "OwnerOnlyFile.h"
#include "WavHeader.h"

#include <QAudioBuffer>
#include <QtEndian>

namespace {

// The lengths fit in 32 bits: write refuses samples beyond them.
bool writeLe32(QFile &file, qint64 offset, qint64 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(value), bytes);
    return file.seek(offset) && file.write(bytes, 4) == 4;
}

} // namespace

WaveFileWriter::WaveFileWriter(QObject *parent)
    : QObject(parent)
{
}

WaveFileWriter::~WaveFileWriter()
{
    close();
}

bool WaveFileWriter::open(const QString &fileName, const QAudioFormat &format)
{
    if (file.isOpen())
        return false;
    if (format.codec() != QLatin1String("audio/pcm") || format.sampleType() != QAudioFormat::SignedInt)
        return false;
    file.setFileName(fileName);
    if (!OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!writeHeader(format)) {
        file.close();
        return false;
    }
    m_format = format;
    return true;
}

bool WaveFileWriter::write(const QAudioBuffer &buffer)
{
    if (buffer.format() != m_format)
        return false;
    return write(QByteArray::fromRawData(buffer.constData<char>(), buffer.byteCount()));
}

bool WaveFileWriter::write(const QByteArray &data)
{
    // The file could not say it holds them.
    if (m_dataLength + data.size() > WavHeader::maxDataBytes(WavHeader::Size, 1))
        return false;
    const qint64 written = file.write(data);
    // A short write still counts the bytes that reached the file, so close declares what is really
    // there.
    if (written > 0)
        m_dataLength += written;
    return written == data.size();
}

bool WaveFileWriter::close()
{
    if (!file.isOpen())
        return false;
    const bool ok = writeDataLength();
    // Reset so that a later open starts counting from zero.
    m_dataLength = 0;
    file.close();
    return ok;
}

bool WaveFileWriter::writeHeader(const QAudioFormat &format)
{
    if (format.byteOrder() != QAudioFormat::LittleEndian || format.sampleType() != QAudioFormat::SignedInt)
        return false;
    return file.write(WavHeader::toBytes(WavHeader::make(format, 0))) == WavHeader::Size;
}

bool WaveFileWriter::writeDataLength()
{
    // A sequential device cannot seek back, so its lengths stay at zero.
    if (file.isSequential())
        return false;
    // For 1000 sample bytes, offset 4 gets 1036 and offset 40 gets 1000.
    return writeLe32(file, 4, m_dataLength + WavHeader::Size - 8) && writeLe32(file, 40, m_dataLength);
}
