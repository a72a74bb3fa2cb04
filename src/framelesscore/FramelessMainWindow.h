#pragma once

#include "FramelessHelper.h"

#include <QMainWindow>

// A top-level main window without the window system's frame: moved by
// dragging, resized from an edge band, title-bar double clicks reported.
class FramelessMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit FramelessMainWindow(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

    void doWindowStateChange(QEvent *event);
    void doResizeEvent(QEvent *event);

signals:
    void titleDblClick();
    void windowStateChange(bool max);

public slots:
    void setTitleBar(QWidget *titleBar);
    void setMoveEnable(bool moveEnable);
    void setResizeEnable(bool resizeEnable);

private:
    FramelessHelper m_frameless;
};
