#include "LoadVoiceThread.h"

#include <QMutexLocker>

LoadVoiceThread::LoadVoiceThread(QObject *parent)
    : QThread(parent)
{
}

LoadVoiceThread::~LoadVoiceThread()
{
    {
        QMutexLocker lock(&m_Mutex);
        m_Stopping = true;
        m_Wake.wakeAll();
    }
    wait();
}

void LoadVoiceThread::setFilePath(QString path)
{
    QMutexLocker lock(&m_Mutex);
    m_FilePath = path;
    m_HasRequest = true;
    m_Wake.wakeAll();
}

void LoadVoiceThread::run()
{
    for (;;) {
        QString path;
        {
            QMutexLocker lock(&m_Mutex);
            while (!m_HasRequest && !m_Stopping)
                m_Wake.wait(&m_Mutex);
            if (m_Stopping)
                return;
            path = m_FilePath;
            m_HasRequest = false;
        }
        emit sign_loadVoiceFailed(path, QStringLiteral("无法打开文件"));
    }
}
