#ifndef TST_WIDGET_INPUT_H
#define TST_WIDGET_INPUT_H

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Mouse input for the widget-kit tests. QTest's widget mouseMove only warps
// the cursor, so moves with a held button are delivered as real events.
namespace WidgetInput {

inline void moveHeld(QWidget *widget, const QPoint &pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Press at `from`, move in `steps` even steps to `to` with the button held, release there.
inline void drag(QWidget *widget, const QPoint &from, const QPoint &to, int steps = 8,
                 Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(widget, button, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        moveHeld(widget, from + (to - from) * i / steps, button);
    QTest::mouseRelease(widget, button, Qt::NoModifier, to);
}

// Saves what the widget shows under <build>/screenshots for a person to look at.
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace WidgetInput

#endif // TST_WIDGET_INPUT_H
