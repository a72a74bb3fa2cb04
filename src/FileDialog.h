#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's file dialogs. Tests set a hook that answers in place of the
// user, so no modal dialog blocks them.
class FileDialog
{
public:
    enum Kind { Open, Save };

    // The chosen file's path, empty when the user cancelled.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);

    using Hook = std::function<QString(Kind kind, const QString &caption, const QString &dir,
                                       const QString &filter)>;
    static void setHook(Hook hook);
};
