#pragma once

#include <QMetaType>
#include <QVector>

// What the voice loader learnt of a WAV file, handed to the window with the
// waveform points. Only the numbers are read by the window: the cursor and
// click arithmetic use fileDataSize and nBytesPerSecond.
struct WAVFILEHEADER
{
    char RiffName[4] = {};
    quint32 nRiffLength = 0;
    char WavName[4] = {};
    char FmtName[4] = {};
    quint32 nFmtLength = 0;
    quint16 nAudioFormat = 0;
    quint16 nChannleNumber = 0;
    quint32 nSampleRate = 0;
    quint32 nBytesPerSecond = 0;
    quint16 nBytesPerSample = 0;  // block align
    quint16 nBitsPerSample = 0;
    quint16 nAppendMessage = 0;   // size of the fmt extension, when there is one
    char FactName[4] = {};
    quint32 nFactLength = 0;
    char FactData[4] = {};
    char DATANAME[4] = {};
    quint32 nDataLength = 0;      // as declared by the data chunk
    quint32 fileDataSize = 0;     // sample bytes really in the file
    quint32 fileHeaderSize = 0;
    quint32 fileTotalSize = 0;
};

using DoubleVector = QVector<double>;

Q_DECLARE_METATYPE(WAVFILEHEADER)
