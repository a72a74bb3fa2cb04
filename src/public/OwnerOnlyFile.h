#pragma once

#include <QIODevice>

class QFile;
class QFileDevice;
class QString;
class QStringList;

// Files that hold what was said in a meeting (its recording, the raw audio
// beside it, its kept sentences, the copies and parts an upload makes, the
// downloaded and imported recordings, participants' voice samples) are for
// their owner alone, like the log and the stored login, from the moment
// they exist: a file made readable to others for an instant can be opened
// then and read for good. The folders under data/ that hold them are the
// owner's alone as well.
//
// Narrowing is done as far as the file system allows. One that keeps no
// modes of its own (a FAT stick, a share mounted without "quiet") refuses
// every change: what lies there is used all the same, with the modes it
// gives, and the log says so once for each folder where it happened (a
// line per file written would bury everything else). The log's own handler
// passes refusals, to write those lines itself: a warning raised while it
// runs would not reach it.
class OwnerOnlyFile
{
public:
    // Opens file (its name set) in mode, which must write. A missing file is
    // created owner-only (whatever the umask); an existing one of the user's
    // is narrowed to its owner before anything is written. On failure the
    // file's errorString() says why, as after QFile::open.
    static bool open(QFile &file, QIODevice::OpenMode mode, QStringList *refusals = nullptr);
    // Narrows an open file of the user's to its owner (read and write), as
    // open() does with one it opens.
    static void narrow(QFileDevice &file);
    // Makes the folder path, and any folder missing above it, owner-only
    // (0700, whatever the umask); an existing path of the user's loses every
    // right of others (the folders above it are left as they are). False
    // when path is no folder that can be opened.
    static bool makeFolder(const QString &path, QStringList *refusals = nullptr);
};
