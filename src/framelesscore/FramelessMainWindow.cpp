/*
 * Wraps a FramelessHelper around a QMainWindow. The constructor calls attach, which makes the
 * window filter its own events. eventFilter forwards window-state changes to applyWindowState and
 * re-emits the result. It passes every other event of the window's own to handleEvent and reports
 * double clicks on the title bar. There is no padding setter, so the band stays at the helper's
 * default.
 */
#include "FramelessMainWindow.h"

#include <QEvent>

FramelessMainWindow::FramelessMainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_frameless(this)
{
    m_frameless.attach();
}

bool FramelessMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::WindowStateChange)
            doWindowStateChange(event);
        else
            doResizeEvent(event);
    } else if (m_frameless.isTitleDoubleClick(watched, event)) {
        emit titleDblClick();
    }
    // QObject::eventFilter returns false, so every filtered event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void FramelessMainWindow::doWindowStateChange(QEvent *)
{
    emit windowStateChange(m_frameless.applyWindowState());
}

void FramelessMainWindow::doResizeEvent(QEvent *event)
{
    m_frameless.handleEvent(event);
}

void FramelessMainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

bool FramelessMainWindow::nativeEvent(const QByteArray &, void *, long *)
{
    // Returning false without calling the base leaves every native event to Qt's normal handling.
    return false;
}

void FramelessMainWindow::setTitleBar(QWidget *titleBar)
{
    m_frameless.setTitleBar(titleBar);
}

void FramelessMainWindow::setMoveEnable(bool moveEnable)
{
    m_frameless.setMoveEnable(moveEnable);
}

void FramelessMainWindow::setResizeEnable(bool resizeEnable)
{
    m_frameless.setResizeEnable(resizeEnable);
}
