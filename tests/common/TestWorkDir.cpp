/*
 * Switches the working directory into a fresh temporary folder for one test, optionally writes
 * appconfig.ini there, and switches back on destruction.
 */
#include "TestWorkDir.h"

#include <QDir>
#include <QSettings>

TestWorkDir::TestWorkDir(const QString &serviceUrl)
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    if (!serviceUrl.isEmpty())
        writeAppConfig(serviceUrl);
}

TestWorkDir::~TestWorkDir()
{
    QDir::setCurrent(m_previous);
}

void TestWorkDir::writeAppConfig(const QString &serviceUrl)
{
    QSettings settings(m_dir.filePath(QStringLiteral("appconfig.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("config/service_url"), serviceUrl);
    // Writes the file now, so it exists before the settings object goes.
    settings.sync();
}
