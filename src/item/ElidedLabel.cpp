/*
 * Draws a label's text with its middle elided at the current width, and shows the whole text as a
 * tooltip only when part of it is hidden. shownText is the one measure used by both paintEvent and
 * the tooltip, so what is drawn and whether a tooltip appears always agree.
 */
#include "item/ElidedLabel.h"

#include "item/ListCardKit.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    // elidedText returns the text unchanged when it fits, which the tooltip test in event relies
    // on.
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

bool ElidedLabel::event(QEvent *event)
{
    // The label takes over tooltips only when none was set explicitly. Returning true keeps QLabel
    // from showing its own tooltip.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), ListCardKit::plainToolTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // This replaces QLabel's own painting. visualAlignment mirrors the alignment for right-to-left
    // layouts.
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
