/*
 * Wraps a FramelessHelper around a QDialog. The constructor calls attach, which makes the dialog
 * filter its own events. eventFilter sends window-state changes to applyWindowState and re-emits
 * the result. It passes every other event of the dialog's own to handleEvent and reports double
 * clicks on the title bar. The setters forward straight to the helper.
 */
#include "FramelessDialog.h"

#include <QEvent>

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
    , m_frameless(this)
{
    m_frameless.attach();
}

bool FramelessDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::WindowStateChange)
            doWindowStateChange(event);
        else
            doResizeEvent(event);
    } else if (m_frameless.isTitleDoubleClick(watched, event)) {
        emit titleDblClick();
    }
    // The base result is returned, so filtering never consumes an event here.
    return QDialog::eventFilter(watched, event);
}

void FramelessDialog::doWindowStateChange(QEvent *)
{
    emit windowStateChange(m_frameless.applyWindowState());
}

void FramelessDialog::doResizeEvent(QEvent *event)
{
    m_frameless.handleEvent(event);
}

void FramelessDialog::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QDialog::showEvent(event);
}

bool FramelessDialog::nativeEvent(const QByteArray &, void *, long *)
{
    // Returning false without calling the base leaves every native event to Qt's normal handling.
    return false;
}

void FramelessDialog::setTitleBar(QWidget *titleBar)
{
    m_frameless.setTitleBar(titleBar);
}

void FramelessDialog::setMoveEnable(bool moveEnable)
{
    m_frameless.setMoveEnable(moveEnable);
}

void FramelessDialog::setResizeEnable(bool resizeEnable)
{
    m_frameless.setResizeEnable(resizeEnable);
}

// The new band takes effect at the next resize event.
void FramelessDialog::setPadding(int padding)
{
    m_frameless.setPadding(padding);
}
