// libFuzzer target: the ZIP reader under the archive import and the Word
// templates. The input is the archive: its directory is listed, every name
// checked, and every entry read under a small cap, as an import would.
#include "public/ZipEntryReader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Enough for every seed's entries; keeps a run on inputs with many entries short.
constexpr int kMaxEntriesRead = 64;
constexpr qint64 kCap = 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ZipEntryReader reader(&device);
    int read = 0;
    for (const ZipEntryReader::Entry &entry : reader.entries()) {
        if (read++ == kMaxEntriesRead)
            break;
        entry.isSafe();
        reader.entriesNamed(entry.name);
        QByteArray out;
        if (reader.read(entry, kCap, &out) == ZipEntryReader::Read::Ok && out.size() != entry.size)
            __builtin_trap(); // an entry read whole is exactly its stated size
    }
    return 0;
}
