#pragma once

#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

// Ends a reply that takes longer than the given time. A child of the reply.
class ReplyTimeout : public QObject
{
    Q_OBJECT
public:
    enum HandleMethod { Abort = 0, Close = 1 };

    ReplyTimeout(QNetworkReply *reply, int timeout, HandleMethod method);
    static void set(QNetworkReply *reply, int timeout, HandleMethod method);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_timer;
    HandleMethod m_method;
};
