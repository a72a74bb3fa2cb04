#include "FailingFile.h"

qint64 FailingFile::writeData(const char *data, qint64 len)
{
    const qint64 room = m_limit - size();
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    return QFile::writeData(data, qMin(len, room));
}
