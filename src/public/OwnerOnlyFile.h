#pragma once

#include <QIODevice>

class QFile;

// Files that hold what was said in a meeting (its recording, the raw audio
// beside it, its kept sentences) are for their owner alone, like the log
// and the stored login, from the moment they exist: a file made readable to
// others for an instant can be opened then and read for good.
class OwnerOnlyFile
{
public:
    // Opens file (its name set) in mode, which must write. A missing file is
    // created owner-only (whatever the umask); an existing one of the user's
    // is narrowed to its owner before anything is written. On failure the
    // file's errorString() says why, as after QFile::open.
    static bool open(QFile &file, QIODevice::OpenMode mode);
};
