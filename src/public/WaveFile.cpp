#include "WaveFile.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>
#include <fstream>

namespace {

constexpr int kHeadSize = 36; // RIFF and format parts
constexpr int kHeaderSize = 44;

// One sample of a PCM width of 8, 16, 24 or 32 bits as a 16-bit value:
// 8-bit samples are unsigned and centred on 128 (so they range from -128 to
// 127); wider ones keep their 16 most significant bits.
qint16 toSample16(const uchar *p, int bytes)
{
    switch (bytes) {
    case 1:
        return qint16(int(p[0]) - 128);
    case 2:
        return qFromLittleEndian<qint16>(p);
    case 3:
        return qint16(qFromLittleEndian<qint16>(p + 1));
    default:
        return qint16(qFromLittleEndian<qint16>(p + bytes - 2));
    }
}

template <typename T>
T le(const char *p)
{
    return qFromLittleEndian<T>(p);
}

} // namespace

WaveFile::~WaveFile()
{
    joinReader();
}

void WaveFile::joinReader()
{
    if (m_reader.joinable())
        m_reader.join();
}

void WaveFile::resetCounts()
{
    head = waveHead{};
    m_nDataLength = m_nTotalSample = m_nDataNum = m_nSampleNum = 0;
    m_nBitPerSample = m_nChannelNum = m_bytePerSample = 0;
}

bool WaveFile::readWave(const std::string &fileName)
{
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        Data.clear();
        Data.shrink_to_fit();
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    resetCounts();
    char raw[kHeaderSize];
    if (!in.read(raw, kHeaderSize)) {
        qWarning() << "WaveFile: no complete header in" << QString::fromStdString(fileName);
        return false;
    }
    std::memcpy(head.sign, raw, 4);
    head.flength = le<quint32>(raw + 4);
    std::memcpy(head.wavesign, raw + 8, 4);
    std::memcpy(head.fmtsign, raw + 12, 4);
    head.unused = le<quint32>(raw + 16);
    head.formattype = le<quint16>(raw + 20);
    head.channelnum = le<quint16>(raw + 22);
    head.samplerate = le<quint32>(raw + 24);
    head.transferrate = le<quint32>(raw + 28);
    head.adjustnum = le<quint16>(raw + 32);
    head.databitnum = le<quint16>(raw + 34);
    // raw + 36 holds the "data" tag, raw + 40 the data length.
    m_nDataLength = le<quint32>(raw + kHeadSize + 4);

    m_nChannelNum = head.channelnum;
    m_bytePerSample = head.databitnum / 8;
    // Only whole-byte PCM widths up to 32 bits are samples this reader can
    // take; anything else (a header with 72 bits, no channels) is no file it
    // can show.
    const bool knownWidth = head.databitnum == 8 || head.databitnum == 16 || head.databitnum == 24
                            || head.databitnum == 32;
    if (m_nChannelNum == 0 || !knownWidth || head.adjustnum == 0) {
        qWarning() << "WaveFile: unusable format in" << QString::fromStdString(fileName);
        resetCounts();
        return false;
    }
    m_nTotalSample = m_nDataLength / head.adjustnum;
    m_nBitPerSample = head.databitnum / m_nChannelNum;
    m_nDataNum = m_nTotalSample * m_nBitPerSample / 16;
    m_nSampleNum = m_nDataLength / m_bytePerSample;

    std::lock_guard<std::mutex> lock(m_mtx);
    if (m_nChannelNum > 2)
        return true;
    // Read no more than the file holds, whatever its header claims.
    const std::streamoff dataStart = in.tellg();
    in.seekg(0, std::ios::end);
    const qint64 available = qint64(in.tellg() - dataStart);
    in.seekg(dataStart);
    std::vector<char> bytes(size_t(qMin(m_nSampleNum * m_bytePerSample, available)));
    in.read(bytes.data(), std::streamsize(bytes.size()));
    const qint64 got = in.gcount() / m_bytePerSample;
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const int stride = m_nChannelNum; // the left sample of each frame
    Data.reserve(size_t(got / stride));
    for (qint64 i = 0; i + stride <= got; i += stride)
        Data.push_back(toSample16(p + i * m_bytePerSample, m_bytePerSample));
    if (got < m_nSampleNum)
        qWarning() << "WaveFile: data shorter than its header says in" << QString::fromStdString(fileName);
    return true;
}

bool WaveFile::WavRead(const std::string &fileName)
{
    // The reader is joined rather than detached, so it never outlives the
    // object whose members it fills.
    joinReader();
    m_reader = std::thread([this, fileName] { readWave(fileName); });
    return true;
}

const qint16 *WaveFile::getData()
{
    joinReader();
    std::lock_guard<std::mutex> lock(m_mtx);
    return Data.empty() ? nullptr : Data.data();
}
