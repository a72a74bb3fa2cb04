/*
 * Builds the format that capture, playback and WAV files share: SampleRate, one channel, signed
 * 16-bit little-endian PCM.
 */
#include "SpeechAudioFormat.h"

QAudioFormat SpeechAudioFormat::pcm()
{
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(1);
    // Two bytes per sample on one channel is what BytesPerSecond, SampleRate * 2, assumes.
    format.setSampleSize(16);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}
