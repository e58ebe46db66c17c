/*
 * Turns QtKeychain's signal-based jobs into awaitable calls with a time limit. read() and write()
 * each set up a job, hand it to runJob() and look at the job's error only if it answered in time.
 * The job owns its own lifetime, so the callers hold it through a guarded pointer.
 */
#include "core/storage/keychain_key_backend.h"

#include "core/utils/app_clock.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <QPointer>

namespace {

// Finishes with true when the job answered, false when the time-out came first.
class JobWait : public QObject
{
    Q_OBJECT
public:
    JobWait(QKeychain::Job *job, int timeoutMs)
    {
        m_timer.setSingleShot(true);
        connect(job, &QKeychain::Job::finished, this, [this]() { finish(true); });
        connect(&m_timer, &AppTimer::timeout, this, [this]() { finish(false); });
        m_timer.start(timeoutMs);
    }

Q_SIGNALS:
    void done(bool answered);

private:
    // The answer and the time-out can both arrive; the first one decides, and done is emitted
    // once.
    void finish(bool answered)
    {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_timer.stop();
        Q_EMIT done(answered);
    }

    AppTimer m_timer;
    bool m_finished = false;
};

// The wait object connects to the job before the job starts, so the finished signal has a listener
// from the beginning. It lives in the coroutine's frame and therefore lasts until the await is
// over.
QCoro::Task<bool> runJob(QKeychain::Job *job, int timeoutMs)
{
    JobWait wait(job, timeoutMs);
    // The job deletes itself once it has finished, also after a time-out.
    job->setAutoDelete(true);
    job->start();
    const bool answered = co_await qCoro(&wait, &JobWait::done);
    co_return answered;
}

} // namespace

KeychainKeyBackend::KeychainKeyBackend(QString service, QString entry, int timeoutMs)
    : m_service(std::move(service))
    , m_entry(std::move(entry))
    , m_timeoutMs(timeoutMs)
{}

QCoro::Task<MasterKeyBackend::ReadResult> KeychainKeyBackend::read()
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_entry);
    // The job deletes itself, so a plain pointer could dangle after the await; this one turns null
    // instead.
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    const bool answered = co_await runJob(job, m_timeoutMs);
    ReadResult result;
    if (!answered || !guard) {
        result.status = Status::unavailable;
        result.error = QStringLiteral("no answer from the credential store");
        co_return result;
    }
    switch (guard->error()) {
    case QKeychain::NoError:
        result.status = Status::found;
        result.key = guard->binaryData();
        break;
    case QKeychain::EntryNotFound:
        result.status = Status::notFound;
        break;
    // Other errors, such as a refused access, do not prove that the entry is absent. Reporting
    // them as unavailable keeps load() from writing a fresh key over an existing one.
    default:
        result.status = Status::unavailable;
        result.error = guard->errorString();
        break;
    }
    co_return result;
}

QCoro::Task<bool> KeychainKeyBackend::write(const QByteArray &key)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_entry);
    job->setBinaryData(key);
    QPointer<QKeychain::WritePasswordJob> guard(job);
    const bool answered = co_await runJob(job, m_timeoutMs);
    // Only a confirmed write counts; a time-out is answered as not stored.
    co_return answered &&guard && guard->error() == QKeychain::NoError;
}

#include "keychain_key_backend.moc"
