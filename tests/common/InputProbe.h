#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

// What a user meets while the window waits for something: a click and a key
// sent through the window system's queue, as the display server's events
// come, arrive when the window takes input again; a small widget of the
// window asks to be repainted every 10 ms, and the probe notes the longest
// time without a repaint. The click and the key are swallowed, so nothing
// of the window acts on them. Used by tests and benchmarks alike.
class InputProbe : public QObject
{
public:
    explicit InputProbe(QWidget *window) : m_window(window)
    {
        m_painted = new PaintCounter(window, this);
        m_painted->setGeometry(0, 0, 4, 4);
        m_painted->show();
        m_updates.setInterval(10);
        QObject::connect(&m_updates, &QTimer::timeout, m_painted, [this] { m_painted->update(); });
        qApp->installEventFilter(this);
    }
    ~InputProbe() override
    {
        qApp->removeEventFilter(this);
        delete m_painted;
    }

    // Starts the clock and the repaints, and sends the click (at the
    // window's centre) and the key.
    void send()
    {
        m_clock.start();
        m_lastPaintMs = 0;
        m_longestGapMs = 0;
        m_clickMs = m_keyMs = -1;
        m_armed = true;
        m_updates.start();
        QWindow *window = m_window->window()->windowHandle();
        const QPointF local(window->width() / 2.0, window->height() / 2.0);
        const QPointF global = window->mapToGlobal(local.toPoint());
        using Async = QWindowSystemInterface::AsynchronousDelivery;
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                        QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<Async>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                        QEvent::MouseButtonRelease);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                                      QStringLiteral("a"));
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier,
                                                      QStringLiteral("a"));
    }
    // Ends the repaints; the gap up to now counts.
    void stop()
    {
        notePaint();
        m_updates.stop();
    }

    bool inputArrived() const { return m_clickMs >= 0 && m_keyMs >= 0; }
    // Since send(), -1 while not arrived.
    qint64 clickMs() const { return m_clickMs; }
    qint64 keyMs() const { return m_keyMs; }
    qint64 longestPaintGapMs() const { return m_longestGapMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_armed || !event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (m_clickMs < 0 && event->type() == QEvent::MouseButtonRelease)
                m_clickMs = m_clock.elapsed();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (m_keyMs < 0 && event->type() == QEvent::KeyRelease)
                m_keyMs = m_clock.elapsed();
            break;
        default:
            return false;
        }
        Q_UNUSED(watched)
        // Later input (a test's own clicks) goes through.
        if (inputArrived())
            m_armed = false;
        return true;
    }

private:
    class PaintCounter : public QWidget
    {
    public:
        PaintCounter(QWidget *parent, InputProbe *probe) : QWidget(parent), m_probe(probe) {}

    protected:
        void paintEvent(QPaintEvent *) override { m_probe->notePaint(); }

    private:
        InputProbe *m_probe;
    };

    void notePaint()
    {
        if (!m_clock.isValid())
            return;
        const qint64 now = m_clock.elapsed();
        m_longestGapMs = qMax(m_longestGapMs, now - m_lastPaintMs);
        m_lastPaintMs = now;
    }

    QPointer<QWidget> m_window;
    PaintCounter *m_painted = nullptr;
    QTimer m_updates;
    QElapsedTimer m_clock;
    bool m_armed = false;
    qint64 m_lastPaintMs = 0;
    qint64 m_longestGapMs = 0;
    qint64 m_clickMs = -1;
    qint64 m_keyMs = -1;
};
