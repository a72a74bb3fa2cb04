#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A desktop opener of the test's making: while it lives, the first
// "xdg-open" on the search path writes its argument and its environment to
// files and exits with the code given (3 and 4 are how xdg-open says it
// found no program or the program failed), after the delay given (as the
// program it starts may take a while to fail). No browser is named in the
// environment.
class StandInOpener
{
public:
    explicit StandInOpener(int exitCode = 0, int delayMs = 0)
        : m_path(qgetenv("PATH"))
        , m_browser(qgetenv("BROWSER"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            const QString delay = delayMs > 0 ? QStringLiteral("sleep %1\n").arg(delayMs / 1000.0) : QString();
            script.write(QStringLiteral("#!/bin/sh\nenv > '%2.tmp' && mv '%2.tmp' '%2'\n"
                                        "printf '%s\\n' \"$1\" >> '%1'\n%4exit %3\n")
                             .arg(argumentsFile(), environmentFile())
                             .arg(exitCode)
                             .arg(delay)
                             .toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
        qunsetenv("BROWSER");
    }
    ~StandInOpener()
    {
        qputenv("PATH", m_path);
        if (!m_browser.isNull())
            qputenv("BROWSER", m_browser);
    }

    // What the opener was given, one target a line.
    QStringList opened() const
    {
        QFile file(argumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The last opener's environment, one variable a line.
    QStringList environment() const
    {
        QFile file(environmentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString argumentsFile() const { return m_dir.filePath(QStringLiteral("opened")); }
    QString environmentFile() const { return m_dir.filePath(QStringLiteral("environment")); }

    QTemporaryDir m_dir;
    QByteArray m_path;
    QByteArray m_browser;
};
