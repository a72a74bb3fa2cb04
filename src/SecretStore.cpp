#include "SecretStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <qt5keychain/keychain.h>

#include <atomic>

namespace {

const char kService[] = "Varnexa";
// Read by the login thread's calls as well, so atomic.
std::atomic<int> g_answerTimeoutMs{5000};

bool sessionBusPresent()
{
    // Without a session bus the secret service library would try to start
    // one of its own (and, with it, an interactive keyring prompt).
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// The keychain library runs every job through one object on the thread that
// first used it; jobs from other threads would race with it. The login thread
// therefore has the GUI thread do the work and waits for the answer.
template<typename Result, typename Work>
Result onGuiThread(Work work)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return work();
    Result result{};
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection, &result);
    return result;
}

// Runs the job and waits for it; false when it failed or took too long. A job
// that times out deletes itself when it eventually ends.
bool runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(g_answerTimeoutMs.load(), &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        qDebug() << "secret service: no answer";
        return false;
    }
    return job->error() == QKeychain::NoError;
}

// Runs a job for the key; `finish` takes what the caller needs from it
// before the job goes away.
template<typename Result, typename Job, typename Finish>
Result runForKey(const QString &key, Job *job, Finish finish)
{
    job->setInsecureFallback(false);
    job->setKey(key);
    const bool ok = runJob(job);
    const Result result = finish(job, ok);
    if (!job->autoDelete())
        delete job;
    return result;
}

const auto succeeded = [](QKeychain::Job *, bool ok) { return ok; };

} // namespace

bool SecretStore::write(const QString &key, const QString &secret)
{
    if (!sessionBusPresent())
        return false;
    return onGuiThread<bool>([&] {
        auto job = new QKeychain::WritePasswordJob(QLatin1String(kService));
        job->setTextData(secret);
        return runForKey<bool>(key, job, succeeded);
    });
}

QString SecretStore::read(const QString &key)
{
    if (!sessionBusPresent())
        return QString();
    return onGuiThread<QString>([&] {
        return runForKey<QString>(key, new QKeychain::ReadPasswordJob(QLatin1String(kService)),
                                  [](QKeychain::ReadPasswordJob *job, bool ok) {
                                      return ok ? job->textData() : QString();
                                  });
    });
}

bool SecretStore::remove(const QString &key)
{
    if (!sessionBusPresent())
        return false;
    return onGuiThread<bool>([&] {
        return runForKey<bool>(key, new QKeychain::DeletePasswordJob(QLatin1String(kService)), succeeded);
    });
}

void SecretStore::setAnswerTimeout(int timeoutMs)
{
    g_answerTimeoutMs = timeoutMs;
}
