#include "SecretStore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace {

const char kService[] = "Varnexa";
constexpr int kAnswerTimeoutMs = 5000;

bool sessionBusPresent()
{
    // Without a session bus the secret service library would try to start
    // one of its own (and, with it, an interactive keyring prompt).
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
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
    QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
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

} // namespace

bool SecretStore::write(const QString &key, const QString &secret)
{
    if (!sessionBusPresent())
        return false;
    auto job = new QKeychain::WritePasswordJob(QLatin1String(kService));
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    const bool ok = runJob(job);
    if (!job->autoDelete())
        delete job;
    return ok;
}

QString SecretStore::read(const QString &key)
{
    if (!sessionBusPresent())
        return QString();
    auto job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
    job->setInsecureFallback(false);
    job->setKey(key);
    const bool ok = runJob(job);
    QString secret;
    if (ok)
        secret = job->textData();
    if (!job->autoDelete())
        delete job;
    return secret;
}

bool SecretStore::remove(const QString &key)
{
    if (!sessionBusPresent())
        return false;
    auto job = new QKeychain::DeletePasswordJob(QLatin1String(kService));
    job->setInsecureFallback(false);
    job->setKey(key);
    const bool ok = runJob(job);
    if (!job->autoDelete())
        delete job;
    return ok;
}
