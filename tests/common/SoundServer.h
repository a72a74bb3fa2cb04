#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>

// What the sound server says of itself ("pactl info"): whether it is
// PipeWire's PulseAudio server, and the rate its graph runs at.
class SoundServer
{
public:
    static bool isPipeWire() { return info().contains(QLatin1String("on PipeWire")); }
    static int rate()
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Default Sample[^\\n]* (\\d+)Hz$"),
                               QRegularExpression::MultilineOption).match(info());
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }
    // PulseAudio runs each sink at a rate of its own (the tests' at 16 kHz,
    // the program's rate); PipeWire runs its whole graph at one rate, and
    // resamples the program's audio both ways where that differs.
    static bool resamples() { return isPipeWire() && rate() != 16000; }
    // How long a cycle of PipeWire's graph is in the tests' session: the
    // server takes and gives audio a whole cycle at a time. 0 on PulseAudio.
    static int cycleMs() { return qEnvironmentVariableIntValue("SOUND_CYCLE_MS"); }

private:
    // Asked once: a test's sound session keeps its server.
    static QString info()
    {
        static const QString text = [] {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"), {"info"});
            pactl.waitForFinished(5000);
            return QString::fromUtf8(pactl.readAllStandardOutput());
        }();
        return text;
    }
};
