// The three record editors: opening a record, its recording (local or
// downloaded), the editor buttons and the pages' calls through the bridges.
#include "CMainWnd.h"

#include "CommonUtils.h"
#include "ListPage.h"
#include "RingsProgressbar.h"
#include "Public/TolvBase/TolvBase.h"
#include "ServerReply.h"
#include "UiHelper.h"
#include "WebPage/EditorWebPage.h"
#include "WebPage/PreviewPage.h"
#include "item/OffLineConfListItem.h"
#include "item/RealTimeConfListItem.h"
#include "item/VoiceFastListItem.h"
#include "public/LoadVoiceThread.h"
#include "public/OwnerOnlyFile.h"
#include "CMainWndForm.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>
#include <qcustomplot.h>

// Shared by every window: created once by the first initEditors call, parented to the application,
// and connected again by each window that runs initEditors.
LoadVoiceThread *CMainWnd::m_LoadVoiceThread = nullptr;

namespace {

// Appended to the record's recording path while downloading, and stripped again by
// downLoadFinished to recover that path, e.g. "a.wav.part" gives back "a.wav".
const char *const kDownloadSuffix = ".part";
// A download never takes the disk below this much free space.
constexpr qint64 kDiskReserveBytes = 16 * 1024 * 1024;
// A server path used inside the attachment address: relative, no step up.
bool isSafeServerPath(const QString &path)
{
    // Rejects empty, absolute and backslash paths; the split then rejects any "." or ".." step, so
    // "rec/a.wav" passes while "rec/../a.wav" fails.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

QString decodedText(const QJsonObject &data, const QString &key)
{
    // A missing key gives an empty text; a present one is taken as Base64 and the decoded bytes
    // are read as UTF-8.
    if (!data.contains(key))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(data.value(key).toString().toUtf8()));
}

// A finished download is a recording only when the server sent one.
bool isWavDownload(QNetworkReply *reply, QFile &file)
{
    // 206 is accepted alongside 200 because startDownload always sends a Range header, which a
    // server may answer either way.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || (status != 200 && status != 206))
        return false;
    // The caller closes the file first; the 12 bytes checked are "RIFF", a 4-byte size, then
    // "WAVE" at offset 8.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    file.close();
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

} // namespace

void CMainWnd::initEditors()
{
    // Registered so the loader's signals can carry these types through queued connections to the
    // slots below.
    qRegisterMetaType<WAVFILEHEADER>("WAVFILEHEADER");
    qRegisterMetaType<DoubleVector>("DoubleVector");
    // One loader for the program; it outlives windows and stops with the application.
    if (!m_LoadVoiceThread)
        m_LoadVoiceThread = new LoadVoiceThread(qApp);
    // Every window connected here receives every completion or failure, whichever window asked for
    // the load.
    connect(m_LoadVoiceThread, &LoadVoiceThread::sign_loadVoiceCompelete, this, &CMainWnd::slot_loadVoiceCompelete);
    connect(m_LoadVoiceThread, &LoadVoiceThread::sign_loadVoiceFailed, this, &CMainWnd::slot_loadVoiceFailed);

    m_WavePaintPen = QPen(QColor(80, 80, 80), 1, Qt::SolidLine);
    m_WavePlayPen = QPen(QBrush(Qt::red), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_DownManager = new QNetworkAccessManager(this);
    // Single-shot and restarted by startDownload and by each downLoadDealData, so it fires only
    // after a full timeout with no data arriving.
    m_DownStallTimer = new QTimer(this);
    m_DownStallTimer->setSingleShot(true);
    connect(m_DownStallTimer, &QTimer::timeout, this, [this] { failDownload(QStringLiteral("stalled")); });

    // Four bridges, one per editor view, all forwarding their page's calls to the same window
    // slots.
    for (PreviewPage **member : {&m_RealTimeConfStartPreviewPage, &m_RealTimeConfModifyPreviewPage,
                                 &m_OffLineConfModifyPreviewPage, &m_VoiceFastModifyPreviewPage}) {
        PreviewPage *bridge = new PreviewPage(this);
        *member = bridge;
        connect(bridge, &PreviewPage::sign_jsmessage, this, &CMainWnd::slot_jsMessage);
        connect(bridge, &PreviewPage::sign_jssavecontent, this, &CMainWnd::slot_jsSaveContent);
        connect(bridge, &PreviewPage::sign_jsSetEditIndex, this, &CMainWnd::slot_jsSetEditIndex);
        connect(bridge, &PreviewPage::sign_jsSaveEditTitle, this, &CMainWnd::slot_jsSaveEditTitle);
        connect(bridge, &PreviewPage::sign_jsSetEditChange, this, &CMainWnd::slot_jsSetEditChange);
        connect(bridge, &PreviewPage::sign_jsSetEditPlay, this, &CMainWnd::slot_jsSetEditPlay);
    }

}

// Presses and releases on any of the given wave plots go to the same two window handlers.
void CMainWnd::connectWavePlots(const QList<QCustomPlot *> &plots)
{
    for (QCustomPlot *plot : plots) {
        connect(plot, &QCustomPlot::mousePress, this, &CMainWnd::mousePress);
        connect(plot, &QCustomPlot::mouseRelease, this, &CMainWnd::mouseRelease);
    }
}

QVector<CMainWnd::EditorPage> CMainWnd::editorPages() const
{
    // Pairs each editor view with its bridge and page file; prepareEditorPages and
    // warmUpEditorPages both walk this list.
    return {{ui->txtVoiceFastModifyPreview, m_VoiceFastModifyPreviewPage, "VoiceFastModify.htm"},
            {ui->txtRealTimeConfStartPreview, m_RealTimeConfStartPreviewPage, "RealTimeConfStart.htm"},
            {ui->txtRealTimeConfModifyPreview, m_RealTimeConfModifyPreviewPage, "RealTimeConfModify.htm"},
            {ui->txtOffLineConfModifyPreview, m_OffLineConfModifyPreviewPage, "OffLineConfModify.htm"}};
}

void CMainWnd::prepareEditorPages()
{
    // Runs before every load and warm-up, so each bridge is attached to its view again on every
    // call.
    buildRemainingPages();
    for (const EditorPage &page : editorPages())
        EditorWebPage::attach(page.view, page.bridge);
}

void CMainWnd::loadEditorPage(QWebEngineView *view, const QString &pageFile)
{
    prepareEditorPages();
    // The page is prepared first so the bridge is attached before the view loads.
    view->load(EditorWebPage::pageUrl(pageFile));
}

// Starts the web engine (once the window is on screen): every editor view
// loads its page ahead, unless a page went into it already.
void CMainWnd::warmUpEditorPages()
{
    prepareEditorPages();
    for (const EditorPage &page : editorPages()) {
        // A load asked for already counts, even before it shows.
        if (page.view->page()->requestedUrl().isEmpty())
            EditorWebPage::loadAhead(page.view, QString::fromLatin1(page.file));
    }
}

// Builds a fresh Editor on each call, owned by the caller, whose pointers lead into ui and into
// this window's per-editor url, path and task fields; pageIndex is the editor's page in its stack,
// 3 for the real-time conference and 2 for the other two.
std::unique_ptr<CMainWnd::Editor> CMainWnd::editorOf(int tab)
{
    switch (tab) {
    case MainRealTimeConf:
        return std::unique_ptr<Editor>(new Editor{
            MainRealTimeConf, QStringLiteral("realtimeconf"), QStringLiteral("RealTimeConfModify.htm"),
            ui->txtRealTimeConfModifyPreview, ui->stackedRealTimeConf, 3, ui->btnRealTimeConfModifyPlay,
            ui->btnRealTimeConfModifyBefore, ui->btnRealTimeConfModifyNext, ui->labRealTimeConfModifyTaskTip,
            ui->labRealTimeConfModifyPlayTime, ui->labRealTimeConfModifyDuration, ui->widRealTimeConfModifyWav,
            m_RealTimeConfModifyPreviewPage, &m_RealTimeConfWavUrl, &m_RealTimeConfWavPath, &m_RealTimeConfTaskId});
    case MainOffLineConf:
        return std::unique_ptr<Editor>(new Editor{
            MainOffLineConf, QStringLiteral("offlineconf"), QStringLiteral("OffLineConfModify.htm"),
            ui->txtOffLineConfModifyPreview, ui->stackedOffLineConf, 2, ui->btnOffLineConfModifyPlay,
            ui->btnOffLineConfModifyBefore, ui->btnOffLineConfModifyNext, ui->labOffLineConfModifyTaskTip,
            ui->labOffLineConfModifyPlayTime, ui->labOffLineConfModifyDuration, ui->widOffLineConfModifyWav,
            m_OffLineConfModifyPreviewPage, &m_OffLineConfWavUrl, &m_OffLineConfWavPath, &m_OffLineConfTaskId});
    case MainVoiceFast:
        return std::unique_ptr<Editor>(new Editor{
            MainVoiceFast, QStringLiteral("voicefast"), QStringLiteral("VoiceFastModify.htm"),
            ui->txtVoiceFastModifyPreview, ui->stackedVoiceFast, 2, ui->btnVoiceFastModifyPlay,
            ui->btnVoiceFastModifyBefore, ui->btnVoiceFastModifyNext, ui->labVoiceFastModifyTaskTip,
            ui->labVoiceFastModifyPlayTime, ui->labVoiceFastModifyDuration, ui->widVoiceFastModifyWav,
            m_VoiceFastModifyPreviewPage, &m_VoiceFastWavUrl, &m_VoiceFastWavPath, &m_VoiceFastTaskId});
    default:
        // Every other tab gets nullptr; openEditor, stepSentence, saveEditor and leaveEditor
        // dereference the result unchecked, so they must only be called with the three editor
        // tabs.
        return nullptr;
    }
}

// Opening a record.

void CMainWnd::on_editRealTimeConfItem(RealTimeConfListItem *, RealTimeConfInfo *info)
{
    buildRemainingPages();
    m_IsRealTime = false;
    // listed is false when the page no longer holds info; a null info gives task id 0, which
    // openEditor handles by just hiding the overlay.
    openEditor(MainRealTimeConf, m_RealTimeConfPage->contains(info), info ? info->Task_Id : 0);
}

void CMainWnd::on_modifyOffLineConfItem(OffLineConfListItem *, OffLineConfInfo *info)
{
    openEditor(MainOffLineConf, m_OffLineConfPage->contains(info), info ? info->Task_Id : 0);
}

void CMainWnd::on_modifyVoiceFastItem(VoiceFastListItem *, VoiceFastInfo *info)
{
    openEditor(MainVoiceFast, m_VoiceFastPage->contains(info), info ? info->Task_Id : 0);
}

void CMainWnd::resetEditMarks()
{
    m_MousePress = false;
    m_WebIsEdit = false;
    m_WebEditIndex = 0;
    m_WebEditStartTime = 0;
    m_WebEditEndTime = 0;
}

// Resets edit marks and disables the player buttons first; only slot_loadVoiceCompelete enables
// them again, so they stay off on every failure path below.
void CMainWnd::openEditor(MainTabMenu tab, bool listed, int taskId)
{
    const std::unique_ptr<Editor> e = editorOf(tab);
    resetEditMarks();
    e->play->setText(QStringLiteral("播放"));
    for (QPushButton *button : {e->play, e->before, e->next})
        button->setEnabled(false);
    if (!listed) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("操作失败！"));
        return;
    }
    // No task id: the overlay is hidden and nothing is asked of the server.
    if (taskId < 1) {
        showLoading(false, QString(), 0);
        return;
    }
    *e->taskId = taskId;
    showLoading(true, QString(), 0);
    const ServerReply reply = ServerReply::parse(postToServer(
        e->word, {{"action", "GetInfo"}, {"serial", CommonUtils::getCpuSn()}, {"taskid", QString::number(taskId)}}));
    // An empty reply shows a server error, an unusable one ends silently, and an unsuccessful one
    // shows the server's own message.
    if (reply.isEmpty()) {
        UiHelper::ShowMessageBoxError(QStringLiteral("服务端出错!"));
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isUsable()) {
        showLoading(false, QString(), 0);
        return;
    }
    if (!reply.isSuccess()) {
        UiHelper::ShowMessageBoxError(reply.message());
        showLoading(false, QString(), 0);
        return;
    }
    // Cleared while an editor is open; leaveEditor sets it again.
    m_CurrentSave = false;
    // A freshly opened record has nothing unsaved.
    m_WebEditSave = true;
    showEditorPage(*e, reply.dataObject());
}

void CMainWnd::showEditorPage(const Editor &e, const QJsonObject &data)
{
    const QString newId = data.value("NewId").toString();
    const QString voiceName = data.value("VoiceName").toString();
    const QString voicePath = data.value("VoicePath").toString();
    const QString userName = data.value("UserName").toString();
    *e.wavUrl = QStringLiteral("%1/Attachment/%2/%3").arg(m_ServiceUrl, userName, voicePath);

    // Server texts become a file name and part of an address: anything that
    // could leave the record's folder (or the user's attachments) means the
    // recording is treated as absent.
    const QString folder = QStringLiteral("%1/%2/%3").arg(m_CurrentPath, QStringLiteral("data"), e.word);
    // The folder is data/<word> under m_CurrentPath, e.g. data/voicefast; if the name is refused
    // or the folder cannot be made, the page gets an empty recording path.
    const bool usable = CommonUtils::isPlainFileName(voiceName) && OwnerOnlyFile::makeFolder(folder);
    *e.wavPath = usable ? QStringLiteral("%1/%2").arg(folder, voiceName) : QString();

    e.bridge->initPreviewData(e.word, newId, data.value("TaskName").toString(), *e.wavPath,
                              decodedText(data, QStringLiteral("Content")), decodedText(data, QStringLiteral("ZhaiYao")));
    // The bridge gets its data before the page load starts.
    loadEditorPage(e.view, e.pageFile);
    e.view->show();
    e.stack->setCurrentIndex(e.pageIndex);
    // A message about the last record's recording is not about this one.
    e.tip->clear();

    // Three outcomes: a refused name leaves the player empty, an existing local file is loaded
    // directly, and otherwise the recording is downloaded.
    if (!usable) {
        qWarning() << "recording name refused:" << voiceName;
        return;
    }
    if (QFileInfo(*e.wavPath).isFile()) {
        loadVoice(*e.wavPath);
        return;
    }
    // The address parts are checked only here, since a local file needs no address.
    if (!CommonUtils::isPlainFileName(userName) || !isSafeServerPath(voicePath)) {
        qWarning() << "recording address refused:" << userName << voicePath;
        return;
    }
    startDownload(e, *e.wavUrl);
}

// The recording.

void CMainWnd::startDownload(const Editor &e, const QString &url)
{
    // Any earlier overlay is hidden first; it comes back in progress mode 1 once the file is open.
    showLoading(false, QString(), 0);
    // One download at a time: the record shown now is the one that counts.
    dropDownload();
    m_DownIsDownLoadError = false;
    m_DownReceivedBytes = 0;
    // Written under a temporary name: only a complete recording takes the
    // record's name, so a failed download is never mistaken for one.
    m_DownLoadFile.setFileName(*e.wavPath + QLatin1String(kDownloadSuffix));
    // The stale part file is removed so the Append open starts empty; with m_DownReceivedBytes at
    // 0 the Range header always reads "bytes=0-".
    m_DownLoadFile.remove();
    if (!OwnerOnlyFile::open(m_DownLoadFile, QIODevice::ReadWrite | QIODevice::Append)) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("无法下载音频！"));
        return;
    }
    showLoading(true, QStringLiteral("开始加载音频..."), 1);
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(m_DownReceivedBytes).toLatin1());
    m_DownReply = m_DownManager->get(request);
    connect(m_DownReply, &QNetworkReply::readyRead, this, &CMainWnd::downLoadDealData);
    connect(m_DownReply, &QNetworkReply::finished, this, &CMainWnd::downLoadFinished);
    connect(m_DownReply, &QNetworkReply::downloadProgress, this, &CMainWnd::downLoadProcess);
    connect(m_DownReply, &QNetworkReply::errorOccurred, this, &CMainWnd::downLoadError);
    // Called with 0 when the headers arrive, so a declared length is checked against the disk
    // before any data is written.
    connect(m_DownReply, &QNetworkReply::metaDataChanged, this, [this] { checkDownloadRoom(0); });
    m_DownStallTimer->start(TolvBase::pageTimeout());
}

void CMainWnd::dropDownload()
{
    // The field is cleared and the reply disconnected before abort, so the finished signal that
    // abort raises never reaches downLoadFinished; the partial file is then closed and removed.
    if (!m_DownReply)
        return;
    QNetworkReply *reply = m_DownReply;
    m_DownReply = nullptr;
    m_DownStallTimer->stop();
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    m_DownLoadFile.close();
    m_DownLoadFile.remove();
}

void CMainWnd::failDownload(const QString &why)
{
    // Acts once per download: the flag blocks repeats, and the queued abort lets the reply finish
    // normally, where downLoadFinished sees the flag and discards the file.
    if (!m_DownReply || m_DownIsDownLoadError)
        return;
    qWarning() << "download given up:" << why;
    m_DownIsDownLoadError = true;
    // Not from inside the reply's own signal: the reply finishes as it aborts.
    QMetaObject::invokeMethod(m_DownReply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// With a declared length, e.g. 1000 bytes with 900 received, a 200-byte piece makes 1100 and fails
// the download.
void CMainWnd::checkDownloadRoom(qint64 incoming)
{
    if (!m_DownReply || m_DownIsDownLoadError)
        return;
    const QVariant declared = m_DownReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 expected = declared.isValid() ? declared.toLongLong() : -1;
    if (expected >= 0 && m_DownReceivedBytes + incoming > expected) {
        failDownload(QStringLiteral("more than the declared %1 bytes").arg(expected));
        return;
    }
    // A declared size is checked against the disk once, when it arrives;
    // without one, every piece is.
    if (expected >= 0 && incoming > 0)
        return;
    // The space needed is the rest of the declared length, or only the incoming piece without one;
    // with 20 MiB free and 5 MiB coming, 5 exceeds 20 - 16 and the download fails; an unknown free
    // size (negative) skips the check.
    const qint64 coming = expected >= 0 ? expected - m_DownReceivedBytes : incoming;
    const qint64 free = QStorageInfo(QFileInfo(m_DownLoadFile.fileName()).absolutePath()).bytesAvailable();
    if (free >= 0 && coming > free - kDiskReserveBytes)
        failDownload(QStringLiteral("%1 bytes do not fit in %2 free").arg(coming).arg(free));
}

void CMainWnd::downLoadDealData()
{
    // Also called by downLoadFinished to drain what is left, which is why a closed reply or file
    // is tolerated.
    if (!m_DownReply || !m_DownReply->isOpen() || !m_DownLoadFile.isOpen())
        return;
    m_DownStallTimer->start(TolvBase::pageTimeout());
    const QByteArray bytes = m_DownReply->readAll();
    checkDownloadRoom(bytes.size());
    if (m_DownIsDownLoadError)
        return;
    // A failed write only sets the flag; the download runs on and downLoadFinished discards the
    // result.
    if (m_DownLoadFile.write(bytes) < 0)
        m_DownIsDownLoadError = true;
    // The count comes from the file itself, so it matches what was actually written.
    m_DownReceivedBytes = m_DownLoadFile.size();
}

void CMainWnd::downLoadProcess(qint64, qint64 total)
{
    // Uses this window's own byte count rather than the signal's, e.g. 300 of 1200 bytes shows 25.
    if (m_RingsProgressbar && total > 0)
        m_RingsProgressbar->setPersent(int(m_DownReceivedBytes * 100 / total));
}

void CMainWnd::downLoadError(QNetworkReply::NetworkError code)
{
    qWarning() << "download error:" << code;
    // Only marks the failure; the reply's finished signal follows and downLoadFinished does the
    // cleanup.
    m_DownIsDownLoadError = true;
}

void CMainWnd::downLoadFinished()
{
    // Only the download in flight counts; one that was replaced is over.
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    // A reply replaced by dropDownload was disconnected, but anything else not matching
    // m_DownReply is ignored here too.
    if (!reply || reply != m_DownReply)
        return;
    downLoadDealData();
    m_DownReply = nullptr;
    m_DownStallTimer->stop();
    reply->deleteLater();
    m_DownLoadFile.close();
    const QString partPath = m_DownLoadFile.fileName();
    // Strips the five suffix characters, e.g. "x/a.wav.part" becomes "x/a.wav".
    const QString wavPath = partPath.left(partPath.size() - int(qstrlen(kDownloadSuffix)));
    const bool complete = !m_DownIsDownLoadError && isWavDownload(reply, m_DownLoadFile);
    if (complete) {
        // QFile::rename does not overwrite, so any older recording is removed first; a failed
        // rename counts as a failed download.
        QFile::remove(wavPath);
        m_DownIsDownLoadError = !QFile::rename(partPath, wavPath);
    } else {
        m_DownIsDownLoadError = true;
    }
    if (m_DownIsDownLoadError)
        QFile::remove(partPath);

    const std::unique_ptr<Editor> e = editorOf(m_MainTabMenu);
    // The result is shown only if the current tab is an editor still showing this recording;
    // otherwise the file is just kept or discarded.
    if (e && *e->wavPath == wavPath) {
        if (m_DownIsDownLoadError)
            showDownloadFailure(e->tip);
        else
            loadVoice(wavPath);
    }
    // The overlay is hidden whatever the outcome or the tab.
    showLoading(false, QString(), 1);
}

// The transcript stays open for work; only the player has nothing to play.
void CMainWnd::showDownloadFailure(QLabel *tip)
{
    tip->setText(QStringLiteral("录音下载失败"));
    // The style is keyed to the label's object name, so only this label turns red; saveEditor sets
    // it back to black.
    tip->setStyleSheet(QStringLiteral("QLabel#%1{color:red;}").arg(tip->objectName()));
}

QMediaPlayer &CMainWnd::mediaPlayer()
{
    // Made on first use; the 200 ms notify interval sets how often positionChanged reaches
    // mediaPositionChanged.
    if (!m_mediaPlayer) {
        m_mediaPlayer = std::make_unique<QMediaPlayer>();
        m_mediaPlayer->setNotifyInterval(200);
        connect(m_mediaPlayer.get(), &QMediaPlayer::stateChanged, this, &CMainWnd::mediaStateChanged);
        connect(m_mediaPlayer.get(), &QMediaPlayer::durationChanged, this, &CMainWnd::mediaDurationChanged);
        connect(m_mediaPlayer.get(), &QMediaPlayer::positionChanged, this, &CMainWnd::mediaPositionChanged);
    }
    return *m_mediaPlayer;
}

void CMainWnd::loadVoice(const QString &wavPath)
{
    // The result comes back through slot_loadVoiceCompelete or slot_loadVoiceFailed.
    m_LoadVoiceThread->setFilePath(wavPath);
    m_LoadVoiceThread->start();
}

void CMainWnd::slot_loadVoiceCompelete(QString fileName, DoubleVector waveData, WAVFILEHEADER waveheader, int len,
                                       qint64 duration)
{
    m_wavFileHeader = waveheader;
    mediaPlayer().setMedia(QUrl::fromLocalFile(fileName));
    mediaPlayer().setPosition(0);
    // Only a save or a fresh opening says the content is saved; a recording
    // that finishes loading after an edit leaves the edit unsaved.
    resetEditMarks();
    // The clip tab has its own display; for the editors only the one on the current tab gets its
    // buttons enabled and its wave drawn.
    if (m_MainTabMenu == MainVoiceClip) {
        showLoadedClip(waveData, len, duration);
        return;
    }
    const std::unique_ptr<Editor> e = editorOf(m_MainTabMenu);
    if (!e)
        return;
    for (QPushButton *button : {e->play, e->before, e->next})
        button->setEnabled(true);
    drawWave(e->plot, waveData, len);
}

void CMainWnd::slot_loadVoiceFailed(QString fileName, QString message)
{
    qWarning() << "voice load failed:" << fileName << message;
    // The player buttons stay disabled, since only a completed load enables them.
    showLoading(false, QString(), 0);
    UiHelper::ShowMessageBoxWarn(message);
}

void CMainWnd::drawWave(QCustomPlot *plot, const DoubleVector &points, int len)
{
    plot->setContentsMargins(0, 0, 0, 0);
    plot->clearGraphs();
    // Graph 0 draws the wave in grey and graph 1 is the red play-position line, which moveCursor
    // sets at 0.
    plot->addGraph()->setPen(m_WavePaintPen);
    plot->addGraph()->setPen(m_WavePlayPen);
    // Keys are sample indexes 0 to len - 1, ascending, which is why setData is told the data is
    // already sorted.
    QVector<double> keys(len);
    for (int i = 0; i < len; ++i)
        keys[i] = i;
    plot->graph(0)->setData(keys, points.mid(0, len), true);
    plot->graph(0)->rescaleAxes();
    moveCursor(plot, 0);
}

// The editor buttons.

void CMainWnd::togglePlay()
{
    // The player is shared by all three editors, so the Play buttons need no tab.
    if (mediaPlayer().state() == QMediaPlayer::PlayingState)
        mediaPlayer().pause();
    else
        playMedia();
}

void CMainWnd::stepSentence(MainTabMenu tab, bool forward)
{
    // Clears the edit mark before the bridge signal asks the page to move to the previous or next
    // entry.
    m_WebIsEdit = false;
    PreviewPage *bridge = editorOf(tab)->bridge;
    if (forward)
        emit bridge->playNexted();
    else
        emit bridge->playBeforeed();
}

void CMainWnd::saveEditor(MainTabMenu tab)
{
    const std::unique_ptr<Editor> e = editorOf(tab);
    // The black style replaces any red failure style left on the label.
    e->tip->setText(QStringLiteral("正在保存"));
    e->tip->setStyleSheet(QStringLiteral("QLabel#%1{color:black;}").arg(e->tip->objectName()));
    e->bridge->savePreviewContent();
}

void CMainWnd::leaveEditor(MainTabMenu tab)
{
    // Leaving is refused while m_WebEditSave is false; openEditor sets it true for a freshly
    // opened record.
    if (!m_WebEditSave) {
        UiHelper::ShowMessageBoxWarn(QStringLiteral("请先保存内容"));
        return;
    }
    const std::unique_ptr<Editor> e = editorOf(tab);
    if (m_mediaPlayer && m_mediaPlayer->state() != QMediaPlayer::StoppedState)
        m_mediaPlayer->stop();
    // Page 0 of the stack is the list; the player is stopped first and rewound after the view is
    // hidden.
    e->stack->setCurrentIndex(0);
    e->view->hide();
    if (m_mediaPlayer)
        m_mediaPlayer->setPosition(0);
    m_CurrentSave = true;
    resetEditMarks();
}

// Each editor's buttons pass their own tab to the shared handlers; Play calls togglePlay with no
// tab at all.
void CMainWnd::on_btnRealTimeConfModifyPlay_clicked() { togglePlay(); }
void CMainWnd::on_btnRealTimeConfModifyBefore_clicked() { stepSentence(MainRealTimeConf, false); }
void CMainWnd::on_btnRealTimeConfModifyNext_clicked() { stepSentence(MainRealTimeConf, true); }
void CMainWnd::on_btnRealTimeConfModifySave_clicked() { saveEditor(MainRealTimeConf); }
void CMainWnd::on_btnRealTimeConfModifyBack_clicked() { leaveEditor(MainRealTimeConf); }
void CMainWnd::on_btnOffLineConfModifyPlay_clicked() { togglePlay(); }
void CMainWnd::on_btnOffLineConfModifyBefore_clicked() { stepSentence(MainOffLineConf, false); }
void CMainWnd::on_btnOffLineConfModifyNext_clicked() { stepSentence(MainOffLineConf, true); }
void CMainWnd::on_btnOffLineConfModifySave_clicked() { saveEditor(MainOffLineConf); }
void CMainWnd::on_btnOffLineConfModifyBack_clicked() { leaveEditor(MainOffLineConf); }
void CMainWnd::on_btnVoiceFastModifyPlay_clicked() { togglePlay(); }
void CMainWnd::on_btnVoiceFastModifyBefore_clicked() { stepSentence(MainVoiceFast, false); }
void CMainWnd::on_btnVoiceFastModifyNext_clicked() { stepSentence(MainVoiceFast, true); }
void CMainWnd::on_btnVoiceFastModifySave_clicked() { saveEditor(MainVoiceFast); }
void CMainWnd::on_btnVoiceFastModifyBack_clicked() { leaveEditor(MainVoiceFast); }
