#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A desktop opener of the test's making: while it lives, the first
// "xdg-open" on the search path writes its argument to a file and exits with
// the code given (3 and 4 are how xdg-open says it found no program or the
// program failed). No browser is named in the environment.
class StandInOpener
{
public:
    explicit StandInOpener(int exitCode)
        : m_path(qgetenv("PATH"))
        , m_browser(qgetenv("BROWSER"))
    {
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\nexit %2\n")
                             .arg(argumentsFile())
                             .arg(exitCode)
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

private:
    QString argumentsFile() const { return m_dir.filePath(QStringLiteral("opened")); }

    QTemporaryDir m_dir;
    QByteArray m_path;
    QByteArray m_browser;
};
