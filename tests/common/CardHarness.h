#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A list card under test, whatever its type, so that one table of cases
// serves several kinds of card.

// One signal as a card emitted it.
struct Emission
{
    QString signal;
    QWidget *card;
    const void *record;
    int change;
};

class CardUnderTest
{
public:
    virtual ~CardUnderTest() = default;
    virtual QWidget *widget() = 0;
    virtual const void *record() const = 0;
    // Gives the record this state and hands it to the card again.
    virtual void showState(int state) = 0;
    virtual void setChecked(bool bSeled, bool nCheck) = 0;

    template <class T>
    T *child(const QString &name)
    {
        T *found = widget()->findChild<T *>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }

    QList<Emission> emitted;
};
