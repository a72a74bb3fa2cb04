#include "UiHelper.h"

#include "frmMessageBox.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QPalette>
#include <QScreen>
#include <QTranslator>
#include <QWidget>

#include <exception>

namespace {

UiHelper::MessageBoxHook &messageBoxHook()
{
    static UiHelper::MessageBoxHook hook;
    return hook;
}

} // namespace

void UiHelper::SetStyle(const QString &styleName)
{
    QFile file(QStringLiteral(":/image/%1.css").arg(styleName));
    QString sheet;
    if (file.open(QFile::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    qApp->setStyleSheet(sheet);
    qApp->setPalette(QPalette(QColor(QStringLiteral("#F0F0F0"))));
}

void UiHelper::SetChinese()
{
    auto *translator = new QTranslator(qApp);
    translator->load(QStringLiteral(":/image/qt_zh_CN.qm"));
    qApp->installTranslator(translator);
}

void UiHelper::FormInCenter(QWidget *frm, float scale)
{
    Q_UNUSED(scale)
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize avail = screen->availableGeometry().size();
    const int aw = avail.width();
    const int ah = avail.height();
    int w = frm->width();
    int h = frm->height();
    if (w >= aw || h >= ah) {
        const QSize min = frm->minimumSize();
        if (min.width() < aw && min.height() < ah) {
            w = min.width();
            h = min.height();
        } else {
            w = aw;
            h = ah;
        }
    }
    if (w >= aw)
        w = aw;
    if (h >= ah)
        h = ah;
    frm->resize(w, h);
    frm->move((aw - w) / 2, (ah - h) / 2);
}

void UiHelper::ShowMessageBoxInfo(QString info)
{
    showBox(info, BoxInfo);
}

void UiHelper::ShowMessageBoxWarn(QString info)
{
    showBox(info, BoxWarn);
}

void UiHelper::ShowMessageBoxError(QString info)
{
    showBox(info, BoxError);
}

int UiHelper::ShowMessageBoxQuesion(QString info)
{
    // A box that cannot be built or run counts as a refusal.
    try {
        return showBox(info, BoxQuestion);
    } catch (const std::exception &e) {
        qDebug() << "ShowMessageBoxQuesion:" << e.what();
        return 0;
    }
}

void UiHelper::setMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook() = std::move(hook);
}

int UiHelper::showBox(const QString &info, int type)
{
    if (messageBoxHook())
        return messageBoxHook()(type, info);
    auto *box = new frmMessageBox(nullptr);
    box->SetMessage(info, type, false);
    box->setWindowModality(Qt::ApplicationModal);
    return box->exec();
}
