/*
 * Paints a progress bar in two halves: the upper one shows a background picture with the filled
 * share of a foreground picture over it, and the lower one shows the value as a percentage.
 */
#include "RadiusProgressBar.h"

#include <QPainter>
#include <QPixmap>

RadiusProgressBar::RadiusProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
}

void RadiusProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int halfHeight = height() / 2;
    const QRect upper(0, 0, width(), halfHeight);
    painter.drawPixmap(upper, QPixmap(QStringLiteral(":/image/progress/radius_back.png")));

    // An empty range would divide by zero: it shows as empty.
    const int span = maximum() - minimum();
    const double fraction = span > 0 ? double(value() - minimum()) / span : 0.0;
    const int fill = int(upper.width() * fraction);
    const QRect filled(0, 0, fill, halfHeight);
    // The target and source rectangles match, so the foreground is cut off at the fill rather than
    // squeezed: a value of 40 in 0..100 on a 200-pixel bar shows its left 80 pixels.
    painter.drawPixmap(filled, QPixmap(QStringLiteral(":/image/progress/radius_front.png")), filled);

    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 15, QFont::Bold, false));
    painter.setPen(QColor(QStringLiteral("#555555")));
    painter.drawText(QRect(0, halfHeight, width(), halfHeight), Qt::AlignCenter,
                     QStringLiteral("%1%").arg(value()));
}
