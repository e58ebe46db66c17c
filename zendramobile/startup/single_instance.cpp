/*
 * Lets one copy run by pairing a lock file with a local socket for each folder. The locks decide
 * who runs; the sockets only carry a short exchange, "activate" from the later copy and "ok" from
 * the running one. claim() takes the locks for the whole list before it opens a socket, and gives
 * them back when it cannot go on. On the running side the message ends in activationRequested, to
 * which a caller can connect raiseWindows().
 */
#include "startup/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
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
    : SingleInstance(QStringList{std::move(folder)}, parent)
{}

SingleInstance::SingleInstance(QStringList folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
{
    // An empty name stands for no folder. A folder listed twice would make claim() run into its
    // own lock and take it for another copy's.
    m_folders.removeAll(QString());
    m_folders.removeDuplicates();
}

SingleInstance::~SingleInstance()
{
    for (QLocalServer *server : m_servers) {
        server->close();
    }
}

QString SingleInstance::serverName(const QString &folder)
{
    // Both copies must arrive at the same name, so the path is cleaned first: a trailing or
    // doubled slash changes nothing. 16 hex digits, 8 bytes of the digest, keep the name short
    // however long the path is, as socket paths have a small length limit.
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
    for (const QString &folder : std::as_const(m_folders)) {
        if (!QDir().mkpath(folder)) {
            m_error = QStringLiteral("cannot create the folder ") + folder;
            m_locks.clear();
            return Claim::Failed;
        }
        auto lock = std::make_unique<QLockFile>(lockFilePath(folder));
        // Only a lock whose process is gone is stale; a running copy keeps its lock
        // however long it runs.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            // It names the process only, but is kept to its owner as every
            // other file of the program.
            QFile::setPermissions(lock->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_locks.push_back(std::move(lock));
            continue;
        }
        // The locks taken so far go: this copy will not run.
        m_locks.clear();
        // LockFailedError means that another holder has the lock; other errors mean the file could
        // not be made, so there is no copy to ask.
        if (lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot write the lock file ") + lock->fileName();
            return Claim::Failed;
        }
        if (tellRunningCopy(folder, waitMs)) {
            return Claim::Second;
        }
        // Stays 0 in the message when the lock file cannot be read.
        qint64 pid = 0;
        QString host;
        QString application;
        lock->getLockInfo(&pid, &host, &application);
        m_error = QStringLiteral("another copy (process %1) holds %2 and does not answer")
                      .arg(pid)
                      .arg(lock->fileName());
        return Claim::Failed;
    }
    // Only with the locks held may listen() remove old socket files; earlier it could remove the
    // one a running copy listens on.
    for (const QString &folder : std::as_const(m_folders)) {
        if (!listen(folder)) {
            m_locks.clear();
            return Claim::Failed;
        }
    }
    return Claim::First;
}

bool SingleInstance::listen(const QString &folder)
{
    const QString name = serverName(folder);
    // A socket file left by a copy that crashed; the lock says no copy runs.
    QLocalServer::removeServer(name);
    auto *server = new QLocalServer(this);
    m_servers.push_back(server);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        m_error = QStringLiteral("cannot listen on ") + name + QStringLiteral(": ") + server->errorString();
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Anything else on the socket is not ours to act on.
                if (!socket->canReadLine()) {
                    // The message is 9 bytes with its line end. Fewer bytes without a line end may
                    // be its beginning, so the next readyRead is awaited; more cannot become it.
                    if (socket->bytesAvailable() > kActivate.size()) {
                        socket->abort();
                    }
                    return;
                }
                const QByteArray line = socket->readLine(kActivate.size() + 1);
                if (line == kActivate) {
                    socket->write(kAnswer);
                    // Sent before the signal, because directly connected slots run inside the emit
                    // and the other copy waits only until its deadline.
                    socket->flush();
                    Q_EMIT activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::tellRunningCopy(const QString &folder, int waitMs)
{
    // One deadline covers connecting, writing and reading together, not each of them.
    const QDeadlineTimer deadline(waitMs);
    const QString name = serverName(folder);
    // At least one attempt is made, even with a wait of 0. The floor of 1 ms below gives each step
    // a short last chance once the time is up.
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
            socket.write(kActivate);
            if (socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))) &&
                socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
                return socket.readLine(kAnswer.size() + 1) == kAnswer;
            }
            // A copy that accepts the connection but stays silent is not asked again.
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
        // A minimized window still counts as visible in Qt, so it gets past the check above and is
        // restored here.
        if (window->isMinimized()) {
            window->showNormal();
        }
        window->raise();
        window->activateWindow();
    }
}
