#pragma once

#include <QProcess>
#include <QString>

// The program itself, started in a working folder as a user would start it.
class AppProcess
{
public:
    explicit AppProcess(const QString &workDir);
    ~AppProcess();

    void start();
    // Waits until the day's log in the working folder holds the text.
    bool waitForLog(const QString &text, int timeoutMs = 15000) const;
    QString log() const;
    QProcess &process() { return m_process; }

private:
    QString m_workDir;
    QProcess m_process;
};
