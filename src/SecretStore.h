#pragma once

#include <QString>

// The desktop's secret service (Secret Service over D-Bus), used
// synchronously. Every call gives up after a few seconds, so a session bus
// that never answers cannot hang the program.
class SecretStore
{
public:
    // False when no secret service answers (headless machines, no session bus).
    static bool write(const QString &key, const QString &secret);
    // Empty when the secret is missing or no service answers.
    static QString read(const QString &key);
    static bool remove(const QString &key);
    // How long a call waits for the service; tests shorten it.
    static void setAnswerTimeout(int timeoutMs);
};
