// The participants page and voice registration.
#include "CMainWnd.h"

void CMainWnd::initCanHuiRenPage()
{
}
