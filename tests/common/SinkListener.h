#pragma once

#include <QByteArray>
#include <QProcess>
#include <QVector>

// Hears what the program plays: the monitor of the sound server's null sink
// (scripts/headless-session.sh), read through parec as raw s16le, 16 kHz,
// mono. Judges sound by what reaches the sink, not by a player's clock.
class SinkListener
{
public:
    ~SinkListener();

    // Empty once the sink is heard, else why not (a reason to fail).
    QString start();
    // Forgets what was heard so far: what follows is heard after this point.
    void skip();
    // The next `ms` of what the sink plays after the last skip or take; empty
    // when parec stops delivering.
    QByteArray take(int ms);

    // The loudest sample of each `windowMs` window of pcm, divided by `unit`
    // and rounded: a tone of amplitude k × unit shows as k, silence as 0.
    static QVector<int> levels(const QByteArray &pcm, int windowMs, int unit);

private:
    QProcess m_parec;
    QByteArray m_heard;
};
