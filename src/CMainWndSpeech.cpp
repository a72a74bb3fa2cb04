// The main window's side of the recognition client: its set-up and the one
// callback through which every recognition and capture event arrives.
#include "CMainWnd.h"

#include "Speech/RecordSpeech.h"
#include "Speech/SpeechCb.h"
#include "Speech/StreamPlayer.h"
#include "UiHelper.h"

#include <QDebug>

void CMainWnd::initSpeech()
{
    m_RecordSpeech = new RecordSpeech;
    m_RecordSpeech->setParent(this);
    m_RecordSpeech->setResultCallBack(&CMainWnd::OnCallResult);
    m_RecordSpeech->setIsLocal(true);
    m_RecordSpeech->setWsUrl(QStringLiteral("ws://%1%2").arg(m_LoginAsrEngineIp, QStringLiteral(":8101/ws/v1")));
    m_RecordSpeech->setAppId(RecordSpeech::engineSetting(QStringLiteral("asr_appid")));
    m_RecordSpeech->setAppKey(RecordSpeech::engineSetting(QStringLiteral("asr_appkey")));
    m_RecordSpeech->Init();
}

void CMainWnd::OnCallResult(SpeechCb *cb)
{
    // Events belong to the live window; once its user confirmed the exit,
    // or when there is no window, they are dropped.
    if (!cb || (m_MainWnd && m_MainWnd->m_IsClose))
        return;
    const QString &kind = cb->backType;
    if (m_StreamPlayer) {
        if (kind == QLatin1String("audiodata")) {
            m_StreamPlayer->pushStream(cb->data);
        } else if (kind == QLatin1String("audiostart")) {
            m_StreamPlayer->startPlay();
        } else if (kind == QLatin1String("audiopause")) {
            qWarning() << "audiopause";
            m_StreamPlayer->pausePlay();
        } else if (kind == QLatin1String("audioremuse")) {
            qWarning() << "audioremuse";
            m_StreamPlayer->resumePlay();
        } else if (kind == QLatin1String("audiostop")) {
            m_StreamPlayer->stopPlay();
        }
    }
    // A stopped recording (by the page, or by a failed write) holds audio the
    // server has not registered yet, unless it took in none.
    if (kind == QLatin1String("audiostop") && m_MainWnd && m_MainWnd->m_RecordSpeech->capturedAudio())
        m_MainWnd->markLiveRecordingUnsent();
    if (kind != QLatin1String("speech") || !m_MainWnd)
        return;
    // Copy first: the record is gone once this call returns, and the box
    // below runs a nested event loop in which further events arrive.
    const SpeechCb event = *cb;
    if (event.errorCode == 0) {
        m_MainWnd->ShowSpeechMsg(event);
    } else if (event.errorCode == 1001) {
        qWarning() << "recording failed:" << event.content;
        if (m_MainWnd->m_KeepingOnExit)
            return;
        // The client's text says where what was recorded is kept.
        UiHelper::ShowMessageBoxWarn(event.content.isEmpty()
                                         ? QStringLiteral("录音出错")
                                         : QStringLiteral("录音出错\n%1").arg(event.content));
        if (m_MainWnd)
            m_MainWnd->stopRecordUiSpTxt();
    } else if (event.errorCode == RecordSpeech::kRecognitionError) {
        m_MainWnd->showRecognitionError(event.content);
    }
}
