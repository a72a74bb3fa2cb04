#include "RecordPlayer.h"

#include "Speech/SoundInputs.h"
#include "Speech/SpeechAudioFormat.h"
#include "CommonUtils.h"
#include "public/WavHeader.h"
#include "public/OwnerOnlyFile.h"

#include <QAudioInput>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QUrl>
#include <QtEndian>

#include <exception>

QAudioFormat RecordPlayer::m_AudioFormat;
QAudioDeviceInfo RecordPlayer::m_AudioDeviceInfo;
QAudioInput *RecordPlayer::m_AudioInput = nullptr;
QIODevice *RecordPlayer::m_InputStream = nullptr;
QString RecordPlayer::m_VoicePath;
bool RecordPlayer::m_InitSuccess = false;

namespace {

constexpr int kTickMs = 200;

} // namespace

RecordPlayer::RecordPlayer(QObject *parent)
    : QObject(parent)
{
    m_RecordTimer.setInterval(kTickMs);
    m_VoicePath.clear();
    m_AudioInput = nullptr;
    Init();
}

void RecordPlayer::Init()
{
    try {
        m_AudioFormat = SpeechAudioFormat::pcm();
        m_InitSuccess = true;
        connect(&m_RecordTimer, &QTimer::timeout, this, &RecordPlayer::slot_recordTimeout,
                Qt::UniqueConnection);
    } catch (const std::exception &e) {
        m_InitSuccess = false;
        qDebug() << "RecordPlayer::Init:" << e.what();
    } catch (double d) {
        qDebug() << "catch(double) " << d;
    } catch (int i) {
        qDebug() << "main: catch(int) " << i;
    } catch (...) {
        qDebug() << "RecordPlayer::exception:...";
    }
}

// The media framework loads its plug-ins when its first player is made:
// the player is made on the first playback, not with the window.
QMediaPlayer *RecordPlayer::mediaPlayer()
{
    if (!m_mediaPlayer) {
        m_mediaPlayer = new QMediaPlayer(this);
        m_mediaPlayer->setNotifyInterval(kTickMs);
        connect(m_mediaPlayer, &QMediaPlayer::stateChanged, this, &RecordPlayer::slot_statePlayChanged);
        connect(m_mediaPlayer, &QMediaPlayer::durationChanged, this, &RecordPlayer::slot_durationPlayChanged);
        connect(m_mediaPlayer, &QMediaPlayer::positionChanged, this, &RecordPlayer::slot_positionPlayChanged);
    }
    return m_mediaPlayer;
}

void RecordPlayer::setAudioFilePath(QString path)
{
    m_VoicePath = path;
}

QAudio::State RecordPlayer::getRecordState()
{
    return m_AudioInput ? m_AudioInput->state() : QAudio::IdleState;
}

bool RecordPlayer::isRecording() const
{
    return m_AudioInput;
}

bool RecordPlayer::startRecord()
{
    m_ErrorString.clear();
    if (!m_AudioInput && !makeCapture())
        return false;
    m_InputStream = m_AudioInput->start();
    if (!m_InputStream) {
        // A device that does not open (a sound server without the input it
        // names) records nothing: the user hears so at once.
        qWarning() << "RecordPlayer: cannot open the microphone" << m_AudioDeviceInfo.deviceName()
                   << m_AudioInput->error();
        abandonStart();
        m_ErrorString = QStringLiteral("无法打开麦克风，无法录音。请检查麦克风后重新录制");
        return false;
    }
    connect(m_InputStream, &QIODevice::readyRead, this, &RecordPlayer::slot_readyRead);
    m_RecordCurTime = QDateTime::currentMSecsSinceEpoch();
    m_RecordTimer.start();
    return true;
}

// A capture of the microphone the system offers first, with the sample's
// PCM file open. Without a microphone nothing is made.
bool RecordPlayer::makeCapture()
{
    m_AudioDeviceInfo = SoundInputs::defaultInput();
    if (m_AudioDeviceInfo.isNull()) {
        m_ErrorString = QStringLiteral("未找到可用的麦克风，无法录音。请连接麦克风后重新录制");
        return false;
    }
    m_AudioInput = new QAudioInput(m_AudioDeviceInfo, m_AudioFormat, this);
    if (!openPcmFile()) {
        // Nothing may record without its file: give the capture up at once.
        releaseCapture();
        m_ErrorString = QStringLiteral("无法创建录音文件，无法录音");
        return false;
    }
    connect(m_AudioInput, &QAudioInput::stateChanged, this, &RecordPlayer::slot_stateRecordChanged);
    return true;
}

// A PCM file holding audio may be the only copy of an earlier sample (its
// WAV file could not be written): only an empty one goes.
void RecordPlayer::abandonStart()
{
    m_rawFile.close();
    PcmFile::removeIfEmpty(m_PcmFilePath);
    releaseCapture();
}

bool RecordPlayer::openPcmFile()
{
    m_rawFile.close();
    m_PcmWriteFailed = false;
    if (m_VoicePath.isEmpty()) {
        const QString folder =
            QStringLiteral("%1/%2/canhuiren").arg(CommonUtils::getCurrentPath(), QStringLiteral("data"));
        if (OwnerOnlyFile::makeFolder(folder))
            m_VoicePath = QStringLiteral("%1/%2.wav").arg(folder, CommonUtils::makeNewId());
    }
    m_PcmFilePath = QStringLiteral("%1.pcm").arg(m_VoicePath);
    return m_rawFile.open(m_PcmFilePath);
}

bool RecordPlayer::stopRecord()
{
    if (!m_InitSuccess)
        return false;
    if (!m_AudioInput)
        return true;
    m_RecordTimer.stop();
    // Take what the capture still holds, so the sample keeps its end. The
    // stream goes away with the stop.
    slot_readyRead();
    if (m_InputStream)
        disconnect(m_InputStream, nullptr, this, nullptr);
    m_InputStream = nullptr;
    m_AudioInput->stop();
    m_rawFile.close();
    keepSample();
    releaseCapture();
    return true;
}

// A capture that delivered nothing (an input that never sends sound) leaves
// no sample: no file, no path, nothing to play. Until the WAV file is
// complete the PCM file is the only copy of a sample, so it stays and no
// path is announced when the WAV fails.
void RecordPlayer::keepSample()
{
    m_ErrorString.clear();
    if (PcmFile::removeIfEmpty(m_PcmFilePath)) {
        m_ErrorString = QStringLiteral("没有录到声音，录音未保存。请检查麦克风后重新录制");
        return;
    }
    if (!writeWavFile()) {
        m_ErrorString = QStringLiteral("录音文件无法写入，录到的声音保存在%1").arg(m_PcmFilePath);
        return;
    }
    QFile::remove(m_PcmFilePath);
    emit signal_push_filepath(m_VoicePath);
    mediaPlayer()->setMedia(QUrl::fromLocalFile(m_VoicePath));
}

bool RecordPlayer::writeWavFile()
{
    QString error;
    if (WavHeader::writeFromPcm(m_PcmFilePath, m_VoicePath, m_AudioFormat, &error))
        return true;
    qWarning() << "RecordPlayer:" << error;
    return false;
}

void RecordPlayer::releaseCapture()
{
    if (m_InputStream)
        disconnect(m_InputStream, nullptr, this, nullptr);
    disconnect(m_AudioInput, nullptr, this, nullptr);
    m_AudioInput->deleteLater();
    m_AudioInput = nullptr;
    m_InputStream = nullptr;
}

void RecordPlayer::slot_readyRead()
{
    if (!m_InputStream)
        return;
    const QByteArray chunk = m_InputStream->readAll();
    if (chunk.isEmpty())
        return;
    if (!m_PcmWriteFailed && !m_rawFile.append(chunk)) {
        m_PcmWriteFailed = true;
        // Stopping deletes the stream whose signal runs this handler.
        QMetaObject::invokeMethod(this, &RecordPlayer::slot_pcmWriteFailed, Qt::QueuedConnection);
    }
    emit signal_pushLevel(getLevel(chunk));
}

// A failed write (a full disk) ends the recording: what reached the file
// becomes the sample, and the page hears of the failure.
void RecordPlayer::slot_pcmWriteFailed()
{
    qWarning().noquote() << "RecordPlayer: cannot write" << m_PcmFilePath << m_rawFile.errorString();
    stopRecord();
    emit signal_record_error(QStringLiteral("录音写入失败"));
}

double RecordPlayer::getLevel(const QByteArray &chunk) const
{
    if (m_maxAmplitude == 0)
        return 0.0;
    const auto *pcm = reinterpret_cast<const uchar *>(chunk.constData());
    quint32 peak = 0;
    for (int i = 0; i + 1 < chunk.size(); i += 2) {
        const qint32 sample = qFromLittleEndian<qint16>(pcm + i);
        peak = qMax<quint32>(peak, quint32(qAbs(sample)));
    }
    return double(qMin<quint32>(peak, m_maxAmplitude)) / m_maxAmplitude;
}

void RecordPlayer::slot_recordTimeout()
{
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_RecordCurTime;
    if (elapsed >= m_RecordMaxTime)
        stopRecord();
    emit signal_record_wait(m_RecordMaxTime - elapsed);
}

QMediaPlayer::State RecordPlayer::getPlayState()
{
    return m_mediaPlayer ? m_mediaPlayer->state() : QMediaPlayer::StoppedState;
}

bool RecordPlayer::startPlay()
{
    QMediaPlayer *player = mediaPlayer();
    switch (player->state()) {
    case QMediaPlayer::PlayingState:
        player->pause();
        break;
    case QMediaPlayer::PausedState:
        player->play();
        break;
    default:
        player->setMedia(QUrl::fromLocalFile(m_VoicePath));
        player->play();
        break;
    }
    return true;
}

bool RecordPlayer::pausePlay()
{
    if (getPlayState() != QMediaPlayer::PlayingState)
        return false;
    m_mediaPlayer->pause();
    return true;
}

bool RecordPlayer::resumePlay()
{
    if (getPlayState() != QMediaPlayer::PausedState)
        return false;
    m_mediaPlayer->play();
    return true;
}

bool RecordPlayer::stopPlay()
{
    if (getPlayState() == QMediaPlayer::StoppedState)
        return false;
    m_mediaPlayer->stop();
    return true;
}

void RecordPlayer::removeVoice()
{
    if (m_mediaPlayer)
        m_mediaPlayer->setMedia(QMediaContent());
    if (m_VoicePath.isEmpty())
        return;
    if (QFile::exists(m_VoicePath))
        QFile::remove(m_VoicePath);
    m_VoicePath.clear();
}

void RecordPlayer::slot_stateRecordChanged(QAudio::State state)
{
    emit signal_stateRecordChanged(state);
}

void RecordPlayer::slot_statePlayChanged(QMediaPlayer::State state)
{
    emit signal_statePlayChanged(state);
}

void RecordPlayer::slot_durationPlayChanged(qint64 duration)
{
    emit signal_durationPlayChanged(duration);
}

void RecordPlayer::slot_positionPlayChanged(qint64 position)
{
    emit signal_positionPlayChanged(position);
}
