#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running terminal per user and data folder: the preferences, the record
// store and the day's log are not made to be shared. The first copy holds a
// lock file in the data folder and listens on a local socket named after the
// user and the folder; a later copy finds the lock taken, asks the running one
// to come to the front and ends. A lock left by a copy that crashed is taken
// over (its process is gone).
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
    bool listen();
    bool tellRunningCopy(int waitMs);

    QString m_folder;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
