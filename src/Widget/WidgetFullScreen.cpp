/*
 * Paints m_Text as large bold text, wrapped to the widget's width and stroked with a red outline
 * when the art-font flag is set. Each setter stores its value and schedules a repaint. setText
 * either replaces the painted text, or clears it and appends the new text to m_ResultText, which
 * painting does not read.
 */
#include "Widget/WidgetFullScreen.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

WidgetFullScreen::WidgetFullScreen(QWidget *parent)
    : QWidget(parent)
{
    // Disabled, so the widget takes no mouse or keyboard input and only shows text.
    setEnabled(false);
}

void WidgetFullScreen::setArtFont(bool artFont)
{
    m_ArtFont = artFont;
    update();
}

void WidgetFullScreen::setTxtTransparent(bool transparent)
{
    m_TxtTransparent = transparent;
    update();
}

void WidgetFullScreen::setPointSize(int pointSize)
{
    m_PointSize = pointSize;
    update();
}

void WidgetFullScreen::setFullScreenColor(int color)
{
    m_FullScreenColor = color;
    // Colors 1 to 3 pick fixed text colors; any other number gets the orange that is also the
    // initial color.
    switch (color) {
    case 3:
        m_TxtColor = QColor(0x00, 0x63, 0xb1);
        break;
    case 2:
        m_TxtColor = QColor(0x44, 0x5c, 0xec);
        break;
    case 1:
        m_TxtColor = QColor(0xFF, 0xFF, 0xFF);
        break;
    default:
        m_TxtColor = QColor(0xFF, 0x66, 0x00);
        break;
    }
    update();
}

void WidgetFullScreen::setText(const QString &text, bool bChange)
{
    if (bChange) {
        m_Text = text;
    } else {
        m_Text.clear();
        m_ResultText.append(text);
    }
    update();
}

QFont WidgetFullScreen::textFont() const
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setBold(true);
    font.setPointSize(m_PointSize);
    return font;
}

QStringList WidgetFullScreen::wrapLines(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    // Each newline-separated paragraph wraps on its own; an empty paragraph adds no line, so blank
    // lines disappear.
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString rest = paragraph;
        while (!rest.isEmpty()) {
            int length = 1;
            // Grows the line one character at a time while the next prefix still fits: if "abc"
            // fits the width and "abcd" does not, the line is "abc" and wrapping resumes at "d".
            while (length < rest.size() && metrics.horizontalAdvance(rest.left(length + 1)) <= width)
                ++length;
            // A single character wider than the widget still takes a line of its own.
            lines << rest.left(length);
            rest.remove(0, length);
        }
    }
    return lines;
}

void WidgetFullScreen::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = textFont();
    const QFontMetrics metrics(font);
    const int outline = m_ArtFont ? 3 : 0;
    const QStringList lines = wrapLines(m_Text, metrics, width());
    for (int i = 0; i < lines.size(); ++i) {
        // Line i fills the band from i to i + 1 line spacings, with its baseline at the band's
        // bottom; with a spacing of 40, the third line (i = 2) sits at y = 120.
        const QRectF box(0, i * metrics.lineSpacing(), metrics.horizontalAdvance(lines.at(i)),
                         metrics.lineSpacing());
        QPainterPath path;
        path.addText(box.bottomLeft(), font, lines.at(i));
        // The stroke is drawn before the fill, so the fill covers the inner half of the 3-pixel
        // outline.
        if (outline > 0)
            painter.strokePath(path, QPen(QBrush(Qt::red), outline));
        painter.fillPath(path, m_TxtColor);
    }
}
