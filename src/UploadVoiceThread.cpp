#include "UploadVoiceThread.h"

#include "CommonUtils.h"
#include "PartCutter.h"
#include "Public/TolvBase/HttpConnection.h"
#include "Public/TolvBase/TolvBase.h"
#include "public/OwnerOnlyFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcUploadPhases, "varnexa.upload.phases", QtInfoMsg)

namespace {

constexpr qint64 kCopyBlock = 8 << 20;

// The id and the suffix become file names under data/voice and
// data/transcache: nothing but the system's ids (32 lower-case hex digits,
// or the decimal task id a check-in sample goes up under) and a short
// alphanumeric suffix may reach the file system.
bool isValidId(const QString &id)
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}|[1-9][0-9]{0,9}")));
    return re.match(id).hasMatch();
}

bool suffixOf(const QString &filePath, QString *suffix)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{0,10}")));
    const QString name = QFileInfo(filePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    *suffix = dot < 0 ? QString() : name.mid(dot + 1);
    return re.match(*suffix).hasMatch();
}

QString voiceFolder()
{
    return QStringLiteral("%1/%2").arg(CommonUtils::getCurrentPath(), QStringLiteral("data/voice"));
}

QString partFolder()
{
    return CommonUtils::getCurrentPath() + QStringLiteral("/data/") + QStringLiteral("transcache/");
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

UploadVoiceThread::UploadVoiceThread()
    : m_Request(std::make_unique<TolvBase>())
{
    // Whoever owns the worker, quitting ends its upload while the
    // application object still exists.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { shutdown(); });
}

UploadVoiceThread::~UploadVoiceThread()
{
    if (!shutdown()) {
        // Every step of an upload ends on the abort; only a file system that
        // hangs keeps it, and a running thread must not be destroyed.
        qWarning() << "upload worker: still ending after" << kShutdownTimeoutMs << "ms, waiting on";
        wait();
    }
}

void UploadVoiceThread::setNewId(QString newId) { QMutexLocker l(&m_lock); m_fields.newId = newId; }
void UploadVoiceThread::setUserName(QString userName) { QMutexLocker l(&m_lock); m_fields.userName = userName; }
void UploadVoiceThread::setUserId(int userId) { QMutexLocker l(&m_lock); m_fields.userId = userId; }
void UploadVoiceThread::setTaskName(QString taskName) { QMutexLocker l(&m_lock); m_fields.taskName = taskName; }
void UploadVoiceThread::setModelName(QString modelName) { QMutexLocker l(&m_lock); m_fields.modelName = modelName; }
void UploadVoiceThread::setModelNewId(QString modelNewId) { QMutexLocker l(&m_lock); m_fields.modelNewId = modelNewId; }
void UploadVoiceThread::setSpeaker(QString speaker) { QMutexLocker l(&m_lock); m_fields.speaker = speaker; }
void UploadVoiceThread::setCanHuiRen(QString canHuiRen) { QMutexLocker l(&m_lock); m_fields.canHuiRen = canHuiRen; }
void UploadVoiceThread::setAddress(QString address) { QMutexLocker l(&m_lock); m_fields.address = address; }
void UploadVoiceThread::setTaskDate(QString taskDate) { QMutexLocker l(&m_lock); m_fields.taskDate = taskDate; }
void UploadVoiceThread::setFilePath(QString filePath) { QMutexLocker l(&m_lock); m_fields.filePath = filePath; }
void UploadVoiceThread::setPath(QString path) { QMutexLocker l(&m_lock); m_fields.path = path; }

void UploadVoiceThread::setFields(const Fields &fields)
{
    QMutexLocker l(&m_lock);
    m_fields = fields;
}

void UploadVoiceThread::startUpload()
{
    m_IsRun = true;
}

void UploadVoiceThread::stopUpload()
{
    m_IsRun = false;
    QMutexLocker lock(&m_lock);
    m_calledOffUpTo = m_started;
    if (m_activeRun)
        *m_activeRun = false;
    for (const Values &v : qAsConst(m_waiting))
        *v.running = false;
}

void UploadVoiceThread::abortUpload()
{
    stopUpload();
    QMutexLocker lock(&m_lock);
    if (m_activeRun)
        m_Request->abort();
}

bool UploadVoiceThread::shutdown(int timeoutMs)
{
    m_shutDown = true;
    abortUpload();
    return wait(timeoutMs);
}

void UploadVoiceThread::start()
{
    if (m_shutDown)
        return;
    QMutexLocker lock(&m_lock);
    // The uploads called off so far are replaced by this one: what they
    // report from now on is not this one's.
    m_replacedUpTo = m_calledOffUpTo;
    Values v;
    static_cast<Fields &>(v) = m_fields;
    v.running = std::make_shared<std::atomic<bool>>(m_IsRun.load());
    v.number = ++m_started;
    m_waiting.enqueue(v);
    if (m_workerBusy)
        return; // the worker takes it when the current upload has ended
    m_workerBusy = true;
    lock.unlock();
    // A worker that found nothing more to do may still be on its way out.
    wait();
    QThread::start();
}

bool UploadVoiceThread::takeNext(HttpConnection *connection)
{
    QMutexLocker lock(&m_lock);
    if (m_waiting.isEmpty() || m_shutDown) {
        m_activeRun.reset();
        m_Request->setConnection(nullptr);
        m_workerBusy = false;
        return false;
    }
    m_job = m_waiting.dequeue();
    m_serverSaid.clear();
    m_activeRun = m_job.running;
    // A request object of its own: aborting this upload leaves the next one's alone.
    m_Request = std::make_unique<TolvBase>();
    m_Request->setConnection(connection);
    return true;
}

void UploadVoiceThread::run()
{
    // The parts and the finish of every upload of this run go over one
    // kept-alive connection instead of a new one per request.
    HttpConnection connection;
    while (takeNext(&connection))
        upload();
}

bool UploadVoiceThread::jobRunning() const
{
    return *m_job.running;
}

void UploadVoiceThread::report(std::function<void()> emitReport)
{
    // Asked when the report arrives, not when it is sent: a start() while the
    // report waits in the queue replaces the upload too.
    const quint64 upload = m_job.number;
    QMetaObject::invokeMethod(
        this,
        [this, upload, emitReport = std::move(emitReport)] {
            if (!replaced(upload))
                emitReport();
        },
        Qt::QueuedConnection);
}

bool UploadVoiceThread::replaced(quint64 upload)
{
    QMutexLocker lock(&m_lock);
    return upload <= m_replacedUpTo;
}

void UploadVoiceThread::fail(const char *key)
{
    const QString message = tr(key);
    const QString upload = QStringLiteral("upload %1 (%2)").arg(m_job.newId, m_job.path);
    if (qstrcmp(key, "CANCEL_UPLOAD_AUDIO") == 0)
        qInfo().noquote() << upload << "called off";
    else if (m_serverSaid.isEmpty())
        qWarning().noquote() << upload << "failed:" << message;
    else
        qWarning().noquote() << upload << "failed:" << message << QStringLiteral("(%1)").arg(m_serverSaid);
    report([this, message] { emit sign_sendMessage(message, 0, 0); });
}

void UploadVoiceThread::failOrCancel()
{
    fail(jobRunning() ? "UNABLE_UPLOAD_AUDIO" : "CANCEL_UPLOAD_AUDIO");
}

void UploadVoiceThread::upload()
{
    if (!jobRunning()) {
        fail("CANCEL_UPLOAD_AUDIO");
        return;
    }
    QString suffix;
    if (!isValidId(m_job.newId) || !suffixOf(m_job.filePath, &suffix)) {
        qDebug() << "upload refused: unusable record id or file suffix" << m_job.newId << m_job.filePath;
        fail("UNABLE_UPLOAD_AUDIO");
        return;
    }
    if (!OwnerOnlyFile::makeFolder(voiceFolder())) {
        fail("PELEASE_UPLOAD_VOICE");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QString copyPath = QStringLiteral("%1/%2.%3").arg(voiceFolder(), m_job.newId, suffix);
    if (!prepareCopy(copyPath)) {
        fail(jobRunning() ? "PELEASE_UPLOAD_VOICE" : "CANCEL_UPLOAD_AUDIO");
        return;
    }
    m_phases = Phases();
    m_phases.copyNs = clock.nsecsElapsed();
    QFile copy(copyPath);
    if (!copy.open(QIODevice::ReadOnly)) {
        fail("UNABLE_UPLOAD_AUDIO");
        return;
    }
    const qint64 size = copy.size();
    const int partCount = int(size / kPartSize + (size % kPartSize ? 1 : 0));
    copy.close();
    if (!CommonUtils::deleteDir(partFolder()) || !OwnerOnlyFile::makeFolder(partFolder())) {
        fail("UNABLE_UPLOAD_AUDIO");
        return;
    }
    const QString copyName = QFileInfo(copyPath).fileName();
    if (!sendParts(copyPath, copyName, size, partCount))
        return;
    if (!jobRunning()) {
        fail("CANCEL_UPLOAD_AUDIO");
        return;
    }
    clock.start();
    if (!UploadFileVoiceTrans(copyName, m_job.path, partCount, true)) {
        failOrCancel();
        return;
    }
    m_phases.finishNs = clock.nsecsElapsed();
    const auto ms = [](qint64 ns) { return ns / 1000000; };
    qCDebug(lcUploadPhases).nospace() << "upload phases: copy " << ms(m_phases.copyNs) << " ms, part files "
                                      << ms(m_phases.partFilesNs) << " ms, part posts " << ms(m_phases.partPostsNs)
                                      << " ms, finish " << ms(m_phases.finishNs) << " ms, " << partCount << " parts";
    const Values job = m_job;
    report([this, job, copyName] {
        emit sign_sendCompelete(job.newId, job.taskName, job.modelName, job.modelNewId, job.speaker, job.canHuiRen,
                                job.address, job.taskDate, copyName, job.path);
    });
}

bool UploadVoiceThread::prepareCopy(const QString &copyPath)
{
    // The source may already be the copy (an earlier upload of the same
    // record): it must not be removed before it is read.
    if (sameFile(m_job.filePath, copyPath))
        return true;
    if (QFile::exists(copyPath))
        QFile::remove(copyPath);
    return copyInBlocks(copyPath);
}

// Copies the source block by block, so that calling the upload off (and
// quitting) does not wait for a long copy; a copy left unfinished is removed.
bool UploadVoiceThread::copyInBlocks(const QString &copyPath)
{
    QFile source(m_job.filePath);
    QFile copy(copyPath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        || !OwnerOnlyFile::open(copy, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const qint64 size = source.size();
    bool ok = true;
    for (qint64 done = 0; ok && done < size; done += kCopyBlock)
        ok = PartCutter::copyRange(source, done, copy, done, qMin(kCopyBlock, size - done)) && jobRunning();
    copy.close();
    if (!ok)
        copy.remove();
    return ok;
}

// Sends every part; false when the upload has ended (failure reported).
// Stops early, returning true, when the upload was called off. The part
// files are cut a few parts ahead of the posts; however this ends, every
// part file made is removed again (posted, cut ahead, or cut short by a
// failed write): the server has what it took, and the next upload starts
// from the copy.
bool UploadVoiceThread::sendParts(const QString &copyPath, const QString &copyName, qint64 size,
                                  int partCount)
{
    const auto partPath = [&copyName](int i) { return QStringLiteral("%1%2.%3").arg(partFolder(), copyName).arg(i); };
    PartCutter cutter(copyPath, size, kPartSize, partCount, partPath);
    QElapsedTimer clock;
    bool ok = true;
    for (int i = 1; i <= partCount; ++i) {
        clock.start();
        const bool written = cutter.waitFor(i);
        m_phases.partFilesNs += clock.nsecsElapsed();
        if (!written) {
            fail("UNABLE_UPLOAD_AUDIO");
            ok = false;
            break;
        }
        clock.start();
        const bool sent = UploadFileVoiceTrans(partPath(i), m_job.path, i, false);
        m_phases.partPostsNs += clock.nsecsElapsed();
        if (!sent) {
            failOrCancel();
            ok = false;
            break;
        }
        const int progress = int(qint64(i) * 100 / partCount);
        report([this, progress] { emit sign_sendProgress(progress); });
        if (!jobRunning())
            break;
    }
    const int made = cutter.stop();
    for (int i = 1; i <= made; ++i)
        QFile::remove(partPath(i));
    return ok;
}

bool UploadVoiceThread::UploadFileVoiceTrans(const QString &filePath, const QString &path, int num,
                                             bool isFinish)
{
    const QString url = QStringLiteral("%1/uploadvoice").arg(CommonUtils::getAppConfigSerUrl());
    m_Request->initParam();
    m_Request->addQueryParam(QStringLiteral("username"), m_job.userName);
    const QString fileName = QFileInfo(filePath).fileName();
    QByteArray reply;
    if (!isFinish) {
        m_Request->addQueryParam(QStringLiteral("isUploaded"), QStringLiteral("false"));
        m_Request->addQueryParam(QStringLiteral("partCount"), QString::number(num));
        m_Request->addQueryParam(QStringLiteral("fileName"), fileName);
        m_Request->addQueryParam(QStringLiteral("file"), filePath);
        reply = m_Request->postUpfile(url);
    } else {
        m_Request->addQueryParam(QStringLiteral("isUploaded"), QStringLiteral("true"));
        m_Request->addQueryParam(QStringLiteral("fileName"), fileName);
        m_Request->addQueryParam(QStringLiteral("partCount"), QString::number(num));
        m_Request->addQueryParam(QStringLiteral("path"), path);
        reply = m_Request->postData(url);
    }
    const QString post = isFinish ? QStringLiteral("finish") : QStringLiteral("part %1").arg(num);
    // No reply body: the request says why (the server's HTTP error status,
    // or what kept its reply from coming), and this upload's one line says it.
    if (reply.isEmpty()) {
        const QString why = m_Request->failure();
        m_serverSaid =
            QStringLiteral("%1: %2").arg(post, why.isEmpty() ? QStringLiteral("the server's reply was empty") : why);
        return false;
    }
    const QJsonObject obj = QJsonDocument::fromJson(reply).object();
    const QString status = obj.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("success"))
        return true;
    const QString message = obj.value(QStringLiteral("message")).toString();
    m_serverSaid = obj.contains(QStringLiteral("status")) ? QStringLiteral("%1: the server said: %2").arg(post, message)
                                                          : QStringLiteral("%1: no usable reply from the server").arg(post);
    return false;
}
