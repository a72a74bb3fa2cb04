// The upload forms of the offline meetings and fast transcription pages.
#include "CMainWnd.h"

#include "ui_CMainWnd.h"

void CMainWnd::initOffLineConfModel()
{
}

void CMainWnd::initVoiceFastModel()
{
}

void CMainWnd::on_btnOffLineConfUploadVoice_clicked()
{
}

void CMainWnd::on_btnOffLineConfSelectFile_clicked()
{
}

void CMainWnd::on_btnCreateOffLineConfSave_clicked()
{
}

void CMainWnd::on_btnCreateOffLineConfCancel_clicked()
{
}

void CMainWnd::on_btnVoiceFastUploadVoice_clicked()
{
}

void CMainWnd::on_btnVoiceFastSelectFile_clicked()
{
}

void CMainWnd::on_btnCreateVoiceFastSave_clicked()
{
}

void CMainWnd::on_btnCreateVoiceFastCancel_clicked()
{
}
