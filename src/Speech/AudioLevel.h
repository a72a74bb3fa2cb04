#pragma once

#include <QWidget>

// A horizontal bar showing the microphone's loudness while a short sample is
// recorded; idle it shows a light grey face.
class AudioLevel : public QWidget
{
    Q_OBJECT
public:
    explicit AudioLevel(QWidget *parent = nullptr);

    void setLevel(qreal level);
    void setRecord(bool record);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_level = 0;
    bool m_bRecord = false;
};
