#pragma once

#include <QAudioDeviceInfo>
#include <QList>
#include <QString>

// The microphones a user can choose from: the sound server's inputs under
// the names the desktop shows for them, the system's default first, then
// the other inputs, then the monitors of outputs. Asked afresh each time, so
// a server that started after the program is seen (its default input then
// through ALSA's bridge to it). Without a sound server, the system's default
// input and the sound cards' own inputs stand in.
class SoundInputs
{
public:
    struct Input
    {
        QString label;
        QAudioDeviceInfo device;
    };

    static QList<Input> list();
    // The input a recording takes when none was chosen: the first of the
    // list, the system's default. Null when there is none: there is no
    // microphone then, and nothing may record.
    static QAudioDeviceInfo defaultInput();

    // How long the sound server gets to describe its inputs.
    static constexpr int kServerTimeoutMs = 1500;

private:
    static QList<Input> serverInputs();
    static QList<Input> cardInputs();
};
