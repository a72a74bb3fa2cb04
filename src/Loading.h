#pragma once

#include <QColor>
#include <QList>
#include <QTimer>
#include <QWidget>

// A busy spinner: dots on a circle whose sizes rotate clockwise, one step
// per paint. Count, colour and diameters are set before the first resize.
class Loading : public QWidget
{
    Q_OBJECT
public:
    // A dot centre in widget pixels.
    struct Location
    {
        Location(float x, float y) : x(x), y(y) {}
        float x;
        float y;
    };

    explicit Loading(QWidget *parent = nullptr);

    void setDotCount(int count);
    void setDotColor(const QColor &color);
    void setMaxDiameter(float max);
    void setMinDiameter(float min);

    void startLoading();
    void stopLoading();

    // The layout of the last resize, for inspection.
    float squareWidth() const { return _squareWidth; }
    float centerDistance() const { return _centerDistance; }
    const QList<float> &radii() const { return radiiList; }
    const QList<Location> &locations() const { return locationList; }
    // The radius dot i gets at the next paint.
    float nextRadius(int i) const;

public slots:
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void caculate();

    int _index = 0;
    QColor _dotColor;
    int _count = 0;
    float _minDiameter = 0;
    float _maxDiameter = 0;
    int m_interval = 50;
    QTimer timer;
    float _squareWidth = 0;
    float _centerDistance = 0;
    QList<float> radiiList;
    QList<Location> locationList;
};
