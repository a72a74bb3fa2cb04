/*
 * Wraps a FramelessHelper around a plain QWidget. The constructor calls attach, which makes the
 * widget filter its own events. eventFilter forwards window-state changes to applyWindowState and
 * re-emits the result. It passes every other event of the widget's own to handleEvent and reports
 * double clicks on the title bar. The move, resize, padding and title-bar setters forward straight
 * to the helper.
 */
#include "FramelessWidget.h"

#include <QEvent>

FramelessWidget::FramelessWidget(QWidget *parent)
    : QWidget(parent)
    , m_frameless(this)
{
    m_frameless.attach();
}

bool FramelessWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::WindowStateChange)
            doWindowStateChange(event);
        else
            doResizeEvent(event);
    } else if (m_frameless.isTitleDoubleClick(watched, event)) {
        emit titleDblClick();
    }
    // QObject::eventFilter returns false, so every filtered event still reaches the widget.
    return QObject::eventFilter(watched, event);
}

void FramelessWidget::doWindowStateChange(QEvent *)
{
    emit windowStateChange(m_frameless.applyWindowState());
}

void FramelessWidget::doResizeEvent(QEvent *event)
{
    m_frameless.handleEvent(event);
}

void FramelessWidget::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

bool FramelessWidget::nativeEvent(const QByteArray &, void *, long *)
{
    // Returning false without calling the base leaves every native event to Qt's normal handling.
    return false;
}

void FramelessWidget::setTitleBar(QWidget *titleBar)
{
    m_frameless.setTitleBar(titleBar);
}

void FramelessWidget::setMoveEnable(bool moveEnable)
{
    m_frameless.setMoveEnable(moveEnable);
}

void FramelessWidget::setResizeEnable(bool resizeEnable)
{
    m_frameless.setResizeEnable(resizeEnable);
}

// The new band takes effect at the next resize event.
void FramelessWidget::setPadding(int padding)
{
    m_frameless.setPadding(padding);
}
