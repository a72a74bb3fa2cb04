/*
 * Points PULSE_SERVER at a per-process socket nobody listens on, or back at the session's value;
 * hideAtStart must run first, recording both for hide and show.
 */
#include "SoundServerSwitch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QByteArray SoundServerSwitch::s_address;
bool SoundServerSwitch::s_addressSet = false;
QByteArray SoundServerSwitch::s_missing;

void SoundServerSwitch::hideAtStart()
{
    s_addressSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    s_address = qgetenv("PULSE_SERVER");
    // A socket nobody listens on: the server is not there.
    const QString missing =
        QDir::temp().filePath(QStringLiteral("no-sound-server-%1").arg(QCoreApplication::applicationPid()));
    s_missing = "unix:" + QFile::encodeName(missing);
    hide();
}

void SoundServerSwitch::hide()
{
    qputenv("PULSE_SERVER", s_missing);
}

void SoundServerSwitch::show()
{
    // Unset at start means unset again, not set empty, so the environment returns to what
    // hideAtStart saw.
    if (s_addressSet)
        qputenv("PULSE_SERVER", s_address);
    else
        qunsetenv("PULSE_SERVER");
}
