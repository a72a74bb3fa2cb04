#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh working folder for one test: the program keeps every file relative
// to its working directory, so the test moves into it and back out after.
class TestWorkDir
{
public:
    // Writes appconfig.ini with the given base address when it is not empty.
    explicit TestWorkDir(const QString &serviceUrl = QString());
    ~TestWorkDir();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    void writeAppConfig(const QString &serviceUrl);

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
