#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// The pieces every list card is made of: its fonts and labels, the tick box
// at the right of its first row, the 40 x 40 icon buttons whose pictures come
// from the style sheet by object name, rows of widgets, and the state badge.
class ListCardKit
{
public:
    static constexpr int NameFontSize = 18;
    static constexpr int TextFontSize = 12;

    // "Times" at normal weight, upright.
    static QFont labelFont(int pointSize);
    // Shows its text as plain text: record texts come from the server and
    // must never be read as markup.
    static QLabel *makeLabel(QWidget *parent, const QString &objectName = QString(),
                             int pointSize = TextFontSize);
    // A row's caption: fixed at the given width, or at the width its text
    // needs in the face it is drawn with when that is wider.
    static QLabel *makeCaption(QWidget *parent, const QString &text, int width);
    // Text-less, fixed width 30.
    static QCheckBox *makeCheckBox(QWidget *parent, const QString &objectName = QStringLiteral("chkId"));
    // Text-less, 40 x 40, pointing-hand cursor.
    static QPushButton *makeIconButton(QWidget *parent, const QString &objectName,
                                       const QString &toolTip = QString());

    // Appends one row to the card's own layout: a child widget with a
    // horizontal box layout holding the items left to right, a null item
    // standing for a stretch. A negative margin or spacing keeps the default.
    static QHBoxLayout *addRow(QWidget *card, const QList<QWidget *> &items, int margin = -1,
                               int spacing = -1);

    // Grey rounded badge whose text has the given colour ("#rrggbb").
    static QString badgeStyle(const QString &colour);
    static void showBadge(QLabel *badge, const QString &text, const QString &colour);

    // A tooltip that shows the text as it stands, whatever markup it holds.
    static QString plainToolTip(const QString &text);

    // Ticks or unticks the box, but only an enabled one; the box reports a
    // real change through its own stateChanged.
    static void setChecked(QCheckBox *box, bool checked);
};
