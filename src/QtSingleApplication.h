#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;
class QLockFile;

// One running instance per user and working folder. The first instance holds
// a lock file and listens on a local socket; a later start finds the lock
// taken and can hand the first instance a message before it exits.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(const QString &id, int &argc, char **argv);
    ~QtSingleApplication() override;

    bool isRunning() const;
    bool sendMessage(const QString &message, int timeout = 5000);
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

public slots:
    // Un-minimises, raises and activates the activation window.
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void readMessage();

    QString m_socketName;
    QLockFile *m_lock = nullptr;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_window;
};
