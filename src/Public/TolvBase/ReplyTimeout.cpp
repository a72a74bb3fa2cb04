/*
 * Watches one running reply as its child, so it goes when the reply does; if the timer fires
 * first, it closes or aborts the reply, and a finished reply deletes the watcher early.
 */
#include "ReplyTimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

ReplyTimeout::ReplyTimeout(QNetworkReply *reply, int timeout, HandleMethod method)
    : QObject(reply), m_method(method)
{
    // Null or finished reply: no timer starts, so timerEvent never acts.
    if (reply && reply->isRunning()) {
        m_timer.start(timeout, this);
        connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
    }
}

void ReplyTimeout::set(QNetworkReply *reply, int timeout, HandleMethod method)
{
    new ReplyTimeout(reply, timeout, method);
}

void ReplyTimeout::timerEvent(QTimerEvent *event)
{
    // Skips other timers' events and any tick after the stop below.
    if (!m_timer.isActive() || event->timerId() != m_timer.timerId())
        return;
    auto reply = static_cast<QNetworkReply *>(parent());
    if (reply->isRunning()) {
        if (m_method == Close)
            reply->close();
        else
            reply->abort();
    }
    m_timer.stop();
}
