// The live meeting page: opening a meeting, recording it through the
// recognition client, saving its transcript, and the live monitor.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initLivePage()
{
}

void CMainWnd::on_startRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *)
{
}

void CMainWnd::on_btnStartRecordRealtimeConf_clicked()
{
}

void CMainWnd::on_btnStopRecordRealtimeConf_clicked()
{
}

void CMainWnd::on_btnRealTimeConfStartPlay_clicked()
{
}

void CMainWnd::on_btnRealTimeConfStartSave_clicked()
{
}

void CMainWnd::on_btnRealTimeConfStartBack_clicked()
{
}

void CMainWnd::stopRecordUiSpTxt()
{
}

void CMainWnd::slot_RealTimeConfStartDurationChanged(qint64, QVector<double>, int)
{
}

void CMainWnd::slot_RealTimeConfStartPositionChanged(qint64, qint64)
{
}

void CMainWnd::slot_RealTimeConfStartStateChanged(QAudio::State)
{
}
