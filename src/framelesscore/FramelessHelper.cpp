/*
 * Implements the pointer logic for frameless windows. The constructor seeds one flag and one
 * rectangle per Area, and onResize rebuilds the eight edge rectangles from the window size and
 * padding. A press either marks the area it hit or starts a move. Hover moves then set the cursor
 * and move or resize relative to the press, and a release clears everything. The rectangles stay
 * empty until the first Resize event, so earlier presses always start a move.
 */
#include "FramelessHelper.h"

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Indexed by Area: horizontal cursors for the sides, vertical ones for top and bottom, diagonal
// ones for the corners.
const Qt::CursorShape kAreaCursor[FramelessHelper::AreaCount] = {
    Qt::SizeHorCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeVerCursor,
    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
};

} // namespace

FramelessHelper::FramelessHelper(QWidget *window)
    : window(window)
{
    for (int i = 0; i < AreaCount; ++i) {
        pressedArea.append(false);
        pressedRect.append(QRect(0, 0, 0, 0));
    }
}

void FramelessHelper::attach()
{
    const Qt::WindowFlags flags = window->windowFlags();
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowFlags(flags | Qt::FramelessWindowHint);
    // The pointer handling acts on hover moves, which need this attribute.
    window->setAttribute(Qt::WA_Hover);
    // The window filters its own events, so the owning class's eventFilter must call handleEvent
    // for them.
    window->installEventFilter(window);
}

void FramelessHelper::setTitleBar(QWidget *bar)
{
    titleBar = bar;
    // Title-bar events go through the window's filter as well, where isTitleDoubleClick checks
    // them.
    if (bar)
        bar->installEventFilter(window);
}

bool FramelessHelper::isTitleDoubleClick(QObject *watched, QEvent *event) const
{
    return titleBar && watched == titleBar
        && (event->type() == QEvent::MouseButtonDblClick
            || event->type() == QEvent::NonClientAreaMouseButtonDblClick);
}

bool FramelessHelper::applyWindowState()
{
    // Maximized, minimized or fullscreen each turn moving and resizing off.
    const bool normal = window->windowState() == Qt::WindowNoState;
    moveEnable = normal;
    resizeEnable = normal;
    return !normal;
}

void FramelessHelper::handleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        onResize();
        break;
    case QEvent::MouseButtonPress:
        onPress(static_cast<QMouseEvent *>(event)->pos());
        break;
    case QEvent::MouseButtonRelease:
        onRelease();
        break;
    case QEvent::HoverMove:
        onHoverMove(static_cast<QHoverEvent *>(event)->pos());
        break;
    default:
        break;
    }
}

int FramelessHelper::areaAt(const QPoint &p) const
{
    for (int i = 0; i < AreaCount; ++i) {
        if (pressedRect.at(i).contains(p))
            return i;
    }
    return -1;
}

void FramelessHelper::onResize()
{
    const int w = window->width();
    const int h = window->height();
    const int p = padding;
    // Example with w 400, h 300 and p 8: Left (0,8,8,284), Right (392,8,8,284) and Top
    // (8,0,384,8). The sides leave out the 8×8 corners, so a point lies in at most one area.
    pressedRect[Left] = QRect(0, p, p, h - p * 2);
    pressedRect[Right] = QRect(w - p, p, p, h - p * 2);
    pressedRect[Top] = QRect(p, 0, w - p * 2, p);
    pressedRect[Bottom] = QRect(p, h - p, w - p * 2, p);
    pressedRect[TopLeft] = QRect(0, 0, p, p);
    pressedRect[TopRight] = QRect(w - p, 0, p, p);
    pressedRect[BottomLeft] = QRect(0, h - p, p, p);
    pressedRect[BottomRight] = QRect(w - p, h - p, p, p);
}

void FramelessHelper::onPress(const QPoint &p)
{
    mousePoint = p;
    // The geometry at the press is the base that the right and bottom resizes add to.
    mouseRect = window->geometry();
    const int area = areaAt(p);
    if (area >= 0)
        pressedArea[area] = true;
    else
        mousePressed = true;
}

void FramelessHelper::onRelease()
{
    window->setCursor(Qt::ArrowCursor);
    mousePressed = false;
    for (int i = 0; i < AreaCount; ++i)
        pressedArea[i] = false;
}

void FramelessHelper::onHoverMove(const QPoint &p)
{
    if (resizeEnable) {
        const int area = areaAt(p);
        // The cursor follows the bands on every hover, pressed or not.
        window->setCursor(area >= 0 ? kAreaCursor[area] : Qt::ArrowCursor);
    }
    // The offset from the press point is in window coordinates. During a move the window follows
    // the pointer: a press at (50,10) and a hover at (55,12) move the window by (5,2), after which
    // the pointer is back at (50,10).
    const int dx = p.x() - mousePoint.x();
    const int dy = p.y() - mousePoint.y();
    if (moveEnable && mousePressed)
        window->move(window->x() + dx, window->y() + dy);
    if (resizeEnable) {
        // A press marks at most one area, so the first flag found is the only one.
        const int area = pressedArea.indexOf(true);
        if (area >= 0)
            resizeFrom(area, dx, dy);
    }
}

// The left and top rules work from the current geometry (the pointer offset
// falls back to about zero once the origin follows the pointer); the right
// and bottom rules add the offset since the press to the size at the press.
void FramelessHelper::resizeFrom(int area, int dx, int dy)
{
    QWidget *const win = window;
    const QRect &r = mouseRect;
    const int minW = win->minimumWidth();
    const int minH = win->minimumHeight();
    // Example for Left: x 100, width 400 and dx −10 give width 410 at x 90.
    switch (area) {
    case Left: {
        const int w = win->width() - dx;
        if (w >= minW)
            win->setGeometry(win->x() + dx, r.y(), w, r.height());
        break;
    }
    case Right:
        win->setGeometry(r.x(), r.y(), r.width() + dx, r.height());
        break;
    case Top: {
        const int h = win->height() - dy;
        if (h >= minH)
            win->setGeometry(r.x(), win->y() + dy, r.width(), h);
        break;
    }
    case Bottom:
        win->setGeometry(r.x(), r.y(), r.width(), r.height() + dy);
        break;
    case TopLeft: {
        const int w = win->width() - dx;
        const int h = win->height() - dy;
        // Two steps: x and width first, then y and height, with the second call reading the x just
        // set.
        if (w >= minW)
            win->setGeometry(win->x() + dx, win->y(), w, h);
        if (h >= minH)
            win->setGeometry(win->x(), win->y() + dy, w, h);
        break;
    }
    case TopRight: {
        const int w = r.width() + dx;
        const int h = win->height() - dy;
        if (h >= minH)
            win->setGeometry(win->x(), win->y() + dy, w, h);
        break;
    }
    case BottomLeft: {
        const int w = win->width() - dx;
        const int h = r.height() + dy;
        if (w >= minW)
            win->setGeometry(win->x() + dx, win->y(), w, h);
        if (h >= minH)
            win->setGeometry(win->x(), win->y(), w, h);
        break;
    }
    case BottomRight:
        // The position stays put while the size follows the offset since the press.
        win->setGeometry(win->x(), win->y(), r.width() + dx, r.height() + dy);
        break;
    default:
        break;
    }
}
