// The three record editors: opening a record, its recording (local or
// downloaded), the editor buttons and the pages' calls through the bridges.
#include "CMainWnd.h"

void CMainWnd::initEditors()
{
}

void CMainWnd::slot_loadVoiceCompelete(QString, DoubleVector, WAVFILEHEADER, int, qint64)
{
}

void CMainWnd::slot_loadVoiceFailed(QString, QString)
{
}

void CMainWnd::slot_jsMessage(QString, QString)
{
}

void CMainWnd::slot_jsSetEditIndex(QString, int, int, int)
{
}

void CMainWnd::slot_jsSetEditPlay(QString, int)
{
}

void CMainWnd::slot_jsSetEditChange(QString, bool)
{
}

void CMainWnd::slot_jsSaveContent(QString, QString, QString, QString)
{
}

void CMainWnd::slot_jsSaveEditTitle(QString, QString, QString)
{
}

void CMainWnd::downLoadDealData()
{
}

void CMainWnd::downLoadProcess(qint64, qint64)
{
}

void CMainWnd::downLoadError(QNetworkReply::NetworkError)
{
}

void CMainWnd::downLoadFinished()
{
}
