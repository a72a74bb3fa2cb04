#include "QtSingleApplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can enter: a real folder (not a link), owned by
// the user, with no rights for group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
           && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
{
    m_socketName = instanceName(id, QDir::currentPath());
    const QString folder = runtimeFolder(&m_lockError);
    if (!folder.isEmpty())
        takeLock(folder);
    if (!m_lockError.isEmpty())
        qCritical().noquote() << "single instance:" << m_lockError;
}

QtSingleApplication::~QtSingleApplication()
{
    delete m_lock;
}

QString QtSingleApplication::instanceName(const QString &id, const QString &workFolder)
{
    // The program keeps all its state in its working folder, so each folder is
    // an installation of its own with an instance of its own.
    const QByteArray scope = QByteArray::number(uint(::getuid())) + '|' + workFolder.toUtf8();
    return id + QLatin1Char('-')
           + QString::fromLatin1(QCryptographicHash::hash(scope, QCryptographicHash::Sha1).toHex().left(16));
}

QString QtSingleApplication::runtimeFolder(QString *error)
{
    // The shared temporary folder is open to every local user: a lock or
    // socket there under a name anyone can work out could be planted by
    // someone else. Only a folder of this user's own will do.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir(runtime).absolutePath();
    const QString own = QDir::temp().filePath(QStringLiteral("varnexa-%1").arg(uint(::getuid())));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    if (error)
        *error = QStringLiteral("文件夹%1不是当前用户的私有文件夹，无法确认程序是否已在运行").arg(own);
    return QString();
}

QString QtSingleApplication::lockFilePath(const QString &id, const QString &workFolder)
{
    const QString folder = runtimeFolder();
    const QString work = workFolder.isEmpty() ? QDir::currentPath() : QDir(workFolder).canonicalPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + instanceName(id, work) + QStringLiteral(".lock");
}

void QtSingleApplication::takeLock(const QString &folder)
{
    const QString lockPath = folder + QLatin1Char('/') + m_socketName + QStringLiteral(".lock");
    m_lock = new QLockFile(lockPath);
    // Never stale by age; a lock whose process has gone is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_socketName = folder + QLatin1Char('/') + m_socketName;
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(m_socketName);
        m_server->listen(m_socketName);
        connect(m_server, &QLocalServer::newConnection, this, &QtSingleApplication::readMessage);
        return;
    }
    m_socketName = folder + QLatin1Char('/') + m_socketName;
    // Only a lock of this user's own, held by a live process, means that the
    // program runs already; anything else must not pass for that.
    QFileInfo info(lockPath);
    if (m_lock->error() != QLockFile::LockFailedError)
        m_lockError = QStringLiteral("无法使用锁文件%1，无法确认程序是否已在运行").arg(lockPath);
    else if (info.ownerId() != ::getuid())
        m_lockError = QStringLiteral("锁文件%1不属于当前用户，无法确认程序是否已在运行").arg(lockPath);
}

bool QtSingleApplication::isRunning() const
{
    return m_server == nullptr;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (!isRunning() || !m_lockError.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(timeout))
        return false;
    QDataStream out(&socket);
    out << message;
    return socket.waitForBytesWritten(timeout);
}

void QtSingleApplication::readMessage()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto deliver = [this, socket] {
        QDataStream in(socket);
        in.startTransaction();
        QString message;
        in >> message;
        if (in.commitTransaction())
            emit messageReceived(message);
    };
    connect(socket, &QLocalSocket::readyRead, this, deliver);
    // The message may already have arrived with the connection.
    if (socket->bytesAvailable() > 0)
        deliver();
}

void QtSingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    disconnect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
    if (activateOnMessage)
        connect(this, &QtSingleApplication::messageReceived, this, &QtSingleApplication::activateWindow);
}

QWidget *QtSingleApplication::activationWindow() const
{
    return m_window;
}

void QtSingleApplication::activateWindow()
{
    if (!m_window)
        return;
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->activateWindow();
}
