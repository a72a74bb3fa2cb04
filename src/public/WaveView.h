#pragma once

#include "WaveFile.h"

#include <QWidget>

// Draws the waveform of a WAV file: one vertical line per column from the
// column's smallest to its largest sample.
class WaveView : public QWidget
{
    Q_OBJECT
public:
    explicit WaveView(QWidget *parent = nullptr);

    void setWavFile(QString path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawWave(QPainter &painter, bool logColumns);

    WaveFile m_Wavefile;
};
