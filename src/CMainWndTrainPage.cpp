// The text training page.
#include "CMainWnd.h"

void CMainWnd::initTrainPage()
{
}

void CMainWnd::slot_import_train_file_result(uchar, QString)
{
}
