#include "FileDialog.h"

#include "UiHelper.h"

#include <QFileDialog>
#include <QTimer>

namespace {

FileDialog::Hook &hook()
{
    static FileDialog::Hook instance;
    return instance;
}

// What QFileDialog's static functions do, with one addition: where the
// desktop offers no dialog of its own, Qt's dialog is made of widgets like
// the program's, and its drop-downs (the file-type list) get the program's
// readable items. Those widgets exist once the dialog shows.
QString runDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                  FileDialog::Kind kind)
{
    QFileDialog dialog(parent, caption, dir, filter);
    if (kind == FileDialog::Open) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    }
    QTimer::singleShot(0, &dialog, [&dialog] { UiHelper::drawComboItemsAsTheSheetSays(&dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString FileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    if (hook())
        return hook()(Open, caption, dir, filter);
    return runDialog(parent, caption, dir, filter, Open);
}

QString FileDialog::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter)
{
    if (hook())
        return hook()(Save, caption, dir, filter);
    return runDialog(parent, caption, dir, filter, Save);
}

void FileDialog::setHook(Hook h)
{
    hook() = std::move(h);
}
