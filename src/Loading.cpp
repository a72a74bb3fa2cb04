/*
 * A busy spinner: the constructor sets defaults and ties the timer's timeout to refresh, which
 * repaints at once. Each resize runs caculate, which lays the dots out on a circle inside the
 * widget's largest square. Each paint draws those dots with their radii turned one place on by
 * _index. The setters only store values, so a change shows after the next resize.
 */
#include "Loading.h"

#include <QPainter>
#include <QtMath>

Loading::Loading(QWidget *parent)
    : QWidget(parent)
{
    setDotColor(QColor(200, 200, 200));
    setDotCount(20);
    setMaxDiameter(30);
    setMinDiameter(5);
    timer.setInterval(m_interval);
    connect(&timer, &QTimer::timeout, this, &Loading::refresh);
}

void Loading::setDotCount(int count)
{
    _count = count;
}

void Loading::setDotColor(const QColor &color)
{
    _dotColor = color;
}

void Loading::setMaxDiameter(float max)
{
    _maxDiameter = max;
}

void Loading::setMinDiameter(float min)
{
    _minDiameter = min;
}

void Loading::startLoading()
{
    timer.start();
}

void Loading::stopLoading()
{
    timer.stop();
}

void Loading::refresh()
{
    repaint();
}

void Loading::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    caculate();
}

void Loading::caculate()
{
    _squareWidth = qMin(width(), height());
    const float half = _squareWidth / 2;
    // The largest dot stays inside the square, with one pixel to spare.
    _centerDistance = half - _maxDiameter / 2 - 1;
    // The layout divides by count - 1: fewer than two dots lay out nothing.
    radiiList.clear();
    locationList.clear();
    if (_count < 2)
        return;
    // With diameters 30 and 5 and 20 dots, gap is 25 / 19 / 2 ≈ 0.66, so the radii fall from 15 to
    // 2.5.
    const float gap = (_maxDiameter - _minDiameter) / (_count - 1) / 2;
    const float step = 360.0f / _count;
    for (int i = 0; i < _count; ++i) {
        radiiList.append(_maxDiameter / 2 - i * gap);
        // The angle is negative and y is subtracted, so with y growing downwards the dots run
        // clockwise from the right-hand point.
        const double theta = qDegreesToRadians(double(-i * step));
        locationList.append(Location(float(half + std::cos(theta) * _centerDistance),
                                     float(half - std::sin(theta) * _centerDistance)));
    }
}

float Loading::nextRadius(int i) const
{
    const int n = radiiList.size();
    // The double modulo keeps the index non-negative: with _index 3, i 5 and n 20, (3 - 5) % 20 is
    // -2, which becomes 18.
    return radiiList.at(((_index - i) % n + n) % n);
}

void Loading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(_dotColor);
    painter.setBrush(QBrush(_dotColor, Qt::SolidPattern));
    // Only the dots of the last layout are drawn, whatever the count is now.
    const int n = radiiList.size();
    for (int i = 0; i < n; ++i) {
        painter.setPen(_dotColor);
        const float r = nextRadius(i);
        const Location &c = locationList.at(i);
        painter.drawEllipse(QPointF(c.x, c.y), r, r);
    }
    // Any paint turns the sizes on, not only the timer's.
    ++_index;
}
