// Transcription task polling of the offline meetings and fast transcription
// pages.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::slot_OffLineConf_refresh(int)
{
}

void CMainWnd::slot_VoiceFast_refresh(int)
{
}

void CMainWnd::on_stateOffLineConfItem(OffLineConfListItem *, OffLineConfInfo *)
{
}

void CMainWnd::on_stateVoiceFastItem(VoiceFastListItem *, VoiceFastInfo *)
{
}

void CMainWnd::WaitOffLineConfTaskResult(int)
{
}

void CMainWnd::WaitVoiceFastTaskResult(int)
{
}
