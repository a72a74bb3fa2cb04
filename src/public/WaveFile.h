#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The RIFF and format parts of a WAV header, in file order.
struct waveHead
{
    char sign[4];          // "RIFF"
    quint32 flength;       // RIFF length
    char wavesign[4];      // "WAVE"
    char fmtsign[4];       // "fmt "
    quint32 unused;        // format length
    quint16 formattype;    // 1 = PCM
    quint16 channelnum;
    quint32 samplerate;
    quint32 transferrate;  // bytes per second
    quint16 adjustnum;     // block align
    quint16 databitnum;    // bits per sample
};

// Reads the samples of a WAV file with the standard 44-byte header into
// memory: every sample of a mono file, the left channel of a stereo file.
class WaveFile
{
public:
    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile &) = delete;
    WaveFile &operator=(const WaveFile &) = delete;

    // False when the file cannot be opened or read, or its format is none
    // this reader takes (no channels, a sample width other than 8, 16, 24
    // or 32 bits).
    bool readWave(const std::string &fileName);
    // Reads on a thread of its own and returns at once; getData waits for it.
    bool WavRead(const std::string &fileName);

    const qint16 *getData();
    int getChannelNum() const { return m_nChannelNum; }
    int getBytePerSample() const { return m_nBitPerSample; }
    qint64 getSampleNum() const { return m_nSampleNum; }
    // The largest magnitude a stored sample can have: 128 for 8-bit files,
    // whose samples are kept as they are, else 32768 (wider samples are kept
    // as their 16 most significant bits).
    double storedFullScale() const { return m_bytePerSample == 1 ? 128.0 : 32768.0; }

private:
    friend class WaveView;

    void resetCounts();
    void joinReader();

    waveHead head{};
    std::vector<qint16> Data;
    qint64 m_nDataLength = 0;
    qint64 m_nTotalSample = 0;
    int m_nBitPerSample = 0;
    qint64 m_nDataNum = 0;
    int m_nChannelNum = 0;
    int m_bytePerSample = 0;
    qint64 m_nSampleNum = 0;
    std::mutex m_mtx;
    std::thread m_reader;
};
