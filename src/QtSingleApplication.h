#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;
class QLockFile;

// One running instance per user and working folder. The first instance holds
// a lock file and listens on a local socket, both in the user's private
// runtime folder; a later start finds the lock taken and can hand the first
// instance a message before it exits.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString &id, int &argc, char **argv);
    ~QtSingleApplication() override;

    // True when this is not the first instance: another one holds the lock,
    // or the check could not be made (then lockError() says why). Either
    // way this instance must not run on.
    bool isRunning() const;
    // Why the check could not be made: a lock file that is not this user's,
    // a runtime folder that is not private, a lock that cannot be read or
    // made. Empty when the check was made. The program then ends with this
    // message instead of taking the situation for a running instance.
    QString lockError() const { return m_lockError; }
    bool sendMessage(const QString &message, int timeout = 5000);
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

    // The folder of the lock and the socket: $XDG_RUNTIME_DIR when it is a
    // private folder of this user, else a private folder of this user in the
    // temporary folder, made when missing. Empty, with *error set, when
    // neither is private. Callable before the application object exists.
    static QString runtimeFolder(QString *error = nullptr);
    // The lock file of the instance with the id in the working folder (the
    // current one when none is given); empty when there is no private
    // runtime folder.
    static QString lockFilePath(const QString &id, const QString &workFolder = QString());

public slots:
    // Un-minimises, raises and activates the activation window.
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    static QString instanceName(const QString &id, const QString &workFolder);
    void takeLock(const QString &folder);
    void readMessage();

    QString m_socketName;
    QString m_lockError;
    QLockFile *m_lock = nullptr;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
};
