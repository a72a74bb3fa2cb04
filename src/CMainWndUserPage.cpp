// The user management page.
#include "CMainWnd.h"

void CMainWnd::initUserPage()
{
}
