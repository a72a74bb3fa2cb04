// The real-time meeting form: creating and modifying a meeting record.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initSpeechModel()
{
}

void CMainWnd::initCanHuiRenComboBox()
{
}

void CMainWnd::on_modifyRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *)
{
}

void CMainWnd::on_btnRealTimeConfCreate_clicked()
{
}

void CMainWnd::on_btnCreateRealTimeConfSave_clicked()
{
}

void CMainWnd::on_btnCreateRealTimeConfCancel_clicked()
{
}
