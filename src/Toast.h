#pragma once

#include <QObject>

class ToastDlg;

// The process-wide toast: one line of text coloured by level that hides
// 2 seconds after the last request to show it.
class Toast : public QObject
{
public:
    enum Level { INFO = 0, WARN = 1, FAILED = 2 };

    static Toast &instance();
    void show(Level level, const QString &text);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    Toast();

    ToastDlg *mDlg;
    int mTimerId = 0;
};
