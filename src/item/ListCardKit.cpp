/*
 * Factory helpers shared by the list cards. Each helper creates its widget as a child of the card,
 * so the card owns and deletes it. addRow wraps the items in a row widget appended to the card's
 * existing layout, which the card must install first.
 */
#include "item/ListCardKit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextDocument>

QFont ListCardKit::labelFont(int pointSize)
{
    return QFont(QStringLiteral("Times"), pointSize, QFont::Normal, false);
}

QLabel *ListCardKit::makeLabel(QWidget *parent, const QString &objectName, int pointSize)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(labelFont(pointSize));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *ListCardKit::makeCaption(QWidget *parent, const QString &text, int width)
{
    QLabel *caption = makeLabel(parent);
    caption->setText(text);
    // Example: width 80 with text needing 96 pixels gives 96; text needing 50 gives 80.
    caption->setFixedWidth(qMax(width, caption->sizeHint().width()));
    return caption;
}

QCheckBox *ListCardKit::makeCheckBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(objectName);
    box->setFixedWidth(30);
    return box;
}

QPushButton *ListCardKit::makeIconButton(QWidget *parent, const QString &objectName, const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(toolTip);
    return button;
}

QHBoxLayout *ListCardKit::addRow(QWidget *card, const QList<QWidget *> &items, int margin, int spacing)
{
    auto *row = new QWidget(card);
    auto *layout = new QHBoxLayout(row);
    // Callers that pass only the items get -1 and keep Qt's margins and spacing.
    if (margin >= 0)
        layout->setContentsMargins(margin, margin, margin, margin);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    for (QWidget *item : items) {
        if (item)
            layout->addWidget(item);
        else
            layout->addStretch();
    }
    // The card must already have a layout. With a QFormLayout, each row becomes one full-width
    // entry.
    card->layout()->addWidget(row);
    return layout;
}

QString ListCardKit::badgeStyle(const QString &colour)
{
    return QStringLiteral("QLabel{ color:%1; background-color:#e2e2e2; border-radius:6px;"
                          "padding-left:5px;padding-right:5px;}")
        .arg(colour);
}

void ListCardKit::showBadge(QLabel *badge, const QString &text, const QString &colour)
{
    badge->setText(text);
    badge->setStyleSheet(badgeStyle(colour));
}

QString ListCardKit::plainToolTip(const QString &text)
{
    // A tooltip is read as rich text whenever it looks like markup; wrapping
    // the escaped text keeps server text from being rendered as HTML.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void ListCardKit::setChecked(QCheckBox *box, bool checked)
{
    // A null or disabled box is left untouched, so code cannot tick a disabled card either.
    if (box && box->isEnabled())
        box->setChecked(checked);
}
