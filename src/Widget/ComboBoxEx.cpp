#include "Widget/ComboBoxEx.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QListView>

ComboBoxEx::ComboBoxEx(QWidget *parent)
    : QComboBox(parent)
{
    setFont(QFont(QStringLiteral("Microsoft Yahei"), 10));
    setView(new QListView(this));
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
