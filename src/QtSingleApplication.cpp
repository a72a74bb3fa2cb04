#include "QtSingleApplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QWidget>

#include <unistd.h>

QtSingleApplication::QtSingleApplication(const QString &id, int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The program keeps all its state in its working folder, so each folder is
    // an installation of its own with an instance of its own.
    const QByteArray scope = QByteArray::number(uint(::getuid())) + '|' + QDir::currentPath().toUtf8();
    m_socketName = id + QLatin1Char('-')
                   + QString::fromLatin1(QCryptographicHash::hash(scope, QCryptographicHash::Sha1).toHex().left(16));
    m_lock = new QLockFile(QDir::temp().filePath(m_socketName + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0))
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketName);
    m_server->listen(m_socketName);
    connect(m_server, &QLocalServer::newConnection, this, &QtSingleApplication::readMessage);
}

QtSingleApplication::~QtSingleApplication()
{
    delete m_lock;
}

bool QtSingleApplication::isRunning() const
{
    return m_server == nullptr;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (!isRunning())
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
