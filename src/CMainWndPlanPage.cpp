// The meeting plans page.
#include "CMainWnd.h"

void CMainWnd::initPlanPage()
{
}
