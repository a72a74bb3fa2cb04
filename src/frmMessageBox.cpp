/*
 * A frameless message dialog that deletes itself when closed. SetMessage takes the icon, title and
 * Cancel visibility from a table indexed by type. OK either accepts or, in copy mode, copies the
 * text and turns the box into a copied notice. Mouse press, move and release drag the dialog by
 * its body. The constructor centres it using a scale from the primary screen's DPI.
 */
#include "frmMessageBox.h"
#include "ui_frmMessageBox.h"

#include "UiHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

struct BoxKind
{
    const char *icon;
    const char *title;
    bool cancelShown;
};

// Icon, title and Cancel button per box type; other types keep the form's own.
const BoxKind *boxKind(int type)
{
    static const BoxKind kinds[] = {
        {"border-image: url(:/image/info.png);", QT_TRANSLATE_NOOP("frmMessageBox", "提示"), false},
        {"border-image: url(:/image/question.png);", QT_TRANSLATE_NOOP("frmMessageBox", "询问"), true},
        {"border-image: url(:/image/warn.png);", QT_TRANSLATE_NOOP("frmMessageBox", "警告"), false},
        {"border-image: url(:/image/error.png);", QT_TRANSLATE_NOOP("frmMessageBox", "错误"), false},
        {"border-image: url(:/image/success.png);", QT_TRANSLATE_NOOP("frmMessageBox", "提示"), false},
    };
    // Types outside 0..4 give nullptr, and SetMessage then leaves the icon, title and Cancel
    // button as they were.
    if (type < 0 || type >= int(sizeof(kinds) / sizeof(kinds[0])))
        return nullptr;
    return &kinds[type];
}

float screenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0f;
    // Averages the two logical DPI readings against 96: 96 dpi gives 1.0 and 144 dpi gives 1.5.
    const int dpi = int((screen->logicalDotsPerInch() + screen->logicalDotsPerInchX()) / 2);
    return float(dpi) / 96;
}

} // namespace

frmMessageBox::frmMessageBox(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::frmMessageBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    // The dialog is deleted once closed, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Messages carry server text: markup in it (a picture of a local file)
    // is shown as the characters it is, never rendered.
    ui->labInfo->setTextFormat(Qt::PlainText);

    // Closing a dialog rejects it, so both give the result 0.
    connect(ui->btnMenu_Close, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::close);

    m_WinScale = screenScale();
    UiHelper::FormInCenter(this, m_WinScale);
}

frmMessageBox::~frmMessageBox()
{
    delete ui;
}

void frmMessageBox::SetMessage(const QString &msg, int type, bool copy)
{
    m_Copy = copy;
    if (const BoxKind *kind = boxKind(type)) {
        ui->labIcoMain->setStyleSheet(QString::fromLatin1(kind->icon));
        ui->lab_Title->setText(tr(kind->title));
        ui->btnCancel->setVisible(kind->cancelShown);
    }
    ui->btnOk->setText(copy ? tr("复制(&C)") : tr("确定(&O)"));
    ui->labInfo->setText(msg);
}

void frmMessageBox::on_btnOk_clicked()
{
    if (!m_Copy) {
        accept();
        return;
    }
    const QString text = ui->labInfo->text();
    // With nothing to copy, the box stays open and unchanged.
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    // The box is reused with copy off, so the next OK accepts.
    SetMessage(tr("复制成功"), UiHelper::BoxCopied, false);
}

void frmMessageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        mousePressed = true;
        // The cursor's offset from the window's corner is stored so that the drag keeps the point
        // that was grabbed.
        mousePoint = event->globalPos() - pos();
    }
    QDialog::mousePressEvent(event);
}

void frmMessageBox::mouseReleaseEvent(QMouseEvent *event)
{
    mousePressed = false;
    QDialog::mouseReleaseEvent(event);
}

void frmMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    if (mousePressed && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - mousePoint);
    QDialog::mouseMoveEvent(event);
}
