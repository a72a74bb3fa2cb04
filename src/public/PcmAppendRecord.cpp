/*
 * Keeps an append record as one line of two decimal numbers, startBytes then pcmBytes. write puts
 * it in a temporary file, syncs it, renames it over the record and syncs the folder; read sorts
 * the record into absent, read or unreadable.
 */
#include "PcmAppendRecord.h"

#include "CommonUtils.h"
#include "OwnerOnlyFile.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

QString PcmAppendRecord::pathFor(const QString &pcmPath)
{
    return pcmPath + QStringLiteral(".append");
}

bool PcmAppendRecord::write(const QString &pcmPath, QString *error) const
{
    const QString path = pathFor(pcmPath);
    QFile file(path + QStringLiteral(".new"));
    const QByteArray text = QByteArray::number(startBytes) + ' ' + QByteArray::number(pcmBytes) + '\n';
    bool ok = OwnerOnlyFile::open(file, QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()
              && file.flush() && ::fsync(file.handle()) == 0;
    // The reason is taken before close(), which could reset it.
    QString reason = file.errorString();
    file.close();
    // The rename happens only after fsync succeeded, so the record is either the old one or the
    // new one whole.
    if (ok && ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        reason = qt_error_string(errno);
    }
    if (ok && !CommonUtils::syncFolderOf(path)) {
        ok = false;
        reason = QStringLiteral("its folder cannot be synced");
    }
    if (!ok && error)
        *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
    return ok;
}

PcmAppendRecord::State PcmAppendRecord::read(const QString &pcmPath, PcmAppendRecord *record)
{
    QFile file(pathFor(pcmPath));
    if (!file.exists())
        return State::Absent;
    if (!file.open(QIODevice::ReadOnly))
        return State::Unreadable;
    // At most 64 bytes are read; for example "1024 4096\n" trims and splits into exactly two
    // numbers.
    const QList<QByteArray> numbers = file.read(64).trimmed().split(' ');
    bool startRead = false;
    bool pcmRead = false;
    if (numbers.size() == 2) {
        record->startBytes = numbers.at(0).toLongLong(&startRead);
        record->pcmBytes = numbers.at(1).toLongLong(&pcmRead);
    }
    // A negative or non-numeric field makes the record Unreadable, though record may already hold
    // the parsed values.
    return startRead && pcmRead && record->startBytes >= 0 && record->pcmBytes >= 0 ? State::Read
                                                                                   : State::Unreadable;
}
