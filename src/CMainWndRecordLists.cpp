// The lists of the three record pages (real-time meetings, offline meetings,
// fast transcription). The list mechanism is shared; each page gives its
// widgets, endpoint and card connections, and its slots hand over to it.
#include "CMainWnd.h"

#include "ListPage.h"
#include "item/OffLineConfListItem.h"
#include "item/RealTimeConfListItem.h"
#include "item/VoiceFastListItem.h"
#include "CMainWndForm.h"

// Builds the real-time meetings list on the "realtimeconf" endpoint. Unlike the other two pages,
// it sets both overlay options and gives no card size, so it keeps the ListPageOptions default. It
// must run before any real-time slot below, since those use m_RealTimeConfPage without a check.
void CMainWnd::initRealTimeConfListPage()
{
    ListPageOptions realTime;
    realTime.endpoint = QStringLiteral("realtimeconf");
    realTime.hideOverlayOnEmptyLoad = true;
    realTime.hideOverlayBeforeRefusal = true;
    // The page is given its widgets, the record and tick lists, Task_Id as the key that tick()
    // uses, fromJson to build records, and a hook that runs for each card it creates.
    m_RealTimeConfPage.reset(new ListPage<RealTimeConfInfo, RealTimeConfListItem>(
        this,
        {ui->editRealTimeConfKeyword, ui->listWidgetRealTimeConf, ui->chkRealTimeConfCheckAll,
         ui->labRealTimeConfPage, ui->btnRealTimeConfPagePrev, ui->btnRealTimeConfPageNext,
         ui->stackedRealTimeConf},
        realTime, m_RealTimeConfListDatas, m_RealTimeConfCheckeds, &RealTimeConfInfo::Task_Id,
        &RealTimeConfInfo::fromJson, [this](RealTimeConfListItem *card) {
            // Only real-time cards connect edit and start; these cards have no state signal.
            connect(card, &RealTimeConfListItem::deleteItem, this, &CMainWnd::on_deleteRealTimeConfItem);
            connect(card, &RealTimeConfListItem::modifyItem, this, &CMainWnd::on_modifyRealTimeConfItem);
            connect(card, &RealTimeConfListItem::editItem, this, &CMainWnd::on_editRealTimeConfItem);
            connect(card, &RealTimeConfListItem::startItem, this, &CMainWnd::on_startRealTimeConfItem);
            connect(card, &RealTimeConfListItem::checkBoxItem, this, &CMainWnd::on_checkBoxRealTimeConfItem);
        }));
}

// Both pages must exist before any transcription poll, because on_stateOffLineConfItem and
// on_stateVoiceFastItem call contains() on them.
void CMainWnd::initOffLineAndFastListPages()
{
    ListPageOptions offLine;
    offLine.endpoint = QStringLiteral("offlineconf");
    offLine.cardSize = QSize(280, 245);
    // The "offlineconf" endpoint and stackedOffLineConf are the same pair that pollPageOf uses
    // when polling this page's tasks.
    m_OffLineConfPage.reset(new ListPage<OffLineConfInfo, OffLineConfListItem>(
        this,
        {ui->editOffLineConfKeyword, ui->listWidgetOffLineConf, ui->chkOffLineConfCheckAll, ui->labOffLineConfPage,
         ui->btnOffLineConfPagePrev, ui->btnOffLineConfPageNext, ui->stackedOffLineConf},
        offLine, m_OffLineConfListDatas, m_OffLineConfCheckeds, &OffLineConfInfo::Task_Id,
        &OffLineConfInfo::fromJson, [this](OffLineConfListItem *card) {
            connect(card, &OffLineConfListItem::deleteItem, this, &CMainWnd::on_deleteOffLineConfItem);
            // A state request from a card leads to on_stateOffLineConfItem, which queries the task
            // and, if it succeeds, starts a poll.
            connect(card, &OffLineConfListItem::stateItem, this, &CMainWnd::on_stateOffLineConfItem);
            connect(card, &OffLineConfListItem::modifyItem, this, &CMainWnd::on_modifyOffLineConfItem);
            connect(card, &OffLineConfListItem::checkBoxItem, this, &CMainWnd::on_checkBoxOffLineConfItem);
        }));

    // Copied after the offline page is set up, so the fast page also gets the 280 by 245 card size
    // and every other offline option. Only the endpoint differs, so any option added to offLine
    // above applies to both pages.
    ListPageOptions fast = offLine;
    fast.endpoint = QStringLiteral("voicefast");
    m_VoiceFastPage.reset(new ListPage<VoiceFastInfo, VoiceFastListItem>(
        this,
        {ui->editVoiceFastKeyword, ui->listWidgetVoiceFast, ui->chkVoiceFastCheckAll, ui->labVoiceFastPage,
         ui->btnVoiceFastPagePrev, ui->btnVoiceFastPageNext, ui->stackedVoiceFast},
        fast, m_VoiceFastListDatas, m_VoiceFastCheckeds, &VoiceFastInfo::Task_Id, &VoiceFastInfo::fromJson,
        [this](VoiceFastListItem *card) {
            connect(card, &VoiceFastListItem::deleteItem, this, &CMainWnd::on_deleteVoiceFastItem);
            connect(card, &VoiceFastListItem::stateItem, this, &CMainWnd::on_stateVoiceFastItem);
            connect(card, &VoiceFastListItem::modifyItem, this, &CMainWnd::on_modifyVoiceFastItem);
            connect(card, &VoiceFastListItem::checkBoxItem, this, &CMainWnd::on_checkBoxVoiceFastItem);
        }));
}

// Real-time meetings.

void CMainWnd::GetRealTimeConfPageList()
{
    m_RealTimeConfPage->load();
}

void CMainWnd::on_btnRealTimeConfSearch_clicked()
{
    m_RealTimeConfPage->search();
}

void CMainWnd::on_btnRealTimeConfPagePrev_clicked()
{
    m_RealTimeConfPage->previousPage();
}

void CMainWnd::on_btnRealTimeConfPageNext_clicked()
{
    m_RealTimeConfPage->nextPage();
}

void CMainWnd::on_btnRealTimeConfPageRefresh_clicked()
{
    m_RealTimeConfPage->refresh();
}

void CMainWnd::on_btnRealTimeConfAllDelete_clicked()
{
    m_RealTimeConfPage->deleteTicked();
}

// The check-all box's stateChanged value is passed on unchanged.
void CMainWnd::on_chkRealTimeConfCheckAll_stateChanged(int state)
{
    m_RealTimeConfPage->checkAll(state);
}

void CMainWnd::on_deleteRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *info)
{
    m_RealTimeConfPage->deleteOne(info);
}

// The key passed here is Task_Id, the same member the page was given as its id.
void CMainWnd::on_checkBoxRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *info, int state)
{
    m_RealTimeConfPage->tick(info->Task_Id, state);
}

void CMainWnd::slot_RealTimeConf_refresh()
{
    // Hides the overlay, returns the stack to its first page, then reloads, in the same order
    // endTaskPoll uses for the offline and fast pages.
    showLoading(false, QString(), 0);
    ui->stackedRealTimeConf->setCurrentIndex(0);
    GetRealTimeConfPageList();
}

// Offline meetings.

void CMainWnd::GetOffLineConfPageList()
{
    // pollPageOf calls this through a member pointer when a poll ends or the server refuses a
    // state query, so it must keep a void() signature.
    m_OffLineConfPage->load();
}

void CMainWnd::on_btnOffLineConfSearch_clicked()
{
    m_OffLineConfPage->search();
}

void CMainWnd::on_btnOffLineConfPagePrev_clicked()
{
    m_OffLineConfPage->previousPage();
}

void CMainWnd::on_btnOffLineConfPageNext_clicked()
{
    m_OffLineConfPage->nextPage();
}

void CMainWnd::on_btnOffLineConfPageRefresh_clicked()
{
    m_OffLineConfPage->refresh();
}

void CMainWnd::on_btnOffLineConfAllDelete_clicked()
{
    m_OffLineConfPage->deleteTicked();
}

void CMainWnd::on_chkOffLineConfCheckAll_stateChanged(int state)
{
    m_OffLineConfPage->checkAll(state);
}

void CMainWnd::on_deleteOffLineConfItem(OffLineConfListItem *, OffLineConfInfo *info)
{
    m_OffLineConfPage->deleteOne(info);
}

void CMainWnd::on_checkBoxOffLineConfItem(OffLineConfListItem *, OffLineConfInfo *info, int state)
{
    m_OffLineConfPage->tick(info->Task_Id, state);
}

// Fast transcription.

void CMainWnd::GetVoiceFastPageList()
{
    // Called the same way through pollPageOf for polls of fast transcription tasks.
    m_VoiceFastPage->load();
}

void CMainWnd::on_btnVoiceFastSearch_clicked()
{
    m_VoiceFastPage->search();
}

void CMainWnd::on_btnVoiceFastPagePrev_clicked()
{
    m_VoiceFastPage->previousPage();
}

void CMainWnd::on_btnVoiceFastPageNext_clicked()
{
    m_VoiceFastPage->nextPage();
}

void CMainWnd::on_btnVoiceFastPageRefresh_clicked()
{
    m_VoiceFastPage->refresh();
}

void CMainWnd::on_btnVoiceFastAllDelete_clicked()
{
    m_VoiceFastPage->deleteTicked();
}

void CMainWnd::on_chkVoiceFastCheckAll_stateChanged(int state)
{
    m_VoiceFastPage->checkAll(state);
}

void CMainWnd::on_deleteVoiceFastItem(VoiceFastListItem *, VoiceFastInfo *info)
{
    m_VoiceFastPage->deleteOne(info);
}

void CMainWnd::on_checkBoxVoiceFastItem(VoiceFastListItem *, VoiceFastInfo *info, int state)
{
    // Ticks by Task_Id, as the other two pages do.
    m_VoiceFastPage->tick(info->Task_Id, state);
}
