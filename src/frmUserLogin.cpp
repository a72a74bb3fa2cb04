/*
 * The login window, fixed in place. On submit it checks the account, password and captcha, and
 * names the failing field. It passes the credentials to a UserLoginThread and shows a loading
 * overlay until slot_callback_userlogin reports the result. On success it creates the main window
 * once and hides itself, since closeEvent only hides. m_LoginPending keeps one request in flight
 * at a time.
 */
#include "frmUserLogin.h"
#include "ui_frmUserLogin.h"

#include "CMainWnd.h"
#include "Loading.h"
#include "LoginStore.h"
#include "UiHelper.h"
#include "UserLoginThread.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace {

// Size of the loading overlay, centred in the window by showLoading.
const int kLayerWidth = 280;
const int kLayerHeight = 80;

bool isBlank(const QString &text)
{
    // Text made only of whitespace counts as blank.
    return text.trimmed().isEmpty();
}

// The bounds are inclusive: with 5..32, a length of 4 or 33 fails.
bool lengthOutside(const QString &text, int min, int max)
{
    return text.size() < min || text.size() > max;
}

} // namespace

frmUserLogin::frmUserLogin(QWidget *parent)
    : FramelessMainWindow(parent)
    , ui(new Ui::frmUserLogin)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));
    UiHelper::FormInCenter(this, 1.0f);

    setTitleBar(ui->horSpacerBar);
    setWindowTitle(QCoreApplication::translate("frmRecordTransWnd", "TOLV_MEMBERLOGIN"));

    buildLoadingLayer();

    // The login window can be neither dragged nor resized.
    setMoveEnable(false);
    setResizeEnable(false);

    ui->btnSubmit->setCursor(Qt::PointingHandCursor);
    ui->btnSubmit->setShortcut(Qt::Key_Return);
    ui->btnCancel->setCursor(Qt::PointingHandCursor);
    // Input methods are off for the user name and captcha, so only direct key input reaches them.
    ui->editUserName->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->editCaptcha->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_UserLoginThread = new UserLoginThread();
    connect(m_UserLoginThread, &UserLoginThread::signal_callback_userlogin, this,
            &frmUserLogin::slot_callback_userlogin);
}

frmUserLogin::~frmUserLogin()
{
    // The QPointer is null if the main window is already gone, and deleting null does nothing.
    delete m_MainWnd.data();
    // Never wait here for a run in flight: it may itself be waiting for this
    // thread (the secret store does its work on the GUI thread), and each
    // would wait for the other for good. A run still going deletes its thread
    // once it ends; its result goes nowhere.
    disconnect(m_UserLoginThread, nullptr, this, nullptr);
    connect(m_UserLoginThread, &QThread::finished, m_UserLoginThread, &QObject::deleteLater);
    // A run still in progress is deleted by the finished connection instead.
    if (!m_UserLoginThread->isRunning())
        delete m_UserLoginThread;
    delete ui;
}

void frmUserLogin::buildLoadingLayer()
{
    m_LoadMsg = new QLabel(this);
    m_LoadMsg->setFixedSize(kLayerWidth, 35);
    m_LoadMsg->setStyleSheet(QStringLiteral("color:#ffffff; font-size:14px; background-color: transparent;"));

    m_loadMovie = new Loading(this);
    m_loadMovie->setDotCount(10);
    m_loadMovie->setMaxDiameter(10);
    m_loadMovie->setMinDiameter(2);
    m_loadMovie->setFixedSize(50, 50);
    m_loadMovie->setDotColor(QColor(255, 255, 255, 255));

    m_LoadingLayout = new QHBoxLayout();
    m_LoadingLayout->addWidget(m_loadMovie);
    m_LoadingLayout->addWidget(m_LoadMsg);

    m_pLoadingLayer = new QWidget(this);
    m_pLoadingLayer->setObjectName(QStringLiteral("loadingLayer"));
    m_pLoadingLayer->setLayout(m_LoadingLayout);
    m_pLoadingLayer->hide();
}

void frmUserLogin::showLoading(bool show, QString msg)
{
    if (!show) {
        m_loadMovie->stopLoading();
        m_pLoadingLayer->setStyleSheet(QStringLiteral("background-color: transparent;"));
        m_pLoadingLayer->hide();
        return;
    }
    // An empty message shows the default loading text.
    m_LoadMsg->setText(msg.isEmpty() ? QStringLiteral("正在加载") : msg);
    m_loadMovie->startLoading();
    // Centred with integer division: a 400x300 window places the 280x80 layer at (60, 110).
    m_pLoadingLayer->setGeometry((width() - kLayerWidth) / 2, (height() - kLayerHeight) / 2,
                                 kLayerWidth, kLayerHeight);
    m_pLoadingLayer->setStyleSheet(QStringLiteral("border-radius:6px;background-color: rgba(0, 0, 0, 200);"));
    m_pLoadingLayer->show();
    m_pLoadingLayer->raise();
}

QString frmUserLogin::checkInput(QLineEdit **field) const
{
    const QString userName = ui->editUserName->text();
    const QString password = ui->editPassword->text();
    const QString typedCode = ui->editCaptcha->text();

    *field = ui->editUserName;
    // field is set before each group of checks, so it names the field whose check failed.
    if (isBlank(userName))
        return tr("LOGIN_USERNAME_ISNULL");
    if (lengthOutside(userName, 5, 32))
        return tr("LOGIN_USERNAME_FEAILED");
    *field = ui->editPassword;
    if (isBlank(password))
        return tr("LOGIN_PASSWORD_ISNULL");
    if (lengthOutside(password, 6, 32))
        return tr("LOGIN_PASSWORD_FEAILED");
    *field = ui->editCaptcha;
    if (isBlank(typedCode))
        return tr("LOGIN_CAPTCHA_ISNULL");
    // The captcha is compared case-insensitively by lowercasing both sides.
    if (typedCode.toLower() != ui->labCaptcha->getCaptcha().toLower())
        return tr("LOGIN_CAPTCHA_FEAILED");
    return QString();
}

void frmUserLogin::rejectInput(const QString &text, QLineEdit *field)
{
    ui->labMessage->setText(text);
    UiHelper::ShowMessageBoxWarn(text);
    field->setFocus();
}

void frmUserLogin::on_btnSubmit_clicked()
{
    QLineEdit *field = nullptr;
    const QString failure = checkInput(&field);
    if (!failure.isEmpty()) {
        rejectInput(failure, field);
        return;
    }
    if (!ui->labMessage->text().isEmpty())
        ui->labMessage->clear();
    showLoading(true, tr("LOGIN_CHECK_LOINING"));
    // A second submit while a request is pending only refreshes the overlay and sends nothing.
    if (m_LoginPending)
        return;
    m_LoginPending = true;
    m_UserLoginThread->setUserName(ui->editUserName->text());
    m_UserLoginThread->setPassWord(ui->editPassword->text());
    m_UserLoginThread->start(QThread::InheritPriority);
}

void frmUserLogin::slot_callback_userlogin(int ret, QString msg)
{
    m_LoginPending = false;
    showLoading(false, QString());
    // Only ret 1 is success; any other value shows msg under the form and leaves the window open.
    if (ret != 1) {
        ui->labMessage->setText(msg);
        return;
    }
    // An existing main window is reused rather than created again.
    if (!m_MainWnd)
        m_MainWnd = new CMainWnd(nullptr);
    m_MainWnd->show();
    close();
}

void frmUserLogin::slot_handleMessage(QString msg)
{
    // Only the message "raise_window_noop" is acted on.
    if (msg != QLatin1String("raise_window_noop"))
        return;
    qDebug().noquote() << QStringLiteral("frmUserLogin msg:  %1  %2  %3")
                              .arg(msg, QVariant(isHidden()).toString(), QVariant(isVisible()).toString());
    // The handoff happens only when a stored name, a stored password and a main window all exist.
    // Then this window closes and the main window is shown or activated.
    if (LoginStore::storedUserName().isEmpty() || LoginStore::storedUserPass().isEmpty() || !m_MainWnd)
        return;
    close();
    if (m_MainWnd->isHidden())
        m_MainWnd->show();
    else
        m_MainWnd->activateWindow();
}

void frmUserLogin::closeEvent(QCloseEvent *event)
{
    // Close only hides the window and accepts the event, so the Cancel and title-bar close buttons
    // leave the object alive.
    hide();
    event->accept();
}

void frmUserLogin::on_btnCancel_clicked()
{
    close();
}

void frmUserLogin::on_btnMenu_Close_clicked()
{
    close();
}

void frmUserLogin::on_btnMenu_Min_clicked()
{
    showMinimized();
}
