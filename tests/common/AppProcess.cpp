#include "AppProcess.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

AppProcess::AppProcess(const QString &workDir)
    : m_workDir(workDir)
{
    m_process.setWorkingDirectory(workDir);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The stored login stays in the settings file: no secret service here.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_process.setProcessEnvironment(env);
}

AppProcess::~AppProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void AppProcess::start()
{
    m_process.start(QStringLiteral(APP_PATH), QStringList());
    m_process.waitForStarted();
}

QString AppProcess::log() const
{
    QFile file(QStringLiteral("%1/data/log/%2.log").arg(m_workDir, QDate::currentDate().toString("yyyy_MM_dd")));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

bool AppProcess::waitForLog(const QString &text, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (log().contains(text))
            return true;
        QThread::msleep(50);
    }
    return false;
}
