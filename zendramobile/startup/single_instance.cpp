#include "startup/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
}

QString SingleInstance::serverName(const QString &folder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(folder).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStringLiteral("zendra-%1-%2").arg(unsigned(geteuid())).arg(QString::fromLatin1(digest));
}

QString SingleInstance::lockFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("zendra.lock"));
}

SingleInstance::Claim SingleInstance::claim(int waitMs)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create the data folder ") + m_folder;
        return Claim::Failed;
    }
    m_lock = std::make_unique<QLockFile>(lockFilePath(m_folder));
    // Only a lock whose process is gone is stale; a running copy keeps its lock
    // however long it runs.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return listen() ? Claim::First : Claim::Failed;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        m_error = QStringLiteral("cannot write the lock file ") + m_lock->fileName();
        return Claim::Failed;
    }
    if (tellRunningCopy(waitMs)) {
        return Claim::Second;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    m_lock->getLockInfo(&pid, &host, &application);
    m_error = QStringLiteral("another copy (process %1) holds %2 and does not answer")
                  .arg(pid)
                  .arg(m_lock->fileName());
    return Claim::Failed;
}

bool SingleInstance::listen()
{
    const QString name = serverName(m_folder);
    // A socket file left by a copy that crashed; the lock says no copy runs.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        m_error = QStringLiteral("cannot listen on ") + name + QStringLiteral(": ") + m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Anything else on the socket is not ours to act on.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kActivate.size()) {
                        socket->abort();
                    }
                    return;
                }
                const QByteArray line = socket->readLine(kActivate.size() + 1);
                if (line == kActivate) {
                    socket->write(kAnswer);
                    socket->flush();
                    Q_EMIT activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::tellRunningCopy(int waitMs)
{
    const QDeadlineTimer deadline(waitMs);
    const QString name = serverName(m_folder);
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
            socket.write(kActivate);
            if (socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))) &&
                socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
                return socket.readLine(kAnswer.size() + 1) == kAnswer;
            }
            return false;
        }
        // The running copy may have taken the lock and not yet listen.
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

void SingleInstance::raiseWindows()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible()) {
            continue;
        }
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    }
}
