#pragma once

#include <QProcess>
#include <QString>

// The captures the sound server runs now ("pactl list short
// source-outputs"), one line each; empty when none runs. A capture the
// program starts is connected once it is listed here: sound the server
// reads from its pipe source before that reaches no one.
inline QString soundCaptures()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"list", "short", "source-outputs"});
    if (!pactl.waitForFinished(5000))
        return QStringLiteral("<pactl did not answer>");
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}
