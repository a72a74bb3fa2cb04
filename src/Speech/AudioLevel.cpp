#include "AudioLevel.h"

#include <QPainter>

AudioLevel::AudioLevel(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(15);
    setMaximumHeight(50);
}

void AudioLevel::setLevel(qreal level)
{
    // Written so that a NaN on either side counts as a change.
    if (level == m_level)
        return;
    m_level = level;
    update();
}

void AudioLevel::setRecord(bool record)
{
    // The level updates of a running recording repaint soon enough.
    m_bRecord = record;
}

void AudioLevel::paintEvent(QPaintEvent *)
{
    const int w = width() - 4;
    const int h = height() - 4;
    QPainter painter(this);
    QPen pen(QColor(QStringLiteral("#fd0000")));
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (m_bRecord) {
        qreal fill = w * m_level;
        if (fill >= w)
            fill = w - 3;
        else if (!(fill > 0)) // a negative or NaN level shows an empty bar
            fill = 0;
        painter.fillRect(QRect(2, 2, int(fill), h - 3), QColor(QStringLiteral("#fd6d6d")));
    } else {
        painter.fillRect(QRect(3, 3, w - 5, h - 5), QColor(QStringLiteral("#efefef")));
    }
    painter.drawRect(QRect(0, 0, w, h));
}
