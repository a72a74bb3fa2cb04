/*
 * Registers the bundled icon font once at construction and keeps one font object. Each SetIcon
 * call resizes that font and hands it to a widget along with a single glyph.
 */
#include "Widget/IconHelper.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

IconHelper::IconHelper(QObject *parent)
    : QObject(qApp)
{
    Q_UNUSED(parent)
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/image/fontawesome-webfont.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    const QString family = families.value(0);
    // Without the icon font the glyphs fall back to the interface font.
    iconFont = QFont(family.isEmpty() ? QStringLiteral("Microsoft Yahei") : family);
}

void IconHelper::SetIcon(QLabel *lab, QChar c, int size)
{
    if (!lab)
        return;
    // The shared font is resized in place; each widget keeps its own copy, so earlier icons keep
    // their size.
    iconFont.setPointSize(size);
    lab->setFont(iconFont);
    lab->setText(c);
}

void IconHelper::SetIcon(QPushButton *btn, QChar c, int size)
{
    if (!btn)
        return;
    iconFont.setPointSize(size);
    btn->setFont(iconFont);
    btn->setText(c);
}
