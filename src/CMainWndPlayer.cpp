// The editors' media player and waveform cursor.
#include "CMainWnd.h"

void CMainWnd::mousePress(QMouseEvent *)
{
}

void CMainWnd::mouseRelease(QMouseEvent *)
{
}

QString CMainWnd::formatTime(int ms)
{
    return QString::number(ms);
}

QString CMainWnd::formatSecond(int ms)
{
    return QString::number(ms / 1000);
}
