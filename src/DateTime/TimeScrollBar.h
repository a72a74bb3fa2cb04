#ifndef TIMESCROLLBAR_H
#define TIMESCROLLBAR_H

#include <QWidget>

#include "DateTime/DateTimeDefines.h"

// A painted vertical drum showing one number of a range in its middle row,
// rolled by dragging or by the mouse wheel. Every paint reports the value.
class TimeScrollBar : public QWidget
{
    Q_OBJECT
public:
    explicit TimeScrollBar(QWidget *parent);

    void setValue(int value);
    int value() const;
    void setRang(int min, int max);

signals:
    void signal_valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int rowHeight() const;
    void stepByOffset();
    void paintBackground(QPainter &painter);
    void paintLine(QPainter &painter);
    void paintText(QPainter &painter, int value, int offset, int pointSize);

    int m_value = 0;
    int m_offset = 0;
    int m_max = 0;
    int m_min = 0;
    int m_mousePos = 0;
    int m_device = 5;
    int m_step = 1;
    DateTime::ScrollbarDirection m_direction = DateTime::VERTICAL;
};

#endif // TIMESCROLLBAR_H
