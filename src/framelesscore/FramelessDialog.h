/*
 * Declares a QDialog that owns a FramelessHelper fed from its eventFilter. It has signals for
 * title-bar double clicks and state changes, and slots that forward the padding, move, resize and
 * title-bar settings.
 */
#pragma once

#include "FramelessHelper.h"

#include <QDialog>

// The frameless window logic of FramelessMainWindow on a QDialog base.
class FramelessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FramelessDialog(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

    void doWindowStateChange(QEvent *event);
    void doResizeEvent(QEvent *event);

signals:
    void titleDblClick();
    // max is true for any state but the normal one.
    void windowStateChange(bool max);

public slots:
    void setPadding(int padding);
    void setMoveEnable(bool moveEnable);
    void setResizeEnable(bool resizeEnable);
    void setTitleBar(QWidget *titleBar);

private:
    FramelessHelper m_frameless;
};
