// Word and archive exports of the record editors, and the archive import.
#include "CMainWnd.h"

void CMainWnd::slot_export_docx_result(uchar, QString, QString)
{
}

void CMainWnd::slot_export_tolvi_result(uchar, QString, QString, QString)
{
}
