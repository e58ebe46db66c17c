#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLocalServer;

// One running terminal per user and per folder it writes: the preferences (in
// the data folder), the record store and the logs (in the documents folder)
// are not made to be shared. The first copy holds a lock file in each guarded
// folder and listens on a local socket named after the user and each folder; a
// later copy that finds any of the locks taken asks the copy holding it to come
// to the front and ends. A lock left by a copy that crashed is taken over (its
// process is gone).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        // This copy runs; activationRequested tells of later copies.
        First,
        // Another copy runs and has been asked to come to the front.
        Second,
        // Another copy holds the lock but did not answer, or the folder cannot
        // be written.
        Failed,
    };

    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    // Guards every folder given; the first is the one named in messages.
    explicit SingleInstance(QStringList folders, QObject *parent = nullptr);
    ~SingleInstance() override;

    // How long a second copy waits for the running one's socket, which may
    // still be starting.
    Claim claim(int waitMs = 3000);
    QString errorText() const { return m_error; }

    // The socket name for a folder: the user's id and a digest of the folder.
    static QString serverName(const QString &folder);
    static QString lockFilePath(const QString &folder);
    // Shows, raises and activates the application's visible top-level windows.
    static void raiseWindows();

Q_SIGNALS:
    void activationRequested();

private:
    bool listen(const QString &folder);
    bool tellRunningCopy(const QString &folder, int waitMs);

    QStringList m_folders;
    QString m_error;
    std::vector<std::unique_ptr<QLockFile>> m_locks;
    std::vector<QLocalServer *> m_servers;
};
