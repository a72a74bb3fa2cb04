#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QEvent;
class QObject;
class QWidget;

// The pointer logic shared by the frameless window bases (main window,
// dialog, widget): moving by dragging, resizing from the edge band and the
// window-state switches. The window owns one and feeds it its own events.
class FramelessHelper
{
public:
    enum Area { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, AreaCount };

    explicit FramelessHelper(QWidget *window);

    // Frameless flag, translucent background, hover delivery and the
    // window's own event filter on itself.
    void attach();

    void setPadding(int value) { padding = value; }
    void setMoveEnable(bool enable) { moveEnable = enable; }
    void setResizeEnable(bool enable) { resizeEnable = enable; }
    void setTitleBar(QWidget *bar);

    // True for a double click on the title bar.
    bool isTitleDoubleClick(QObject *watched, QEvent *event) const;
    // Applies the switches for the window's current state; returns true when
    // that state is anything but the normal one.
    bool applyWindowState();
    void handleEvent(QEvent *event);

private:
    int areaAt(const QPoint &p) const;
    void onResize();
    void onPress(const QPoint &p);
    void onRelease();
    void onHoverMove(const QPoint &p);
    void resizeFrom(int area, int dx, int dy);

    QWidget *window;
    int padding = 8;
    bool moveEnable = true;
    bool resizeEnable = true;
    QWidget *titleBar = nullptr;
    bool mousePressed = false;
    QPoint mousePoint;
    QRect mouseRect;
    QList<bool> pressedArea;
    QList<QRect> pressedRect;
};
