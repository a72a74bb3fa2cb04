// A finished upload: its progress, its failure, and its registration with
// the server.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::slot_sendMessage(QString, int, int)
{
}

void CMainWnd::slot_sendProgress(int)
{
}

void CMainWnd::slot_sendCompelete(QString, QString, QString, QString, QString, QString, QString, QString, QString,
                                  QString)
{
}
