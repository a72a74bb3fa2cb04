/*
 * Draws a clickable captcha: a four-digit code from the global generator, painted over coloured
 * points and lines from a separate generator. A click replaces the code and repaints.
 */
#include "VertCodeLabel.h"

#include <QPainter>
#include <QRandomGenerator>

namespace {

// The noise has a source of its own, apart from the code's generator.
QRandomGenerator &noise()
{
    // Default-constructed, so the noise sequence starts from the same fixed seed on every run.
    static QRandomGenerator generator;
    return generator;
}

QPoint noisePoint()
{
    // Points land in 0 to 149 across and 0 to 49 down, whatever the label's size.
    return QPoint(int(noise().generate() % 150), int(noise().generate() % 50));
}

} // namespace

VertCodeLabel::VertCodeLabel(QWidget *parent)
    : QLabel(parent)
    , m_captcha(makeCaptcha())
{
    setCursor(Qt::PointingHandCursor);
}

QString VertCodeLabel::getCaptcha() const
{
    return m_captcha;
}

QString VertCodeLabel::makeCaptcha()
{
    return QString::number(QRandomGenerator::global()->bounded(1010, 9980));
}

void VertCodeLabel::mousePressEvent(QMouseEvent *)
{
    m_captcha = makeCaptcha();
    update();
}

void VertCodeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPen pen;
    for (int i = 0; i < 50; ++i) {
        pen.setColor(QColor(int(noise().generate() % 256), int(noise().generate() % 256),
                            int(noise().generate() % 256)));
        painter.setPen(pen);
        painter.drawPoint(noisePoint());
    }
    for (int i = 0; i < 6; ++i)
        painter.drawLine(noisePoint(), noisePoint());

    pen.setColor(QColor(255, 0, 0, 100));
    painter.setPen(pen);
    painter.setFont(QFont(QStringLiteral("楷体"), 20, QFont::Bold, true));
    for (int i = 0; i < m_captcha.size(); ++i)
        painter.drawText(QRect(i * 20 + 5, 2, 20, 30), Qt::AlignCenter, m_captcha.at(i));
}
