/*
 * Builds the word and state labels on top of ListCardKit::makeLabel and shows a word's state as
 * coloured text.
 */
#include "item/WordCardKit.h"

#include "item/ListCardKit.h"

#include <QFont>
#include <QLabel>

QLabel *WordCardKit::makeWordLabel(QWidget *card, const QString &objectName)
{
    QLabel *label = ListCardKit::makeLabel(card, objectName);
    // A default QFont starts from the application font, so only the size and the smoothing change.
    QFont font;
    font.setPointSize(WordFontSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *WordCardKit::makeStateLabel(QWidget *card)
{
    QLabel *label = ListCardKit::makeLabel(card, QStringLiteral("labWordState"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void WordCardKit::showState(QLabel *label, int wordState)
{
    // Both branches set a style sheet, so a reused label never keeps the previous word's colour.
    if (wordState == 1) {
        label->setText(QStringLiteral("启用"));
        label->setStyleSheet(QStringLiteral("QLabel{ color:#0000ff;}"));
    } else {
        label->setText(QStringLiteral("停用"));
        label->setStyleSheet(QStringLiteral("QLabel{ color:#ff0000;}"));
    }
}
