// The live meeting's word lists: the replacement cards beside the
// transcript and the common words handed to the recognition client.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initLiveWords()
{
}

void CMainWnd::getRealTimeConfCommonWord()
{
}

void CMainWnd::getRealTimeConfReplaceList()
{
}
