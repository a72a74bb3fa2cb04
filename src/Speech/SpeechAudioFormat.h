#pragma once

#include <QAudioFormat>

// The one audio format of the system: 16000 Hz, one channel, signed 16-bit
// little-endian PCM. Capture, playback, the monitor and WAV files share it.
class SpeechAudioFormat
{
public:
    static constexpr int SampleRate = 16000;
    static constexpr int BytesPerSecond = SampleRate * 2;

    static QAudioFormat pcm();
};
