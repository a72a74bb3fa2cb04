#include "Widget/ComboBoxEx.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QListView>
#include <QStylePainter>

ComboBoxEx::ComboBoxEx(QWidget *parent)
    : QComboBox(parent)
{
    setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
    setView(new QListView(this));
    connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

void ComboBoxEx::adjustItemWidth()
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.boundingRect(itemText(i)).width());
    // A little slack so the longest entry is not flush with the popup edge.
    const int wanted = static_cast<int>(widest * 1.2);
    view()->setFixedWidth(qMax(wanted, width()));
}

void ComboBoxEx::paintEvent(QPaintEvent *)
{
    // QComboBox's own painting, with the text shortened to the field: the
    // style would cut it off mid-character instead.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
