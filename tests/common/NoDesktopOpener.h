#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A desktop where nothing can open files or web pages: while it lives, the
// search path holds only an empty folder and no browser is named in the
// environment, as on a machine without xdg-utils or a browser.
class NoDesktopOpener
{
public:
    NoDesktopOpener()
        : m_path(qgetenv("PATH"))
        , m_browser(qgetenv("BROWSER"))
        , m_defaultBrowser(qgetenv("DEFAULT_BROWSER"))
    {
        qputenv("PATH", QFile::encodeName(m_empty.path()));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~NoDesktopOpener()
    {
        qputenv("PATH", m_path);
        restore("BROWSER", m_browser);
        restore("DEFAULT_BROWSER", m_defaultBrowser);
    }

private:
    static void restore(const char *name, const QByteArray &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir m_empty;
    QByteArray m_path;
    QByteArray m_browser;
    QByteArray m_defaultBrowser;
};
