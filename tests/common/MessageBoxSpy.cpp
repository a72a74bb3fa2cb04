/*
 * Routes the program's message boxes to this spy while it lives; the destructor removes the hook
 * again.
 */
#include "MessageBoxSpy.h"

#include "UiHelper.h"

#include <QStringList>

MessageBoxSpy::MessageBoxSpy()
{
    UiHelper::setMessageBoxHook([this](int type, const QString &text) {
        m_shown.append({type, text});
        // Queued answers go out in order; once the queue is empty, each box gets 1.
        return m_answers.isEmpty() ? 1 : m_answers.dequeue();
    });
}

MessageBoxSpy::~MessageBoxSpy()
{
    UiHelper::setMessageBoxHook(nullptr);
}

QStringList MessageBoxSpy::texts() const
{
    QStringList list;
    for (const Box &b : m_shown)
        list << b.text;
    return list;
}
