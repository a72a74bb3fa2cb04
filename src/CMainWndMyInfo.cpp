// The my-info page: the logged-in user's own account record.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::slot_modify_myinfo()
{
}

void CMainWnd::on_btnModifyMyInfoSave_clicked()
{
}
