// The voice clip page.
#include "CMainWnd.h"

void CMainWnd::initClipPage()
{
}

void CMainWnd::slot_export_clipvoice_result(uchar, QString, QString)
{
}
