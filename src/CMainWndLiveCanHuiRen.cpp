// The live meeting's participants: their cards beside the transcript and
// the voice check-in.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initLiveCanHuiRen()
{
}

void CMainWnd::on_btnTabRealTimeConfCanHuiRen_clicked()
{
}
