// libFuzzer entry for the clip worker's WAV chunk reader (see
// build_wav_layout.sh).
#include "WavLayoutFuzz.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    if (!wavLayoutHolds(bytes))
        std::abort();
    return 0;
}
