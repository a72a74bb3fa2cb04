#pragma once

#include <QColor>
#include <QImage>

// How many pixels of the image have exactly this colour: a picture drawn in
// a colour nothing else uses shows whether it was rendered.
inline int pixelsOfColour(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}
