#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class HttpConnection;
class TolvBase;

// Where an upload's time goes (copy, part files, part posts, finish), at
// debug level; off unless asked for.
Q_DECLARE_LOGGING_CATEGORY(lcUploadPhases)

// The program's one audio upload worker: copies the audio file into
// data/voice under the record's id, posts the copy to the server in parts of
// 512000 bytes and finishes with a form post that marks it complete. The
// parts and the finish of the uploads of one run go over one kept-alive
// connection.
//
// Each start() takes a copy of the values set so far, so setters called while
// an upload runs never change it; an upload started while another runs waits
// for it to end.
//
// The reports (progress, message, completion) come on the thread that owns
// this object. An upload called off and then replaced by a later start()
// reports nothing more: its late cancel report is not taken for the new
// upload's.
//
// The part files of an upload are removed when it ends, however it ends.
//
// The owner ends it with shutdown() when the program quits (it also does so
// itself on the application's aboutToQuit and in its destructor): no upload
// outlives the application object.
class UploadVoiceThread : public QThread
{
    Q_OBJECT
public:
    static constexpr qint64 kPartSize = 512000;

    // The values of one upload; every field goes with it, empty or not.
    struct Fields
    {
        QString newId;
        QString userName;
        int userId = 0;
        QString taskName;
        QString modelName;
        QString modelNewId;
        QString speaker;
        QString canHuiRen;
        QString address;
        QString taskDate;
        QString filePath;
        QString path;
    };
    static constexpr int kShutdownTimeoutMs = 3000;

    UploadVoiceThread();
    ~UploadVoiceThread() override;

    void setNewId(QString newId);
    void setUserName(QString userName);
    void setUserId(int userId);
    void setTaskName(QString taskName);
    void setModelName(QString modelName);
    void setModelNewId(QString modelNewId);
    void setSpeaker(QString speaker);
    void setCanHuiRen(QString canHuiRen);
    void setAddress(QString address);
    void setTaskDate(QString taskDate);
    void setFilePath(QString filePath);
    void setPath(QString path);
    // Sets every value of the next upload at once.
    void setFields(const Fields &fields);

    void startUpload();
    // A running upload stops after the part it is sending; waiting ones are
    // called off.
    void stopUpload();
    // As stopUpload, and the running upload's request in flight is aborted,
    // so that the worker is free at once even when the server never answers.
    // Safe from any thread.
    void abortUpload();
    // Queues one upload with the values set so far and runs the worker when
    // it is idle (hides QThread::start, which would drop a second upload).
    // Does nothing once shut down.
    void start();
    // For quitting: calls every upload off, aborts the request in flight and
    // waits for the worker, at most timeoutMs. True when the worker has ended.
    // Later starts are refused. May be called from the thread that owns this
    // object only, and more than once.
    bool shutdown(int timeoutMs = kShutdownTimeoutMs);

    bool UploadFileVoiceTrans(const QString &filePath, const QString &path, int num, bool isFinish);

signals:
    void sign_sendMessage(QString msg, int msgType, int taskid);
    void sign_sendProgress(int progress);
    void sign_sendCompelete(QString newId, QString taskName, QString modelName, QString modelNewId,
                            QString speaker, QString canHuiRen, QString address, QString taskDate,
                            QString fileName, QString path);

protected:
    void run() override;

private:
    struct Values : Fields
    {
        std::shared_ptr<std::atomic<bool>> running;
        quint64 number = 0; // counts the starts: which upload a report is from
    };

    bool takeNext(HttpConnection *connection);
    void upload();
    bool prepareCopy(const QString &copyPath);
    bool copyInBlocks(const QString &copyPath);
    bool sendParts(const QString &copyPath, const QString &copyName, qint64 size, int partCount);
    // Hands a report of the running upload to the owner's thread, where it
    // is emitted unless the upload has been replaced meanwhile.
    void report(std::function<void()> emitReport);
    bool replaced(quint64 upload);
    // Logs the upload's end with what the server answered, and reports it.
    void fail(const char *key);
    // A failure that may come from the upload being called off.
    void failOrCancel();
    bool jobRunning() const;

    // Values as the setters left them (GUI side), guarded by m_lock.
    Fields m_fields;

    std::atomic<bool> m_IsRun{false};
    std::atomic<bool> m_shutDown{false};
    // The running upload's own request object (an abort ends it for good);
    // made by the worker for each upload, replaced under m_lock.
    std::unique_ptr<TolvBase> m_Request;

    QMutex m_lock;
    QQueue<Values> m_waiting;
    std::shared_ptr<std::atomic<bool>> m_activeRun; // the running upload's flag
    bool m_workerBusy = false;
    quint64 m_started = 0;      // uploads started so far
    quint64 m_calledOffUpTo = 0; // every upload up to this one was called off
    quint64 m_replacedUpTo = 0;  // ... and a later start replaced them
    Values m_job; // the worker's own copy; touched by the worker thread only
    // What the server answered to the current upload's last failed post (or
    // why no answer came), for the log; the worker thread's only.
    QString m_serverSaid;

    // Where the current upload's time went, in nanoseconds (a part's file
    // takes well under a millisecond); the worker thread's only.
    struct Phases
    {
        qint64 copyNs = 0;
        qint64 partFilesNs = 0; // waiting for the part files, cut alongside the posts
        qint64 partPostsNs = 0;
        qint64 finishNs = 0;
    };
    Phases m_phases;
};
