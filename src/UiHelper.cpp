#include "UiHelper.h"

#include "frmMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QMetaMethod>
#include <QPalette>
#include <QScreen>
#include <QStyledItemDelegate>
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

void UiHelper::drawComboItemsAsTheSheetSays(QWidget *root)
{
    for (QComboBox *combo : root->findChildren<QComboBox *>()) {
        if (combo->metaObject() == &QComboBox::staticMetaObject)
            combo->setItemDelegate(new QStyledItemDelegate(combo));
    }
}

void UiHelper::SetStyle(const QString &styleName)
{
    SetFaces();
    QFile file(QStringLiteral(":/image/%1.css").arg(styleName));
    QString sheet;
    if (file.open(QFile::ReadOnly))
        sheet = QString::fromLatin1(file.readAll());
    qApp->setStyleSheet(sheet);
    qApp->setPalette(QPalette(QColor(QStringLiteral("#F0F0F0"))));
}

void UiHelper::SetFaces()
{
    // The forms and widgets name the faces of a Chinese Windows desktop.
    // Here each is drawn with an installed CJK sans-serif face instead of
    // whatever the font matching falls back to (a serif face for "Times").
    const QStringList installed{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("DejaVu Sans")};
    for (const QString &named : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("宋体"),
                                 QStringLiteral("楷体"), QStringLiteral("Times")})
        QFont::insertSubstitutions(named, installed);
}

namespace {

// The signal of sender that a slot named for it stands for: the signal of
// that signature, or else the first of that name whose arguments the slot
// takes (as "currentIndexChanged(int)" for a slot with no argument).
int signalFor(const QObject *sender, const QByteArray &signature)
{
    const QMetaObject *mo = sender->metaObject();
    const int exact = mo->indexOfSignal(signature.constData());
    if (exact >= 0)
        return exact;
    const QByteArray name = signature.left(signature.indexOf('('));
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() == QMetaMethod::Signal && m.name() == name
            && QMetaObject::checkConnectArgs(m.methodSignature().constData(), signature.constData()))
            return i;
    }
    return -1;
}

} // namespace

void UiHelper::connectSlotsByName(QObject *receiver, QObject *root)
{
    const QList<QObject *> objects = root->findChildren<QObject *>();
    const QMetaObject *mo = receiver->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod slot = mo->method(i);
        const QByteArray signature = slot.methodSignature();
        if (!signature.startsWith("on_") || (slot.attributes() & QMetaMethod::Cloned))
            continue;
        for (QObject *object : objects) {
            const QByteArray name = object->objectName().toLatin1();
            if (name.isEmpty() || signature.size() <= 4 + name.size() || signature.mid(3, name.size()) != name
                || signature.at(3 + name.size()) != '_')
                continue;
            const int signal = signalFor(object, signature.mid(4 + name.size()));
            if (signal >= 0 && QMetaObject::connect(object, signal, receiver, i))
                break;
        }
    }
}

void UiHelper::SetChinese()
{
    // Qt's own texts (the file dialogs, standard buttons) come from Qt's
    // Chinese table; the program's table is installed last, so it is asked
    // first and its wording wins where both have a text.
    auto *qtTranslator = new QTranslator(qApp);
    if (qtTranslator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        qApp->installTranslator(qtTranslator);
    else
        qWarning() << "Qt's Chinese translations (qtbase_zh_CN.qm) are not installed; Qt's dialogs stay in English";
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
