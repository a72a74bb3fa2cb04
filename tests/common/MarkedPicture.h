#pragma once

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

// A picture file in one colour nothing else draws: markup that names it
// shows whether a label rendered it (its pixels appear) or kept it as text.
class MarkedPicture
{
public:
    MarkedPicture()
    {
        QImage image(60, 60, QImage::Format_RGB32);
        image.fill(colour());
        m_saved = image.save(path());
    }

    bool isSaved() const { return m_saved; }
    QString path() const { return m_dir.filePath(QStringLiteral("shown.png")); }
    static QColor colour() { return QColor(0x12, 0xab, 0x34); }

    // How many pixels of the image show the picture's colour.
    static int pixelsIn(const QImage &image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour() ? 1 : 0;
        }
        return count;
    }

private:
    QTemporaryDir m_dir;
    bool m_saved = false;
};
