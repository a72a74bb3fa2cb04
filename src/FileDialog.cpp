#include "FileDialog.h"

#include <QFileDialog>

namespace {

FileDialog::Hook &hook()
{
    static FileDialog::Hook instance;
    return instance;
}

} // namespace

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    if (hook())
        return hook()(Open, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    if (hook())
        return hook()(Save, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void FileDialog::setHook(Hook h)
{
    hook() = std::move(h);
}
