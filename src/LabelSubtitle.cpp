#include "LabelSubtitle.h"

#include <QTextBlockFormat>
#include <QTextCursor>

LabelSubtitle::LabelSubtitle(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LabelSubtitle::showText(const QString &text)
{
    setPlainText(QString(text).replace(QStringLiteral("<br>"), QStringLiteral("\n")));

    // Formatted once per text rather than in every paint, so formatting
    // never schedules another paint.
    QTextBlockFormat spacing;
    spacing.setLineHeight(15, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    moveCursor(QTextCursor::End);
}
