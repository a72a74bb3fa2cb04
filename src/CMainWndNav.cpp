// Work pages: which one is current, the leave gate that keeps the user on a
// page holding open work, and the reset every page gets when it is entered.
#include "CMainWnd.h"

#include "ListPage.h"
#include "UiHelper.h"
#include "CMainWndForm.h"

#include <QTimer>

namespace {

// The work-tab buttons in page order.
QList<QPushButton *> tabButtons(CMainWndForm *ui)
{
    return {ui->btnTabRealTimeConf, ui->btnTabOffLineConf, ui->btnTabVoiceFast, ui->btnTabVoiceClip,
            ui->btnTabReplaceWord,  ui->btnTabCommonWord,  ui->btnTabTxtTrain,  ui->btnTabConfPlan,
            ui->btnTabUserManage,   ui->btnTabSystemSet};
}

} // namespace

int CMainWnd::currentTab() const
{
    return m_MainTabMenu;
}

void CMainWnd::openFirstPage()
{
    // The window opens on the real-time meetings list: the page shown, the
    // tab value and the tab buttons agree from the start. The list is asked
    // for once the window runs, so that a slow server does not hold its
    // construction.
    m_MainTabMenu = MainRealTimeConf;
    ui->stackedWidget->setCurrentIndex(0);
    ui->tabContainer->setCurrentIndex(MainRealTimeConf);
    // The list itself, not the live page the form starts on: a web view
    // that shows starts the web engine, which waits until the window is on
    // screen.
    ui->stackedRealTimeConf->setCurrentIndex(0);
    enableTabButtonsExcept(MainRealTimeConf);
    QTimer::singleShot(0, this, [this] {
        if (m_MainTabMenu == MainRealTimeConf && m_CurrentSave)
            tabContainer_currentChanged(MainRealTimeConf);
    });
}

QString CMainWnd::getCurrentRemind(int tabIndex)
{
    switch (tabIndex) {
    case MainVoiceFast:
        return QStringLiteral("正在转写中，请先结束转写");
    case MainVoiceClip:
        return QStringLiteral("正在编辑音频文件，请先关闭");
    case MainOffLineConf:
        return QStringLiteral("请先退出离线会议");
    default:
        return QStringLiteral("请先退出实时会议");
    }
}

ListPageBase *CMainWnd::listPage(int index) const
{
    switch (index) {
    case MainRealTimeConf:
        return m_RealTimeConfPage.get();
    case MainOffLineConf:
        return m_OffLineConfPage.get();
    case MainVoiceFast:
        return m_VoiceFastPage.get();
    case MainReplaceWord:
        return m_ReplaceWordPage.get();
    case MainCommonWord:
        return m_CommonWordPage.get();
    case MainConfPlan:
        return m_ConferencePlanPage.get();
    case MainUserManage:
        return m_UserPage.get();
    case MainCanHuiRen:
        return m_CanHuiRenPage.get();
    case MainTxtTrain:
        return m_TxtTrainPage.get();
    default:
        return nullptr;
    }
}

void CMainWnd::enableTabButtonsExcept(int index)
{
    const QList<QPushButton *> buttons = tabButtons(ui);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(i != index);
}

void CMainWnd::tabContainer_currentChanged(int index)
{
    // Only the meetings list is built with the window.
    if (index != MainRealTimeConf)
        buildRemainingPages();
    if (index == MainVoiceClip) {
        enableTabButtonsExcept(MainVoiceClip);
        ui->btnVoiceClipImportVoice->setEnabled(true);
        // A file still open on the page keeps what works on it: it can
        // always be played, exported and closed.
        const bool fileOpen = !m_VoiceClipFilePath.isEmpty();
        for (QWidget *w : {static_cast<QWidget *>(ui->btnVoiceClipCloseVoice),
                           static_cast<QWidget *>(ui->btnVoiceClipExportVoice),
                           static_cast<QWidget *>(ui->btnVoiceClipExportVoiceFast),
                           static_cast<QWidget *>(ui->btnVoiceClipPlay),
                           static_cast<QWidget *>(ui->editVoiceClipStartTime),
                           static_cast<QWidget *>(ui->editVoiceClipEndTime)})
            w->setEnabled(fileOpen);
        m_MainTabMenu = MainVoiceClip;
        return;
    }
    ListPageBase *page = listPage(index);
    if (!page) {
        index = MainRealTimeConf;
        page = listPage(index);
    }

    // The task poll is suspended here, and its overlay must not cover this page.
    if (index == MainRealTimeConf && m_TaskStateScannTimer && m_TaskStateScannTimer->isActive()) {
        m_TaskStateScannTimer->stop();
        showLoading(false, QString(), 0);
    }
    if (index == MainOffLineConf)
        m_OffLineConfTaskId = 0;
    if (index == MainVoiceFast)
        m_VoiceFastTaskId = 0;

    page->resetForEntry();
    if (!page->options().listPageAfterLoad)
        page->showListPage();
    if ((index == MainOffLineConf || index == MainVoiceFast) && m_mediaPlayer
        && m_mediaPlayer->state() == QMediaPlayer::PlayingState)
        m_mediaPlayer->stop();
    page->load();
    if (page->options().listPageAfterLoad)
        page->showListPage();
    enableTabButtonsExcept(index);
    // The task poll belongs to the offline and fast pages: it runs while one
    // of them is on display.
    if ((index == MainOffLineConf || index == MainVoiceFast) && m_TaskStateScannTimer
        && !m_TaskStateScannTimer->isActive()) {
        showLoading(true, QStringLiteral("正在转写请稍候..."), 0);
        m_TaskStateScannTimer->start();
    }
    m_MainTabMenu = MainTabMenu(index);
}

bool CMainWnd::leaveGatePasses(int target)
{
    if (m_MainTabMenu == target || m_CurrentSave)
        return true;
    UiHelper::ShowMessageBoxWarn(getCurrentRemind(m_MainTabMenu));
    return false;
}

void CMainWnd::enterPage(int index, bool fromHomePage)
{
    buildRemainingPages();
    if (!leaveGatePasses(index))
        return;
    tabContainer_currentChanged(index);
    if (fromHomePage)
        ui->stackedWidget->setCurrentIndex(0);
    ui->tabContainer->setCurrentIndex(index);
}

void CMainWnd::on_btnTabRealTimeConf_clicked()
{
    enterPage(MainRealTimeConf, false);
}

void CMainWnd::on_btnRealTimeConf_clicked()
{
    enterPage(MainRealTimeConf, true);
}

void CMainWnd::on_btnTabOffLineConf_clicked()
{
    enterPage(MainOffLineConf, false);
}

void CMainWnd::on_btnOffLineConf_clicked()
{
    enterPage(MainOffLineConf, true);
}

void CMainWnd::on_btnTabVoiceFast_clicked()
{
    enterPage(MainVoiceFast, false);
}

void CMainWnd::on_btnVoiceFast_clicked()
{
    enterPage(MainVoiceFast, true);
}

void CMainWnd::on_btnTabVoiceClip_clicked()
{
    enterPage(MainVoiceClip, false);
}

void CMainWnd::on_btnTabReplaceWord_clicked()
{
    enterPage(MainReplaceWord, true);
}

void CMainWnd::on_btnTabCommonWord_clicked()
{
    enterPage(MainCommonWord, true);
}

void CMainWnd::on_btnGoBackHome_clicked()
{
    buildRemainingPages();
    // The home page is no work page: only an open gate lets the user there.
    if (!leaveGatePasses(-1))
        return;
    ui->stackedWidget->setCurrentIndex(1);
    if (m_mediaPlayer && m_mediaPlayer->state() == QMediaPlayer::PlayingState)
        m_mediaPlayer->pause();
}
