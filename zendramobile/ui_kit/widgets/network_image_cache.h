#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The application's cache of images named by web addresses (broker logos of
// the back office). An image is fetched once over the process's HTTP client
// (TLS verified), checked by decoding it, and kept in memory and in the disk
// cache under the SHA-256 of its address; later requests, also after a
// restart, read it from there. Requests for an address already on the way
// share one download. A file's modification time is when it was fetched (an
// entry older than kMaxAgeDays is fetched again); its access time is when it
// was last used (the budget removes the entries used longest ago). The disk
// cache is trimmed to its budget when the cache is made and after each write.
class NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    // Larger bodies are refused (a logo is a few kilobytes).
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    // A download not complete this long after it started is given up.
    static constexpr int kReceiveTimeoutMs = 30000;
    // The disk cache's budget: past it the entries used longest ago go.
    static constexpr qint64 kDiskBudgetBytes = 64 * 1024 * 1024;
    // An image fetched longer ago than this is fetched again (a broker may
    // change its logo under the same address).
    static constexpr int kMaxAgeDays = 7;

    // Removes the files of the folder used longest ago (oldest access time;
    // a read renews it) until the rest fit in maxBytes. The file named keep
    // stays. Answers the bytes left.
    static qint64 trimFolder(const QString &folder, qint64 maxBytes, const QString &keep = {});

    // Made on first use; it goes while the application object is still
    // there (see shutDown()).
    static NetworkImageCache &instance();
    // Tests only: forgets the memory cache and every running download.
    static void resetForTest();
    // Ends the downloads on the way, reporting nothing more, and deletes the
    // cache with its HTTP client. Run as the application object goes: the
    // client's connection thread must end before it, or an event reaching
    // that thread at exit finds no application to deliver it.
    static void shutDown();

    // An image (a null one when it cannot be had): at once when it is in
    // memory, else later. Nothing runs when the context is gone by then.
    using ImageCallback = std::function<void(const QImage &image)>;
    void loadImage(const QUrl &url, const QObject *context, ImageCallback done);

    // The body of a web address, fetched without caching (vector drawings).
    using BytesCallback = std::function<void(const std::optional<QByteArray> &body)>;
    void fetch(const QUrl &url, const QObject *context, BytesCallback done);

    // Forgets the images held in memory (log-out); the disk cache and the
    // downloads on the way stay.
    void clearMemory() { m_memory.clear(); }

    QString cacheFolder() const;
    QString cacheFileOf(const QUrl &url) const;
    bool isInMemory(const QUrl &url) const;
    // Downloads started so far (tests).
    int downloadCount() const { return m_downloads; }

    ~NetworkImageCache() override;

private:
    NetworkImageCache();

    struct Waiter
    {
        QPointer<const QObject> context;
        ImageCallback done;
    };

    static bool isWebAddress(const QUrl &url);
    static QString keyOf(const QUrl &url);
    std::optional<QImage> readDisk(const QUrl &url);
    // Holds the image in memory, its cost its size in kilobytes.
    void keepInMemory(const QString &key, const QImage &image);
    void remember(const QUrl &url, const QImage &image, const QByteArray &body);
    void startImageDownload(QUrl url);
    QCoro::Task<std::optional<QByteArray>> download(QUrl url);

    QNetworkAccessManager *m_client = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_pending;
    int m_downloads = 0;
    bool m_closing = false;
};
