// The view set-up: the "more" menu, the member button, cursors, the widgets
// hidden at start and the look of the waveform plots.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initView()
{
}

void CMainWnd::initMoreMenu()
{
}

void CMainWnd::initWavePlots()
{
}
