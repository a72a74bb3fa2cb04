#pragma once

#include <QWidget>

// A disc with a sector filled clockwise from twelve o'clock and the
// percentage in its middle.
class RingsProgressbar : public QWidget
{
    Q_OBJECT
public:
    explicit RingsProgressbar(QWidget *parent = nullptr);

    // Not clamped: callers pass 0 to 100.
    void setPersent(int persent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_rotateAngle = 0;
    int m_persent = 0;
};
