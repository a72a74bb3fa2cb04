#pragma once

#include <QList>
#include <QQueue>
#include <QString>

// Records every message box the program would show and answers it from a
// queue (OK when the queue is empty), so no modal box blocks a test.
class MessageBoxSpy
{
public:
    struct Box
    {
        int type;
        QString text;
    };

    MessageBoxSpy();
    ~MessageBoxSpy();

    void queueAnswer(int answer) { m_answers.enqueue(answer); }
    const QList<Box> &shown() const { return m_shown; }
    QStringList texts() const;
    void clear() { m_shown.clear(); }

private:
    QList<Box> m_shown;
    QQueue<int> m_answers;
};
