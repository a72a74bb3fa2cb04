#pragma once

#include "Toast.h"

#include <QDialog>

class QLabel;

// The toast's box: a frameless, translucent tool window on top of the others.
class ToastDlg : public QDialog
{
    Q_OBJECT
public:
    ToastDlg();

    void show(Toast::Level level, const QString &text);

private:
    QLabel *mLabel;
};
