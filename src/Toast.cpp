/*
 * One dialog, made with the singleton, shows each text; every show restarts a single 2-second
 * timer, and when it fires the dialog closes.
 */
#include "Toast.h"

#include "ToastDlg.h"

#include <QTimerEvent>

Toast::Toast()
    : mDlg(new ToastDlg)
{
}

Toast &Toast::instance()
{
    static Toast toast;
    return toast;
}

void Toast::show(Level level, const QString &text)
{
    mDlg->show(level, text);
    if (mTimerId != 0)
        killTimer(mTimerId);
    mTimerId = startTimer(2000, Qt::CoarseTimer);
}

void Toast::timerEvent(QTimerEvent *event)
{
    killTimer(event->timerId());
    mTimerId = 0;
    mDlg->accept();
}
