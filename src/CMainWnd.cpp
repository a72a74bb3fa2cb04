#include "CMainWnd.h"

#include "CommonUtils.h"
#include "LoginStore.h"
#include "Public/TolvBase/TolvBase.h"
#include "UiHelper.h"
#include "ui_CMainWnd.h"

#include <QSettings>
#include <QTimer>

UploadVoiceThread CMainWnd::m_UploadVoice;
bool CMainWnd::m_Closing = false;
CMainWnd *CMainWnd::m_Instance = nullptr;

CMainWnd::CMainWnd(QWidget *parent)
    : FramelessMainWindow(parent), ui(new Ui::CMainWnd)
{
    ui->setupUi(this);
    m_Instance = this;

    // The identity comes from the login stored just before this window is made.
    QSettings settings(LoginStore::configPath(), QSettings::IniFormat);
    m_LoginUserName = LoginStore::storedUserName();
    m_LoginUserId = settings.value(QStringLiteral("userlogin/userid")).toInt();
    m_LoginAsrEngineIp = settings.value(QStringLiteral("userlogin/asrengineip")).toString();
    m_ServiceUrl = CommonUtils::getAppConfigSerUrl();
    CommonUtils::isDirExist(CommonUtils::getCurrentPath() + QStringLiteral("/data"));
    m_TolvBase = new TolvBase;
    m_TolvBase->setParent(this);

    UiHelper::FormInCenter(this, 1.0f);
    setTitleBar(ui->titleMoveBar);
    initSpeech();
}

CMainWnd::~CMainWnd()
{
    m_Closing = true;
    if (m_Instance == this)
        m_Instance = nullptr;
    delete ui;
}

bool CMainWnd::eventFilter(QObject *watched, QEvent *event)
{
    // The window moves itself; the frameless base's own handling stays off.
    return QObject::eventFilter(watched, event);
}

void CMainWnd::slot_handleMessage(const QString &msg)
{
    if (msg != QLatin1String("raise_window_noop"))
        return;
    if (isHidden())
        show();
    else
        activateWindow();
}

void CMainWnd::slot_more_safeexit()
{
    if (!LoginStore::clearCredentials()) {
        UiHelper::ShowMessageBoxError(tr("UNABLE_TO_EXIT"));
        return;
    }
    QTimer::singleShot(200, this, &QWidget::close);
}
