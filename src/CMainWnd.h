#pragma once

#include "UploadVoiceThread.h"
#include "framelesscore/FramelessMainWindow.h"

#include <QString>

class RecordSpeech;
class StreamPlayer;
class TolvBase;
struct SpeechCb;

namespace Ui {
class CMainWnd;
}

// The main window. Its page logic is spread over one source file per page
// (CMainWnd*.cpp); this file pair holds the shell they share.
class CMainWnd : public FramelessMainWindow
{
    Q_OBJECT
public:
    explicit CMainWnd(QWidget *parent = nullptr);
    ~CMainWnd() override;

    // The recognition client's one callback: routes its events to the live
    // monitor and the live page. Called on the GUI thread.
    static void OnCallResult(SpeechCb *cb);
    static StreamPlayer *m_StreamPlayer;
    // The one upload worker of the program, made at program start and shared
    // by every page that sends audio to the server.
    static UploadVoiceThread m_UploadVoice;

    QString loginUserName() const { return m_LoginUserName; }
    int loginUserId() const { return m_LoginUserId; }
    QString loginAsrEngineIp() const { return m_LoginAsrEngineIp; }
    QString serviceUrl() const { return m_ServiceUrl; }
    RecordSpeech *recordSpeech() const { return m_RecordSpeech; }

public slots:
    void slot_handleMessage(const QString &msg);
    void slot_more_safeexit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initSpeech();
    void ShowSpeechMsg(const SpeechCb &cb);
    void resetLiveRecording();

    Ui::CMainWnd *ui;
    QString m_LoginUserName;
    int m_LoginUserId = 0;
    QString m_LoginAsrEngineIp;
    QString m_ServiceUrl;
    TolvBase *m_TolvBase = nullptr;
    RecordSpeech *m_RecordSpeech = nullptr;
    // Set while the window closes: the recognition callback then does nothing.
    static bool m_Closing;
    static CMainWnd *m_Instance;
};
