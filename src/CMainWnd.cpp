// The main window's construction, its shared state and the helpers every
// page uses.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "LoginStore.h"
#include "Public/TolvBase/TolvBase.h"
#include "UiHelper.h"
#include "item/OffLineConfListItem.h"
#include "item/RealTimeConfListItem.h"
#include "item/VoiceFastListItem.h"
#include "item/CommonWordListItem.h"
#include "item/CanHuiRenListItem.h"
#include "item/ReplaceWordListItem.h"
#include "item/UserManageListItem.h"
#include "item/ConferencePlanListItem.h"
#include "item/TxtTrainListItem.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWindow>

CMainWnd *CMainWnd::m_MainWnd = nullptr;
MainTabMenu CMainWnd::m_MainTabMenu = MainRealTimeConf;
bool CMainWnd::m_CurrentSave = false;
StreamPlayer *CMainWnd::m_StreamPlayer = nullptr;
TolvBase *CMainWnd::m_TolvBase = nullptr;
QString CMainWnd::m_ServiceUrl;
QList<RealTimeConfInfo *> CMainWnd::m_RealTimeConfListDatas;
QList<int> CMainWnd::m_RealTimeConfCheckeds;
QList<OffLineConfInfo *> CMainWnd::m_OffLineConfListDatas;
QList<int> CMainWnd::m_OffLineConfCheckeds;
QList<VoiceFastInfo *> CMainWnd::m_VoiceFastListDatas;
QList<int> CMainWnd::m_VoiceFastCheckeds;
QList<ReplaceWordInfo *> CMainWnd::m_ReplaceWordListDatas;
QList<int> CMainWnd::m_ReplaceWordCheckeds;
QList<CommonWordInfo *> CMainWnd::m_CommonWordListDatas;
QList<int> CMainWnd::m_CommonWordCheckeds;
int CMainWnd::m_VoiceFastTaskId = 0;
int CMainWnd::m_OffLineConfTaskId = 0;
int CMainWnd::m_RealTimeConfTaskId = 0;

CMainWnd::CMainWnd(QWidget *parent)
    : FramelessMainWindow(parent), ui(new CMainWndForm())
{
    // The form puts its first page into the page stack only once the page
    // is built; under the application's style sheet that move restyles the
    // page's whole tree again. The frame is built without the sheet, and the
    // sheet is applied once to it, before anything below measures or styles
    // a widget. The other pages come later (buildRemainingPages).
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    ui->setupFrame(this);
    keepApplicationFace(ui->tabRealTimeConf);
    qApp->setStyleSheet(sheet);
    UiHelper::connectSlotsByName(this, this);
    setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));

    m_CurrentPath = CommonUtils::getCurrentPath();
    m_CurDataPath = QStringLiteral("%1/%2/").arg(m_CurrentPath, QStringLiteral("data"));
    // Everything the program keeps lies below: its owner's alone.
    OwnerOnlyFile::makeFolder(m_CurDataPath);
    readStoredLogin();
    m_ServiceUrl = CommonUtils::getAppConfigSerUrl();

    m_MainWnd = this;
    m_CurrentSave = true;
    m_MainTabMenu = MainRealTimeConf;
    // One request object serves every window of the process.
    if (!m_TolvBase)
        m_TolvBase = new TolvBase;

    ui->lab_Title->hide();
    setWindowTitle(ui->lab_Title->text());
    setTitleBar(ui->titleMoveBar);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = int((screen->logicalDotsPerInch() + screen->logicalDotsPerInchX()) / 2);
    UiHelper::FormInCenter(this, float(dpi) / 96.0f);

    m_PageLoadTimer = new QTimer(this);
    m_PageLoadTimer->setInterval(200);
    connect(m_PageLoadTimer, &QTimer::timeout, this, [this] {
        showLoading(false, QString(), 0);
        m_PageLoadTimer->stop();
    });

    for (QWidget *button : {static_cast<QWidget *>(ui->btnMenu_More), static_cast<QWidget *>(ui->btnMenu_Close),
                            static_cast<QWidget *>(ui->btnMenu_Max), static_cast<QWidget *>(ui->btnMenu_Min)})
        button->setCursor(Qt::PointingHandCursor);

    initTray();
    initSpeech();
    initLoadingLayer();
    connect(&m_UploadVoice, &UploadVoiceThread::sign_sendMessage, this, &CMainWnd::slot_sendMessage);
    connect(&m_UploadVoice, &UploadVoiceThread::sign_sendProgress, this, &CMainWnd::slot_sendProgress);
    connect(&m_UploadVoice, &UploadVoiceThread::sign_sendCompelete, this, &CMainWnd::slot_sendCompelete);
    initWorkers();
    initRealTimeConfListPage();
    initView();
    initEditors();
    initLiveCanHuiRen();
    initLiveWords();
    initData();
    openFirstPage();
}

void CMainWnd::buildRemainingPages()
{
    if (m_PagesBuilt)
        return;
    m_PagesBuilt = true;
    ui->setupPages();
    for (QWidget *page : ui->laterPages()) {
        // Work pages take the application's face; the home page its stack's.
        if (ui->tabContainer->isAncestorOf(page))
            keepApplicationFace(page);
        UiHelper::connectSlotsByName(this, page);
    }
    initOffLineAndFastListPages();
    initWordPages();
    initTrainPage();
    initUserPage();
    initPlanPage();
    initCanHuiRenPage();
    initLaterPagesView();
    initSubtitleWindows();
    connectWavePlots({ui->widVoiceFastModifyWav, ui->widRealTimeConfStartWav, ui->widRealTimeConfModifyWav,
                      ui->widOffLineConfModifyWav});
    initLivePage();
    initClipPage();
    emit pagesBuilt();
}

void CMainWnd::showEvent(QShowEvent *event)
{
    FramelessMainWindow::showEvent(event);
    // The rest of the window is made once it is on screen: see eventFilter.
    if (windowHandle())
        windowHandle()->installEventFilter(this);
}

// Builds the pages not built yet and starts the web engine, each editor view
// loading its page ahead.
void CMainWnd::completeConstruction()
{
    buildRemainingPages();
    warmUpEditorPages();
}

CMainWnd::~CMainWnd()
{
    if (m_MainWnd == this)
        m_MainWnd = nullptr;
    releaseLivePage();
    // The lists' records belong to this window's cards; none outlive it.
    m_RealTimeConfPage.reset();
    m_OffLineConfPage.reset();
    m_VoiceFastPage.reset();
    m_ReplaceWordPage.reset();
    m_CommonWordPage.reset();
    // -- list page releases --
    m_UserPage.reset();
    m_ConferencePlanPage.reset();
    m_CanHuiRenPage.reset();
    m_TxtTrainPage.reset();
    stopWorkers();
    delete ui;
}

void CMainWnd::keepApplicationFace(QWidget *page)
{
    // The tab stack's own face does not reach its pages: a page takes the
    // application's face outright. A widget already styled by a sheet of its
    // own does not take a face passed down, so it is told to take its
    // parent's again; pop-ups, windows of their own, keep the application's
    // face as well.
    QFont face = QApplication::font();
    face.resolve(QFont::AllPropertiesResolved);
    page->setFont(face);
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->isWindow())
            w->setFont(face);
        else if (w->testAttribute(Qt::WA_StyleSheet) && !w->testAttribute(Qt::WA_SetFont))
            w->setFont(QFont());
    }
}

void CMainWnd::readStoredLogin()
{
    m_Setting = new QSettings(QStringLiteral("%1/%2").arg(m_CurrentPath, QStringLiteral("data/config.ini")),
                              QSettings::IniFormat, this);
    m_Setting->beginGroup(QStringLiteral("userlogin"));
    const QString storedName = m_Setting->value(QStringLiteral("username")).toString();
    if (!storedName.isEmpty())
        m_LoginUserName = QString::fromUtf8(QByteArray::fromBase64(storedName.toLatin1()));
    m_LoginUserId = m_Setting->value(QStringLiteral("userid")).toInt();
    m_LoginAsrEngineIp = m_Setting->value(QStringLiteral("asrengineip")).toString();
    m_Setting->endGroup();
    qWarning().noquote() << "m_LoginUserName:" << m_LoginUserName;
}

namespace {

template <class Record> void forget(QList<Record *> &records, QList<int> &ticked)
{
    qDeleteAll(records);
    records.clear();
    ticked.clear();
}

} // namespace

void CMainWnd::initData()
{
    forget(m_RealTimeConfListDatas, m_RealTimeConfCheckeds);
    forget(m_OffLineConfListDatas, m_OffLineConfCheckeds);
    forget(m_VoiceFastListDatas, m_VoiceFastCheckeds);
    forget(m_ReplaceWordListDatas, m_ReplaceWordCheckeds);
    forget(m_CommonWordListDatas, m_CommonWordCheckeds);
    m_VoiceFastTaskId = 0;
    m_OffLineConfTaskId = 0;
    ui->labSoftVersion->setText(tr("TOLV_VERSION") + QStringLiteral("V1.2.5"));
}

QByteArray CMainWnd::postToServer(const QString &endpoint, const FormFields &fields)
{
    m_TolvBase->initParam();
    for (const auto &field : fields)
        m_TolvBase->addQueryParam(field.first, field.second);
    return m_TolvBase->postData(m_ServiceUrl + endpoint);
}

QString CMainWnd::lastFolder(const QString &key) const
{
    const QString stored = m_Setting->value(key).toString();
    if (stored.isEmpty())
        return m_CurDataPath;
    if (stored.endsWith(QLatin1Char('/')))
        return stored;
    return stored.left(stored.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/');
}

void CMainWnd::rememberFolder(const QString &key, const QString &filePath)
{
    m_Setting->setValue(key, filePath.left(filePath.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/'));
    m_Setting->sync();
    // The same file holds the stored login: keep it owner-only.
    LoginStore::restrictToOwner();
}
