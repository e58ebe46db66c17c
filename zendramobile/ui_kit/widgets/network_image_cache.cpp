/*
 * Answers requests for https images from memory, then from disk, and last from the network,
 * writing what was fetched back into both. loadImage() queues callers per address in m_pending;
 * startImageDownload() awaits download(), decodes the body, hands it to remember() and then
 * answers the queue. fetch() uses the same download() but neither the queue nor the cache. The
 * downloads are coroutines, so after a co_await the object may be gone or closing, which QPointer
 * and m_closing cover. instance() makes the one shared object and registers shutDown() to run as
 * the application object is destroyed.
 */
#include "ui_kit/widgets/network_image_cache.h"

#include "core/network/zendra_http_overrides.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStandardPaths>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>

namespace {

// Memory cache budget in kilobytes (QCache cost units).
constexpr int kMemoryBudgetKb = 32 * 1024;

std::unique_ptr<NetworkImageCache> &holder()
{
    static std::unique_ptr<NetworkImageCache> cache;
    return cache;
}

QImage decode(const QByteArray &body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read();
}

// The address as it may be logged: no user information and no query.
QString loggable(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace

NetworkImageCache &NetworkImageCache::instance()
{
    // Also true again after resetForTest() or shutDown(), so a later call makes a fresh cache and
    // registers the routine anew.
    if (!holder()) {
        holder().reset(new NetworkImageCache);
        qAddPostRoutine(&NetworkImageCache::shutDown);
    }
    return *holder();
}

void NetworkImageCache::resetForTest()
{
    // Taken off here because the next instance() adds it again; otherwise it would be registered
    // twice.
    qRemovePostRoutine(&NetworkImageCache::shutDown);
    holder().reset();
}

void NetworkImageCache::shutDown()
{
    NetworkImageCache *cache = holder().get();
    if (!cache) {
        return;
    }
    // Set before the aborts: a download they resume sees the flag and returns nothing, so fetch()
    // stays silent, and the emptied m_pending leaves no image callbacks to run.
    cache->m_closing = true;
    cache->m_pending.clear();
    const QList<QNetworkReply *> replies = cache->m_client->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies) {
        reply->abort();
    }
    // A download learns of its end through the event loop, which does not
    // turn again at exit.
    if (QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents();
    }
    // Comes last because the coroutines resumed above still read m_closing and m_pending.
    holder().reset();
}

NetworkImageCache::NetworkImageCache()
    : m_client(ZendraHttpOverrides::createHttpClient(this))
{
    m_memory.setMaxCost(kMemoryBudgetKb);
    // What an earlier run (or an earlier, larger budget) left is trimmed now,
    // not only when the next image is written.
    trimFolder(cacheFolder(), kDiskBudgetBytes);
}

NetworkImageCache::~NetworkImageCache() = default;

// Only over TLS: an http address (a white-label logo) keeps the placeholder.
bool NetworkImageCache::isWebAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString NetworkImageCache::keyOf(const QUrl &url)
{
    // The hex digest is 64 characters without separators, so it serves both as memory key and as
    // file name. The whole encoded address counts: another query string gives another entry.
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex());
}

QString NetworkImageCache::cacheFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/network_images");
}

QString NetworkImageCache::cacheFileOf(const QUrl &url) const
{
    return cacheFolder() + QLatin1Char('/') + keyOf(url);
}

bool NetworkImageCache::isInMemory(const QUrl &url) const
{
    return m_memory.contains(keyOf(url));
}

// Answers nothing for a missing, oversized, expired or undecodable entry, and deletes the file in
// the last three cases, so that the caller falls through to a download which writes it anew.
std::optional<QImage> NetworkImageCache::readDisk(const QUrl &url)
{
    QFile file(cacheFileOf(url));
    if (!file.exists()) {
        return std::nullopt;
    }
    if (file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly)) {
        file.remove();
        return std::nullopt;
    }
    const QDateTime now = AppClock::current().currentDateTimeUtc();
    const QDateTime fetched = file.fileTime(QFileDevice::FileModificationTime);
    // With kMaxAgeDays at 7, an entry fetched on the 1st at noon is served until the 8th at noon.
    // Reading it does not extend this, as only the access time is renewed.
    if (!fetched.isValid() || fetched.addDays(kMaxAgeDays) < now) {
        // Too old to trust: fetched again.
        file.close();
        file.remove();
        return std::nullopt;
    }
    const QImage image = decode(file.readAll());
    // Renewed on use, so the budget removes the entries used longest ago.
    file.setFileTime(now, QFileDevice::FileAccessTime);
    file.close();
    if (image.isNull()) {
        // A damaged entry is fetched again.
        file.remove();
        return std::nullopt;
    }
    return image;
}

void NetworkImageCache::keepInMemory(const QString &key, const QImage &image)
{
    // The cost is clamped to 1..kMemoryBudgetKb. A 10 x 10 image of 400 bytes would divide to 0
    // and count for nothing; a 4000 x 3000 one at 4 bytes a pixel comes to 46875, and QCache drops
    // an object dearer than its maximum, so it is entered as 32768 and pushes out the others.
    const qsizetype kilobytes = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    m_memory.insert(key, new QImage(image), int(std::min<qsizetype>(kilobytes, kMemoryBudgetKb)));
}

void NetworkImageCache::remember(const QUrl &url, const QImage &image, const QByteArray &body)
{
    // Done before the disk is touched, so a failed write still leaves the image usable for this
    // run.
    keepInMemory(keyOf(url), image);
    if (!QDir().mkpath(cacheFolder())) {
        Log::e(QStringLiteral("Network image cache: cannot make ") + cacheFolder());
        return;
    }
    QSaveFile file(cacheFileOf(url));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a write that fails
    // midway leaves no partial entry under the key.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        Log::e(QStringLiteral("Network image cache: cannot write ") + file.fileName());
        return;
    }
    {
        // Fetched and used now, on the program's clock.
        const QDateTime now = AppClock::current().currentDateTimeUtc();
        // The file is reopened because commit() has closed it and setFileTime() needs an open
        // file. ReadWrite keeps the contents, where WriteOnly alone would truncate them.
        // readDisk() compares these times with the same clock.
        QFile written(cacheFileOf(url));
        if (written.open(QIODevice::ReadWrite)) {
            written.setFileTime(now, QFileDevice::FileModificationTime);
            written.setFileTime(now, QFileDevice::FileAccessTime);
        }
    }
    trimFolder(cacheFolder(), kDiskBudgetBytes, keyOf(url));
}

qint64 NetworkImageCache::trimFolder(const QString &folder, qint64 maxBytes, const QString &keep)
{
    QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    // Used longest ago first.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileTime(QFileDevice::FileAccessTime) < b.fileTime(QFileDevice::FileAccessTime);
    });
    qint64 total = 0;
    for (const QFileInfo &entry : entries) {
        total += entry.size();
    }
    for (const QFileInfo &entry : entries) {
        // For example, files of 30, 20 and 25 MiB, oldest first, total 75 against a budget of 64:
        // the first goes, 45 is left and the loop stops.
        if (total <= maxBytes) {
            break;
        }
        // The kept file still counts in the total, so the result can exceed maxBytes when it is
        // larger than the budget by itself.
        if (entry.fileName() == keep) {
            continue;
        }
        // A file that cannot be removed stays in the total, and the loop makes up for it with more
        // recently used ones.
        if (QFile::remove(entry.filePath())) {
            total -= entry.size();
        } else {
            Log::e(QStringLiteral("Network image cache: cannot remove ") + entry.filePath());
        }
    }
    return total;
}

// A refused address, a memory hit and a disk hit all run the callback before this returns, so
// callers must be ready for it inside the call. Only a download answers through m_pending.
void NetworkImageCache::loadImage(const QUrl &url, const QObject *context, ImageCallback done)
{
    if (!done) {
        return;
    }
    if (!isWebAddress(url)) {
        done(QImage());
        return;
    }
    const QString key = keyOf(url);
    if (const QImage *image = m_memory.object(key)) {
        done(*image);
        return;
    }
    if (const std::optional<QImage> image = readDisk(url)) {
        keepInMemory(key, *image);
        done(*image);
        return;
    }
    // Read before operator[] below creates the entry. Three requests for one address during a
    // download make three waiters but start it once.
    const bool started = m_pending.contains(key);
    m_pending[key].append(Waiter{context, std::move(done)});
    if (!started) {
        startImageDownload(url);
    }
}

void NetworkImageCache::startImageDownload(QUrl url)
{
    QPointer<NetworkImageCache> self(this);
    // The lambda captures nothing and takes its data as parameters: these are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    [](QPointer<NetworkImageCache> self, QUrl url) -> QCoro::Task<> {
        const std::optional<QByteArray> body = co_await self->download(url);
        if (!self) {
            co_return;
        }
        QImage image;
        if (body) {
            image = decode(*body);
            if (image.isNull()) {
                Log::e(QStringLiteral("Network image is not a readable image: ") + loggable(url));
            } else {
                self->remember(url, image, *body);
            }
        }
        // Taken out before the callbacks run, so one that asks for the same address again starts a
        // new list instead of changing this one. After a failure the waiters get a null image, and
        // the next request downloads afresh.
        const QList<Waiter> waiters = self->m_pending.take(keyOf(url));
        for (const Waiter &waiter : waiters) {
            if (waiter.context) {
                waiter.done(image);
            }
        }
    }(self, std::move(url));
}

void NetworkImageCache::fetch(const QUrl &url, const QObject *context, BytesCallback done)
{
    if (!done) {
        return;
    }
    if (!isWebAddress(url)) {
        done(std::nullopt);
        return;
    }
    QPointer<NetworkImageCache> self(this);
    QPointer<const QObject> guard(context);
    [](QPointer<NetworkImageCache> self, QUrl url, QPointer<const QObject> guard,
       BytesCallback done) -> QCoro::Task<> {
        const std::optional<QByteArray> body = co_await self->download(url);
        // While closing, or once the context is gone, the callback is dropped without an answer.
        if (self && !self->m_closing && guard) {
            done(body);
        }
    }(self, url, guard, std::move(done));
}

// Gives the body of a complete 2xx answer within the size and time limits, else nothing. The
// address is taken by value because it is still needed for logging after the suspension.
QCoro::Task<std::optional<QByteArray>> NetworkImageCache::download(QUrl url)
{
    ++m_downloads;
    QNetworkRequest request(url);
    request.setSslConfiguration(ZendraHttpOverrides::sslConfiguration());
    const auto later = [](QObject *object) {
        // The coroutine can resume from within the reply's own finished signal, where deleting the
        // reply directly would destroy the sender in mid-emission.
        object->deleteLater();
    };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(m_client->get(request), later);
    QNetworkReply *raw = reply.get();

    bool tooLarge = false;
    bool timedOut = false;
    auto *watchdog = new AppTimer(raw);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &AppTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    // One deadline for the whole image: a server trickling its bytes does not move it.
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [raw, &tooLarge](qint64 received, qint64 total) {
                         // An announced length over the limit ends the download at the first
                         // progress report; without one, total is -1 and the received count
                         // decides.
                         if (received > kMaxBytes || total > kMaxBytes) {
                             tooLarge = true;
                             raw->abort();
                         }
                     });
    watchdog->start(kReceiveTimeoutMs);
    // Awaiting a finished signal that has already been emitted would never resume.
    if (!raw->isFinished()) {
        co_await qCoro(raw, &QNetworkReply::finished);
    }
    watchdog->stop();
    if (m_closing) {
        co_return std::nullopt;
    }

    // Without an HTTP answer the attribute is invalid and converts to 0, which the range check
    // refuses.
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge || timedOut || raw->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        // Both limits end in abort(), whose error text would only say the operation was cancelled,
        // so the flags are asked first.
        const QString reason = tooLarge   ? QStringLiteral("the image is too large")
                               : timedOut ? QStringLiteral("not complete within 30 s")
                                          : raw->errorString();
        Log::e(QStringLiteral("Network image failed: ") + loggable(url) + QStringLiteral(": ") + reason);
        co_return std::nullopt;
    }
    QByteArray body = raw->readAll();
    if (body.size() > kMaxBytes) {
        co_return std::nullopt;
    }
    co_return body;
}
