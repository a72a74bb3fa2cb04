#pragma once

// What must hold for any bytes given to the clip worker's WAV chunk reader:
// reading ends without touching anything outside them, and a layout it
// accepts describes whole frames inside the file, so a clip cut by it never
// reads beyond the samples or splits a frame. Shared by the fuzz target and
// the test that replays its corpus.
#include "public/WavLayout.h"

#include <QBuffer>
#include <QByteArray>

#include <limits>

inline bool wavLayoutHolds(const QByteArray &input)
{
    QByteArray bytes = input;
    QBuffer in(&bytes);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    WavLayout layout;
    if (!WavLayout::read(in, &layout))
        return true;
    const bool inside = layout.blockAlign > 0 && layout.channels > 0 && layout.sampleRate > 0
                        && layout.dataOffset >= 12 && layout.dataBytes >= 0
                        && layout.dataOffset + layout.dataBytes <= bytes.size()
                        && layout.dataBytes % layout.blockAlign == 0;
    // The clip page's arithmetic on it: times to frames, even absurd ones,
    // and the header of a clip of the whole data.
    return inside && layout.frameAt(0) == 0 && layout.frameAt(1000) == qint64(layout.sampleRate)
           && layout.frameAt(std::numeric_limits<qint64>::max()) >= layout.frames()
           && layout.canonicalHeader(quint32(layout.dataBytes)).size() == 44;
}
