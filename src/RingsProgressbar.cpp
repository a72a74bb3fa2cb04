/*
 * Paints a circular progress indicator: a grey disc, then a red sector sized by the percentage,
 * then an inner disc in the window colour that leaves the sector as a ring, with the percentage in
 * white on top.
 */
#include "RingsProgressbar.h"

#include <QPainter>

RingsProgressbar::RingsProgressbar(QWidget *parent)
    : QWidget(parent)
{
}

void RingsProgressbar::setPersent(int persent)
{
    if (persent == m_persent)
        return;
    m_persent = persent;
    update();
}

void RingsProgressbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A value of 25 gives 90 degrees, so drawPie (in sixteenths of a degree) covers 0 to 90, and
    // the sector grows clockwise from twelve o'clock.
    m_rotateAngle = m_persent * 360 / 100;

    const int side = qMin(width(), height());
    const QRect outer(0, 0, side, side);
    const QRect inner(20, 20, side - 40, side - 40);
    const QString label = QStringLiteral("%1%").arg(m_persent);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(97, 117, 118));
    painter.drawEllipse(outer);
    painter.setBrush(QColor(255, 107, 107));
    painter.drawPie(outer, (90 - m_rotateAngle) * 16, m_rotateAngle * 16);
    painter.setBrush(palette().window().color());
    painter.drawEllipse(inner);

    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 15, QFont::Bold, false));
    painter.setPen(QColor(QStringLiteral("#ffffff")));
    painter.drawText(inner, Qt::AlignCenter, label);
}
