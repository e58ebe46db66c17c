/*
 * Checks how remote and bundled pictures load, how the picture cache keeps its memory and disk
 * copies, and how the loading overlay holds the page beneath it. A local HTTPS server with a
 * certificate from the test authority answers most requests; cases that need another certificate,
 * cipher or pace start a server of their own. A picture view is built with an address, asks the
 * cache, and either has its picture at once or shows a placeholder until it signals the end of the
 * load. The cache's memory is dropped before each case, but its folder stays, so a case that
 * expects a download needs an address no other case has used. The overlay cases register a
 * navigator for the time they run and take it out at their end.
 */
#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "core/network/http_hooks.h"
#include "core/network/https_test_server.h"
#include "core/network/zendra_http_overrides.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "res/desktop_images.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/custom_network_image.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/loading_layout.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/network_image_cache.h"
#include "ui_kit/widgets/shared_views.h"
#include "ui_kit/widgets/view_state.h"
#include "widget_test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCipher>
#include <QStyle>
#include <QTest>

#include <map>
#include <memory>

using namespace WidgetTest;

// A view that holds a view state, as pages and panels do.
class ProbeView : public QWidget
{
public:
    // The order the view state expects: build() first, so that the theme is there, then
    // initState(), which writes the start line to the log.
    ProbeView()
    {
        m_viewState.build();
        m_viewState.initState();
    }
    // Called in the destructor's body, while the member and the widget still exist; this is what
    // writes the end line that stateMixinLogsStartAndEnd() counts.
    ~ProbeView() override { m_viewState.dispose(); }
    // Stands for a page being built again: after a theme switch the case calls this before it
    // expects themeData() to be the new theme.
    void rebuild() { m_viewState.build(); }
    const ThemeData &themeData() const { return m_viewState.themeData(); }

private:
    ViewState m_viewState{this};
};

namespace {

// A plain red 20 by 10 picture, made in memory so that the server needs no asset. One colour
// throughout lets a case tell by a single pixel that this picture was drawn.
QByteArray pngBytes()
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(QColor(0xFFFF0000));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps the union of the regions a view was asked to paint.
class PaintedRegion : public QObject
{
public:
    // Grows until a case assigns an empty region, which starts a new measurement.
    QRegion region;

protected:
    // Only watches: returning false lets the paint event go on to the view, so measuring does not
    // change what is drawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            region += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

// Green over its whole area, so a drawn pixel tells it from the red raster picture.
const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10' fill='#00ff00'/></svg>";

} // namespace

// The server and the configuration live for the whole run, and the server's list of requests keeps
// growing, so cases compare it with a count taken earlier and not with a fixed number.
class TestImagesLoading : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

private:
    IsolatedTestEnvironment m_env;
    // Held by pointer because it must not exist before initTestCase() has installed the HTTP
    // overrides and made the test authority trusted.
    std::unique_ptr<HttpsTestServer> m_server;

    // The same 120 by 40 view for the cases, with a coloured placeholder; its middle, (60, 20), is
    // the pixel the drawing checks read.
    CustomNetworkImageArgs args(const QString &url)
    {
        CustomNetworkImageArgs result;
        result.url = url;
        result.placeholderPath = DesktopImages::poweredByLogo();
        result.placeholderColor = QColor(0xFF123456);
        result.width = 120;
        result.height = 40;
        return result;
    }

    // Waits for the end of the load, not for its success, so callers check shown() themselves. A
    // picture taken from the cache is there when the constructor returns and its signal is past;
    // waiting for it would run into the 10 second limit, hence the early return.
    static bool finished(CustomNetworkImage &image)
    {
        if (!image.isLoading()) {
            return true;
        }
        QSignalSpy spy(&image, &CustomNetworkImage::loadFinished);
        return spy.wait(10000);
    }

private Q_SLOTS:
    // The HTTP overrides and the trust in the test authority come before the first connection. The
    // server is made last, once both are in place.
    void initTestCase()
    {
        ZendraHttpOverrides::install();
        QVERIFY(Log::init(QStringLiteral("Zendra Views Test")));
        TestCa::trustInDefaultConfiguration();
        m_server = std::make_unique<HttpsTestServer>();
        m_server->setHandler([](const HttpsTestServer::Request &request) {
            HttpsTestServer::Reply reply;
            // Matched by the end of the path, so cases can put folders or a prefix before it and
            // get a cache entry of their own, as /aged/<row>/logo.png and renewed-logo.png do.
            if (request.path.endsWith(QLatin1String("logo.png"))) {
                reply.headers = {{"Content-Type", "image/png"}};
                reply.body = pngBytes();
            } else if (request.path == QLatin1String("/mark.svg")) {
                reply.headers = {{"Content-Type", "image/svg+xml"}};
                reply.body = kSvg;
            } else if (request.path == QLatin1String("/bad.png")) {
                // A body that is no picture, without the 404 the unknown paths get: the failure
                // has to come from decoding, not from the status.
                reply.body = "not an image";
            } else {
                reply.status = 404;
            }
            return reply;
        });
    }
    void cleanupTestCase() { m_server.reset(); }
    void init()
    {
        showTheme(true);
        // Forgets the pictures in memory and starts the download count at 0 again, which the cases
        // that expect exactly 0 or 1 downloads rely on. Files on disk are left alone.
        NetworkImageCache::resetForTest();
    }

    void notAWebAddressShowsThePlaceholderOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("empty") << "";
        QTest::addRow("asset path") << "assets/images/logo.png";
        QTest::addRow("other scheme") << "ftp://localhost/logo.png";
        // Images come only over TLS, like every product request.
        QTest::addRow("plain http") << "http://localhost:1/logo.png";
    }
    void notAWebAddressShowsThePlaceholderOnly()
    {
        QFETCH(QString, url);
        // The server has already answered other cases, so the check is that this number does not
        // move.
        const int before = int(m_server->requests().size());
        CustomNetworkImage image(args(url));
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::placeholder);
        // Checked right after the constructor: such an address is turned down at once, and no load
        // is started that could fail later.
        QVERIFY(!image.isLoading());
        QCOMPARE(NetworkImageCache::instance().downloadCount(), 0);
        QCOMPARE(m_server->requests().size(), before);
        const CustomWlImageArgs &placeholder = image.placeholder()->args();
        QCOMPARE(placeholder.path, DesktopImages::poweredByLogo());
        QCOMPARE(placeholder.fit, ImageFit::contain);
        QCOMPARE(placeholder.color, std::optional<QColor>(QColor(0xFF123456)));
        QVERIFY(!placeholder.circle);
        // The placeholder fills the view, so the layout is the same whether a picture arrives or
        // not.
        QCOMPARE(image.placeholder()->size(), QSize(120, 40));
    }

    void rasterGoesThroughTheCache()
    {
        const QString url = m_server->url(QStringLiteral("/cache/logo.png"));
        const int before = int(m_server->requests().size());
        {
            CustomNetworkImage first(args(url));
            QVERIFY(first.isLoading());
            // The view itself is never shown, so isVisible() would be false for its children in
            // any case. isVisibleTo() asks whether the child would show together with its parent.
            QVERIFY(first.placeholder()->isVisibleTo(&first));
            QVERIFY(finished(first));
            QCOMPARE(first.shown(), CustomNetworkImage::Shown::raster);
            QVERIFY(!first.placeholder()->isVisibleTo(&first));
            QCOMPARE(pixel(&first, {60, 20}).rgb(), QColor(0xFFFF0000).rgb());
        }
        QVERIFY(QFile::exists(NetworkImageCache::instance().cacheFileOf(QUrl(url))));
        QCOMPARE(m_server->requests().size(), before + 1);
        // Fetched once: the next view takes it from memory, after a restart from disk.
        CustomNetworkImage second(args(url));
        // No waiting here: a picture in memory has to be up when the constructor returns.
        QCOMPARE(second.shown(), CustomNetworkImage::Shown::raster);
        // Plays a restart: memory is empty afterwards, so the third view can have its picture only
        // from the file checked above.
        NetworkImageCache::resetForTest();
        CustomNetworkImage third(args(url));
        QCOMPARE(third.shown(), CustomNetworkImage::Shown::raster);
        // Three views, one request: the first fetched, the second read memory, the third read the
        // disk.
        QCOMPARE(m_server->requests().size(), before + 1);
    }

    // The disk cache stays within its budget: the entries used longest ago go
    // first, the entry just written stays even when it alone is over.
    void diskCacheTrimsToItsBudget_data()
    {
        // Each row gives the budget in bytes, the file that must not go, and the names expected to
        // be left in sorted order. In the first row the total is exactly the budget of 400, which
        // still counts as within it.
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QStringList>("left");
        // Files a..d of 100 bytes each, a used longest ago.
        QTest::addRow("under the budget nothing goes")
            << qint64(400) << QString() << QStringList{"a", "b", "c", "d"};
        // 400 is over 250, so a goes; 300 is still over, so b goes; 200 fits and the trim stops
        // there.
        QTest::addRow("oldest go first") << qint64(250) << QString() << QStringList{"c", "d"};
        // Although a was used longest ago it is passed over, and b and c go in its place, which
        // leaves 200 bytes.
        QTest::addRow("the kept entry stays though oldest") << qint64(250) << "a" << QStringList{"a", "d"};
        // The three others go and d alone is still 100 against a budget of 50. It stays, so a
        // picture just written is not removed by its own trim.
        QTest::addRow("an entry over the budget alone stays when kept")
            << qint64(50) << "d" << QStringList{"d"};
        QTest::addRow("a zero budget empties it") << qint64(0) << QString() << QStringList{};
    }

    void diskCacheTrimsToItsBudget()
    {
        QFETCH(qint64, budget);
        QFETCH(QString, keep);
        QFETCH(QStringList, left);
        // A folder of its own, so the trim is tried with small budgets without touching the cache
        // the other cases use.
        QTemporaryDir dir;
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d")};
        for (qsizetype i = 0; i < names.size(); ++i) {
            QFile file(dir.filePath(names.at(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100, 'x'));
            // Written out first: a later flush would renew the times. The
            // access time is the last use; the modification time, when it
            // was fetched, runs the other way and must not decide.
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(base.addSecs(60 * i), QFileDevice::FileAccessTime));
            // With the times crossed, a was used first but fetched last. A trim that went by this
            // time would leave a and b at a budget of 250 instead of c and d.
            QVERIFY(file.setFileTime(base.addSecs(-60 * i), QFileDevice::FileModificationTime));
        }
        const qint64 total = NetworkImageCache::trimFolder(dir.path(), budget, keep);
        QStringList found = QDir(dir.path()).entryList(QDir::Files);
        found.sort();
        QCOMPARE(found, left);
        // The trim returns the bytes that are left, at 100 for each file, not the bytes it
        // removed.
        QCOMPARE(total, qint64(100 * left.size()));
    }

    // A read from disk renews the entry, so an image in use is not the one to go.
    void diskReadRenewsTheEntry()
    {
        const QString url = m_server->url(QStringLiteral("/cache/renewed-logo.png"));
        {
            CustomNetworkImage first(args(url));
            QVERIFY(finished(first));
        }
        const QString path = NetworkImageCache::instance().cacheFileOf(QUrl(url));
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-10);
        const QDateTime fetched = QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
        {
            QFile file(path);
            // ReadWrite, because opening with WriteOnly would empty the file and the cached
            // picture would be gone. The file has to be open for its times to be set.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Only the last use is set back. The time of the fetch stays recent, so the entry is
            // not too old to be read from disk.
            QVERIFY(file.setFileTime(old, QFileDevice::FileAccessTime));
        }
        // Without this the next view would be served from memory and the file would not be read at
        // all.
        NetworkImageCache::resetForTest();
        CustomNetworkImage again(args(url));
        QCOMPARE(again.shown(), CustomNetworkImage::Shown::raster);
        // The last use was set ten days back. Later than nine days after that means within the
        // last day, which only a renewal on reading explains, and the wide margin keeps slow runs
        // out of it.
        QVERIFY(QFileInfo(path).fileTime(QFileDevice::FileAccessTime).toUTC() > old.addDays(9));
        // A use is no new fetch: the entry's age stays.
        QCOMPARE(QFileInfo(path).fileTime(QFileDevice::FileModificationTime), fetched);
    }

    // An entry fetched longer ago than the stated age is fetched again, however
    // often it was used; a younger one comes from disk.
    void oldEntryIsFetchedAgain_data()
    {
        QTest::addColumn<int>("ageHours");
        QTest::addColumn<bool>("fetchedAgain");
        QTest::addRow("fetched an hour ago") << 1 << false;
        // A whole day on either side of the limit, so the time the test itself takes cannot push a
        // row across it.
        QTest::addRow("a day short of the age") << (NetworkImageCache::kMaxAgeDays - 1) * 24 << false;
        QTest::addRow("a day past the age") << (NetworkImageCache::kMaxAgeDays + 1) * 24 << true;
        // 720 hours. This row holds as long as kMaxAgeDays stays below a month.
        QTest::addRow("a month old") << 30 * 24 << true;
    }

    void oldEntryIsFetchedAgain()
    {
        QFETCH(int, ageHours);
        QFETCH(bool, fetchedAgain);
        // The row's name goes into the path, so each row starts with an address that is not on
        // disk yet and its first view really fetches.
        const QString url = m_server->url(
            QStringLiteral("/aged/%1/logo.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        {
            CustomNetworkImage first(args(url));
            QVERIFY(finished(first));
        }
        const QString path = NetworkImageCache::instance().cacheFileOf(QUrl(url));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Moves the fetch into the past by the row's age. 3600LL makes the product 64 bits
            // wide.
            QVERIFY(file.setFileTime(now.addSecs(-3600LL * ageHours), QFileDevice::FileModificationTime));
            // Used just now: use does not make an entry young.
            QVERIFY(file.setFileTime(now, QFileDevice::FileAccessTime));
        }
        NetworkImageCache::resetForTest();
        // Counted after the first fetch, so the difference below is the second view's request
        // alone: 1 when the entry is too old, otherwise 0.
        const qsizetype before = m_server->requests().size();
        CustomNetworkImage again(args(url));
        // Serves both outcomes: it returns at once for a picture read from disk and waits for one
        // that is fetched again.
        QVERIFY(finished(again));
        QCOMPARE(again.shown(), CustomNetworkImage::Shown::raster);
        QCOMPARE(m_server->requests().size(), before + (fetchedAgain ? 1 : 0));
        // A fresh fetch starts the entry's age again.
        const QDateTime written = QFileInfo(path).fileTime(QFileDevice::FileModificationTime).toUTC();
        // The youngest entry was set an hour back, so a time within the last minute can come only
        // from a new fetch having written the file.
        QCOMPARE(written > now.addSecs(-60), fetchedAgain);
    }

    // What a run left over the budget (an earlier, larger budget; a crash
    // before the trim) is trimmed as soon as the cache is made, not only
    // when the next image is written.
    void cacheOverItsBudgetIsTrimmedAtStart()
    {
        // The folder's path is asked for first, because it comes from the cache object that the
        // next line drops.
        const QString folder = NetworkImageCache::instance().cacheFolder();
        NetworkImageCache::resetForTest();
        // The folder may not exist yet when this case is run by itself.
        QVERIFY(QDir().mkpath(folder));
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        // Sparse files: their sizes count, their blocks are never written.
        // Five of them are over the budget, four leave room for the small
        // entries the other cases wrote.
        const qint64 part = NetworkImageCache::kDiskBudgetBytes / 4 - 64 * 1024;
        // Four parts come to the budget less 256 KiB, which is the room for the small entries.
        // Five parts are about a quarter over it, so taking away one is enough.
        const QStringList names = {QStringLiteral("left-1"), QStringLiteral("left-2"),
                                   QStringLiteral("left-3"), QStringLiteral("left-4"),
                                   QStringLiteral("left-5")};
        for (qsizetype i = 0; i < names.size(); ++i) {
            QFile file(QDir(folder).filePath(names.at(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(part));
            // A day back and a minute apart: left-1 was used longest ago, and entries of other
            // cases, used during this run, count as newer than all five.
            QVERIFY(file.setFileTime(base.addSecs(60 * i), QFileDevice::FileAccessTime));
        }
        // The result is not used. Making the cache is what trims the folder, and this is the first
        // call since the reset.
        NetworkImageCache::instance();
        qint64 total = 0;
        // Hidden files are counted as well, so nothing in the folder can exceed the budget unseen.
        const QFileInfoList left = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : left) {
            total += entry.size();
        }
        QVERIFY2(total <= NetworkImageCache::kDiskBudgetBytes, qPrintable(QString::number(total)));
        // The entry used longest ago went; the four used last fit.
        QVERIFY(!QFile::exists(QDir(folder).filePath(names.at(0))));
        for (qsizetype i = 1; i < names.size(); ++i) {
            QVERIFY(QFile::exists(QDir(folder).filePath(names.at(i))));
            // The large files are taken away again, so later cases do not write into a folder that
            // is almost full.
            QFile::remove(QDir(folder).filePath(names.at(i)));
        }
    }

    void oneDownloadForViewsWaitingTogether()
    {
        const QString url = m_server->url(QStringLiteral("/shared/logo.png"));
        CustomNetworkImage a(args(url));
        // Made before the event loop runs again, so the first view's download is still on its way
        // and this one has to join it.
        CustomNetworkImage b(args(url));
        QVERIFY(finished(a));
        // The second may have ended together with the first; finished() then returns at once
        // instead of waiting for a signal already sent.
        QVERIFY(finished(b));
        QCOMPARE(b.shown(), CustomNetworkImage::Shown::raster);
        QCOMPARE(NetworkImageCache::instance().downloadCount(), 1);
    }

    void svgAddressIsDrawnAsAVectorPicture()
    {
        const QString url = m_server->url(QStringLiteral("/mark.svg"));
        CustomNetworkImage image(args(url));
        QVERIFY(finished(image));
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::vector);
        // The drawing is not stored under the cache's file name for its address; the disk cache
        // holds the raster pictures.
        QVERIFY(!QFile::exists(NetworkImageCache::instance().cacheFileOf(QUrl(url))));
        QCOMPARE(pixel(&image, {60, 20}).rgb(), QColor(0xFF00FF00).rgb());
    }

    // Three ways to fail: a 404 for a raster address, a body that cannot be decoded, and a 404 for
    // an address handled as a drawing.
    void failuresKeepThePlaceholder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("missing") << "/missing.png";
        QTest::addRow("not an image") << "/bad.png";
        QTest::addRow("missing drawing") << "/missing.svg";
    }
    void failuresKeepThePlaceholder()
    {
        QFETCH(QString, path);
        const QString url = m_server->url(path);
        CustomNetworkImage image(args(url));
        // Attached right after the constructor. The answer can arrive only when the event loop
        // runs, so the signal cannot have been missed.
        QSignalSpy spy(&image, &CustomNetworkImage::loadFinished);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::placeholder);
        QVERIFY(image.placeholder()->isVisibleTo(&image));
        // A failed load must leave no file, or a later view would find the useless body in the
        // cache.
        QVERIFY(!QFile::exists(NetworkImageCache::instance().cacheFileOf(QUrl(url))));
    }

    void untrustedCertificateIsRefused()
    {
        const UntrustedCertificate untrusted = UntrustedCertificate::make();
        HttpsTestServer server(untrusted.certificate, untrusted.key);
        // The server would answer with a good picture, so the certificate is what is left to
        // explain the failure.
        server.setHandler([](const HttpsTestServer::Request &) {
            HttpsTestServer::Reply reply;
            reply.body = pngBytes();
            return reply;
        });
        CustomNetworkImage image(args(server.url(QStringLiteral("/logo.png"))));
        QSignalSpy spy(&image, &CustomNetworkImage::loadFinished);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::placeholder);
    }

    // Images go through the same TLS policy as every other connection: a
    // server outside it is refused before the request goes out.
    void serversOutsideTheTlsPolicyAreRefused_data()
    {
        // Names and key kind travel as int and are cast back to their enums in the case. An empty
        // cipher leaves the server's TLS settings as they are.
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("keyKind");
        QTest::addColumn<QString>("cipher");
        QTest::addRow("host in the common name only")
            << int(TestCa::Names::commonNameOnly) << int(TestCa::KeyKind::ec) << QString();
        // The key kind goes with the cipher: AES128-SHA exchanges its key by RSA and needs an RSA
        // certificate, while the ECDSA suite in the next row needs an EC one. Both certificates
        // name the host properly, so the cipher alone is at fault.
        QTest::addRow("only AES128-SHA")
            << int(TestCa::Names::alternative) << int(TestCa::KeyKind::rsa) << QStringLiteral("AES128-SHA");
        QTest::addRow("ECDHE with CBC only") << int(TestCa::Names::alternative) << int(TestCa::KeyKind::ec)
                                             << QStringLiteral("ECDHE-ECDSA-AES128-SHA");
    }

    void serversOutsideTheTlsPolicyAreRefused()
    {
        QFETCH(int, names);
        QFETCH(int, keyKind);
        QFETCH(QString, cipher);
        // Issued by the authority this run trusts, so the refusal cannot come from an unknown
        // issuer as in untrustedCertificateIsRefused().
        const TestCa::Issued issued = TestCa::instance().issue(
            QStringLiteral("localhost"), true, TestCa::Names(names), TestCa::KeyKind(keyKind));
        HttpsTestServer server(issued.certificate, issued.key, [cipher](QSslConfiguration &config) {
            if (!cipher.isEmpty()) {
                // Held at TLS 1.2 because TLS 1.3 has its own cipher suites; with 1.3 on offer the
                // two sides could agree without the one cipher under test.
                config.setProtocol(QSsl::TlsV1_2);
                config.setCiphers({QSslCipher(cipher)});
            }
        });
        server.setHandler([](const HttpsTestServer::Request &) {
            HttpsTestServer::Reply reply;
            reply.body = pngBytes();
            return reply;
        });
        CustomNetworkImage image(args(server.url(QStringLiteral("/policy-") + QString::number(names) +
                                                 QString::number(keyKind) + QStringLiteral(".png"))));
        QSignalSpy spy(&image, &CustomNetworkImage::loadFinished);
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::placeholder);
        // Nothing reached the server, so the connection ended before a request, and with it the
        // address asked for, was sent.
        QVERIFY(server.received().isEmpty());
    }

    // An image trickled a byte at a time is given up at its one deadline,
    // however the bytes keep coming.
    void trickledImageEndsAtItsDeadline()
    {
        ManualClock clock;
        AppClock::install(&clock);
        // Runs however the case ends, including a failed check that returns early. Declared after
        // the clock, it is destroyed before it, so AppClock is not left with a pointer to a dead
        // clock.
        const auto restoreClock = qScopeGuard([] { AppClock::install(nullptr); });
        HttpsTestServer server;
        server.setHandler([](const HttpsTestServer::Request &) {
            HttpsTestServer::Reply reply;
            reply.headers = {{"Content-Type", "image/png"}};
            // A million bytes at 2 ms each would take over half an hour, so the body cannot be
            // complete before the deadline.
            reply.body = QByteArray(1'000'000, 'x');
            reply.trickleMs = 2;
            return reply;
        });
        CustomNetworkImage image(args(server.url(QStringLiteral("/trickled.png"))));
        QSignalSpy spy(&image, &CustomNetworkImage::loadFinished);
        QTRY_COMPARE(server.requests().size(), 1);
        // The steps add up to one millisecond less than the limit: 10,000 + 10,000 +
        // (kReceiveTimeoutMs - 20,001). The limit has to stay above 20,001 for the last step to
        // move forward.
        for (int step = 0; step < 3; ++step) {
            const qint64 before = server.trickled();
            // Waits until at least three more bytes have gone out before each advance. A limit
            // that started again with every byte would be renewed here and would not run out at
            // the end.
            QTRY_VERIFY(server.trickled() >= before + 3);
            QCoreApplication::processEvents();
            clock.advance(step < 2 ? 10'000 : NetworkImageCache::kReceiveTimeoutMs - 20'001);
            QCoreApplication::processEvents();
            QVERIFY(spy.isEmpty());
        }
        const qint64 before = server.trickled();
        QTRY_VERIFY(server.trickled() >= before + 3);
        // The last millisecond reaches the limit counted from the start of the load, although
        // bytes came in just before. The end is then awaited, as the signal may need a turn of the
        // event loop.
        clock.advance(1);
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toBool(), false);
        QCOMPARE(image.shown(), CustomNetworkImage::Shown::placeholder);
    }

    void wlImageDrawsAVectorInOneColour()
    {
        CustomWlImage image({.path = DesktopImages::windowsCloseIcon(),
                             .width = 24,
                             .height = 24,
                             .color = QColor(0xFF00AAFF),
                             .circle = true});
        QVERIFY(image.isVector());
        QCOMPARE(image.size(), QSize(24, 24));
        QCOMPARE(image.paintOptions().circle, true);
        // The file's own colours must be gone: opaque pixels in another colour would fail the
        // check, and so would an empty picture.
        QVERIFY(opaquePixelsAllOf(render(&image), QColor(0xFF00AAFF)) > 0);
        QVERIFY(!CustomWlImage::getImageProvider(DesktopImages::windowsCloseIcon()).isEmpty());
        // A path with no asset behind it gives an empty string and not the path itself, so callers
        // can tell the two apart.
        QCOMPARE(CustomWlImage::getAssetImageProvider(QStringLiteral("assets/none.png")), QString());
    }

    void loadingAnimationFrames_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<double>("value");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("dy");
        QTest::addColumn<bool>("mirrored");
        QTest::addRow("centre half way")
            << int(Qt::AlignCenter) << 0.5 << Qt::LeftToRight << 0.5 << 0.0 << false;
        // The offset is the box height times what is left of the way, upwards here: -80 * (1 -
        // 0.25) = -60. The opacity is the value itself.
        QTest::addRow("top centre from above")
            << int(Qt::AlignTop | Qt::AlignHCenter) << 0.25 << Qt::LeftToRight << 0.25 << -60.0 << false;
        // The same rule from below: at 0 the whole way is left, so the box sits 80 lower and is
        // fully transparent.
        QTest::addRow("bottom centre from below")
            << int(Qt::AlignBottom | Qt::AlignHCenter) << 0.0 << Qt::LeftToRight << 0.0 << 80.0 << false;
        QTest::addRow("rtl mirrored") << int(Qt::AlignCenter) << 1.0 << Qt::RightToLeft << 1.0 << 0.0 << true;
    }
    void loadingAnimationFrames()
    {
        QFETCH(int, alignment);
        QFETCH(double, value);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(double, opacity);
        QFETCH(double, dy);
        QFETCH(bool, mirrored);
        const LoadingIndicatorFrame frame =
            LoadingAnimation::build(QSizeF(80, 80), value, Qt::Alignment(alignment), direction);
        // The frame is worked out from size, value, alignment and direction alone, so it can be
        // checked without a widget or a running animation.
        QCOMPARE(frame.opacity, opacity);
        QCOMPARE(frame.offset, QPointF(0, dy));
        QCOMPARE(frame.mirrored, mirrored);
    }

    void overlayBlocksThePageAndFollowsTheLanguage()
    {
        PageNavigator navigator;
        navigator.resize(800, 600);
        auto *button = new QPushButton(QStringLiteral("page"));
        navigator.push(button);
        // The overlay is given no parent; the registered navigator tells it where to appear. It is
        // a local object, so the pointer is cleared at the end.
        PageNavigator::setAppNavigator(&navigator);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        LoadingOverlay overlay;
        // The HTTP client's hooks the shared views fill in.
        HttpHooks http;
        // Fills the show and dismiss hooks of the HTTP client with calls on this overlay, and
        // hands it the configuration whose language it follows.
        SharedViews::install(overlay, http, m_configs);
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint onPage(20, 20);
        // Sent to the native window, so Qt looks up the widget under the point as it does for a
        // real click. Sent to the button itself, the click would go past the overlay and prove
        // nothing.
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onPage);
        QCOMPARE(clicked.size(), 1);
        PaintedRegion beneath;
        button->installEventFilter(&beneath);
        // The centred square the indicator occupies; repaints of the page are allowed inside it
        // and nowhere else.
        const QRect box = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                              QSize(LoadingIndicator::kBoxSize, LoadingIndicator::kBoxSize),
                                              navigator.rect());

        // Lets pending paints happen, then takes the painted area and empties it, so each call
        // judges what was painted since the last reset. No paint at all passes too.
        const auto paintedOnlyBehindTheBox = [&beneath, &box] {
            QCoreApplication::processEvents();
            const QRect painted = beneath.region.boundingRect();
            beneath.region = QRegion();
            if (!painted.isEmpty() && !box.contains(painted)) {
                qWarning() << "repainted beneath the overlay:" << painted;
                return false;
            }
            return true;
        };
        // The click focused the button: it would repaint when the overlay takes the focus.
        button->clearFocus();
        QCoreApplication::processEvents();
        beneath.region = QRegion();

        // A request that wants the overlay shows this one.
        http.showLoading();
        // A second show on top of the hook's. Both use the one shared claim, so there is still a
        // single indicator, and a single dismiss ends it later.
        overlay.show();
        QVERIFY(overlay.isShowing());
        QCOMPARE(navigator.findChildren<LoadingIndicator *>().size(), 1);
        QWidget *layer = overlay.layer();
        QCOMPARE(layer->geometry(), navigator.rect());
        // Jumps to the end of the fade, so the opacity can be compared with exactly 1 instead of
        // waiting in real time.
        overlay.finishAnimation();
        QCOMPARE(overlay.indicator()->frame().opacity, 1.0);
        QCOMPARE(overlay.indicator()->geometry().center(), navigator.rect().center());
        // Shown and turning: the page beneath was repainted behind the
        // indicator's box only, never the whole window.
        QVERIFY(paintedOnlyBehindTheBox());
        // The page takes no click, wheel or key while the overlay shows.
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onPage);
        QTest::mouseDClick(navigator.windowHandle(), Qt::LeftButton, {}, onPage);
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Space);
        // Still the one click from before the overlay: the click, the double click and the space
        // key have not reached the page.
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!button->hasFocus());

        // Arabic: the program's own animation, mirrored; back to English: the plain fade.
        Message::instance().setLocale(QStringLiteral("ar"), QStringLiteral("AE"));
        // Sets language and direction in the configuration the overlay was installed with. The
        // overlay is already up, so its animation has to change while it shows.
        Message::instance().useLanguage(MultiLanguage::arAE, m_configs.language, m_configs.directionMode);
        QVERIFY(overlay.hasCustomAnimation());
        QCOMPARE(overlay.frameAt(0.5).opacity, 0.5);
        QVERIFY(overlay.frameAt(0.5).mirrored);
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        // Also puts the shared message object and configuration back for the cases that follow.
        Message::instance().useLanguage(MultiLanguage::enUS, m_configs.language, m_configs.directionMode);
        QVERIFY(!overlay.hasCustomAnimation());
        QVERIFY(!overlay.frameAt(0.5).mirrored);
        QCOMPARE(overlay.frameAt(0.5).opacity, 0.5);

        // The shared claim ends with one dismiss, however often it was shown.
        // The language switches repainted the window; the dismiss is measured alone.
        QTest::qWait(20);
        beneath.region = QRegion();
        http.dismissLoading();
        // No longer showing as soon as it is dismissed, although the layer is still fading; the
        // state and the animation end at different times.
        QVERIFY(!overlay.isShowing());
        // Answered: the page takes the pointer while the indicator fades.
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onPage);
        QCOMPARE(clicked.size(), 2);
        // The button repainted itself for that click; the hide is measured alone.
        QTest::qWait(20);
        beneath.region = QRegion();
        overlay.finishAnimation();
        // Either the layer is gone already or it is marked as closing and waits for its deferred
        // deletion.
        QVERIFY(!overlay.layer() || overlay.layer()->isClosing());
        // Carries out pending deleteLater() calls now. processEvents() does not run those posted
        // at this loop level, so the indicator could still be found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(navigator.findChildren<LoadingIndicator *>().isEmpty());
        QVERIFY(paintedOnlyBehindTheBox());
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onPage);
        QCOMPARE(clicked.size(), 3);
        // The hooks lead to a local overlay, so they are emptied before it is destroyed.
        SharedViews::uninstall(http);
        QVERIFY(!http.showLoading && !http.dismissLoading);
        PageNavigator::setAppNavigator(nullptr);
    }

    // Each request holds a claim of its own: the overlay stays while any is
    // held, so one request's end never uncovers the window under another
    // (it used to: the first dismiss hid it whoever showed it). Steps: "hX"
    // takes a claim into slot X, "rX" releases it, "mXY" moves X into Y,
    // "dX" drops slot X (the holder goes), "s"/"d" show and dismiss the
    // shared claim, "x" releases the whole overlay, "1"/"0" expect it up or down.
    void claimsEndOnlyTheirOwnRequest_data()
    {
        // Steps are separated by spaces and run from left to right. Each 1 or 0 is a check, not an
        // action.
        QTest::addColumn<QString>("steps");
        QTest::addRow("the first request's end ended the second's overlay") << "hA hB 1 rA 1 rB 0";
        QTest::addRow("ended in the order taken") << "hA hB rB 1 rA 0";
        QTest::addRow("a dismiss ended a claim it did not take") << "hA s d 1 rA 0";
        QTest::addRow("a claim's end leaves the shared one") << "s hA rA 1 d 0";
        QTest::addRow("the shared claim shown twice ends with one dismiss") << "s s 1 d 0";
        // The second release of A finds its claim already given up. If it counted again, it would
        // use up B's claim and the overlay would vanish too early.
        QTest::addRow("a claim released twice ends once") << "hA hB rA rA 1 rB 0";
        QTest::addRow("a claim goes with its holder") << "hA hB dA 1 dB 0";
        // After the move A is empty, so releasing it changes nothing; B now holds the claim and
        // ends it.
        QTest::addRow("a moved claim is the receiver's") << "hA mAB 1 rA 1 rB 0";
        // Assigning onto B first gives up the claim B had and then takes over A's. One claim is
        // left, so a single release of B hides the overlay.
        QTest::addRow("a claim moved onto a held one ends that one") << "hA hB mAB 1 rB 0";
        // Releasing the overlay voids the claim in A. When B takes a new one, the late release of
        // A must not count against it.
        QTest::addRow("released overlay: old claims end nothing new") << "hA x 0 hB rA 1 rB 0";
    }
    void claimsEndOnlyTheirOwnRequest()
    {
        QFETCH(QString, steps);
        PageNavigator navigator;
        navigator.resize(400, 300);
        navigator.push(new QWidget);
        PageNavigator::setAppNavigator(&navigator);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto overlay = std::make_unique<LoadingOverlay>();
        // Holders are kept by pointer, so a slot can be empty, hold a claim already released, or
        // be dropped together with its claim.
        std::map<QChar, std::unique_ptr<LoadingOverlay::Hold>> holders;
        // Returns a reference to the slot, making an empty one for a new letter, so that steps can
        // assign to it. The return type is written out because a lambda would otherwise return a
        // copy, which a unique_ptr does not allow.
        const auto slot = [&holders](QChar name) -> std::unique_ptr<LoadingOverlay::Hold> & {
            return holders[name];
        };
        for (const QString &step : steps.split(u' ')) {
            const QChar op = step.at(0);
            if (op == u'h') {
                slot(step.at(1)) = std::make_unique<LoadingOverlay::Hold>(overlay->hold());
            } else if (op == u'r') {
                // Gives the claim up but keeps the holder, so a later step can release it a second
                // time or move something into it.
                slot(step.at(1))->release();
            } else if (op == u'm') {
                // Moving needs a target object. A new slot gets a holder without a claim, while an
                // occupied one keeps the claim that the move then has to end.
                if (!slot(step.at(2))) {
                    slot(step.at(2)) = std::make_unique<LoadingOverlay::Hold>();
                }
                *slot(step.at(2)) = std::move(*slot(step.at(1)));
            } else if (op == u'd' && step.size() == 2) {
                // Reached by "d" with a slot letter. The length is tested before the plain "d"
                // below, which dismisses the shared claim.
                slot(step.at(1)).reset();
            } else if (op == u's') {
                overlay->show();
            } else if (op == u'd') {
                overlay->dismiss();
            } else if (op == u'x') {
                overlay->release();
            } else {
                QVERIFY2(overlay->isShowing() == (op == u'1'), qPrintable(step));
                // The layer on screen has to agree with isShowing(): present and not closing when
                // up, gone or closing when down.
                QCOMPARE(overlay->layer() != nullptr && !overlay->layer()->isClosing(), op == u'1');
            }
            // Brings the fade to its end after each step, so the next step starts from a settled
            // layer.
            overlay->finishAnimation();
        }
        // Claims may outlive the overlay: their end then does nothing.
        overlay.reset();
        // The holders are destroyed after the overlay on purpose, so their claims end with no
        // overlay left to tell.
        holders.clear();
        PageNavigator::setAppNavigator(nullptr);
    }

    // The overlay holds the page through filters on the page's own views: a
    // page pushed while it shows is held as well. Every view beneath shows the
    // overlay's busy cursor instead of its own, and its own again once the
    // request is answered.
    void overlayHoldsPagesPushedBeneathAndShowsItsCursor()
    {
        PageNavigator navigator;
        navigator.resize(800, 600);
        auto *page = new QWidget;
        auto *field = new QLineEdit(page);
        field->setGeometry(10, 300, 200, 30);
        navigator.push(page);
        PageNavigator::setAppNavigator(&navigator);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        LoadingOverlay overlay;
        HttpHooks http;
        SharedViews::install(overlay, http, m_configs);
        // The edit brings a cursor of its own, which makes it the harder case: it does not take
        // over a cursor set on its parent.
        QCOMPARE(field->cursor().shape(), Qt::IBeamCursor);

        overlay.show();
        overlay.finishAnimation();
        QCOMPARE(overlay.layer()->cursor().shape(), Qt::BusyCursor);
        QCOMPARE(page->cursor().shape(), Qt::BusyCursor);
        // The busy cursor therefore has to be put on the edit itself, and its own shape remembered
        // for later.
        QCOMPARE(field->cursor().shape(), Qt::BusyCursor);

        auto *later = new QPushButton(QStringLiteral("later"));
        QSignalSpy clicked(later, &QPushButton::clicked);
        // Pushed while the overlay is up, so it was not among the views held when the overlay
        // appeared.
        navigator.push(later);
        QCoreApplication::processEvents();
        QVERIFY(later->isVisible());
        QCOMPARE(later->cursor().shape(), Qt::BusyCursor);
        const QPoint onLater(20, 20);
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onLater);
        QTest::keyClick(navigator.windowHandle(), Qt::Key_Space);
        // Neither the click nor the space key got through to the new page, and it has not taken
        // the focus either.
        QCOMPARE(clicked.size(), 0);
        QVERIFY(!later->hasFocus());

        overlay.dismiss();
        // The attribute is off again, so the cursor was unset and not replaced by an arrow; the
        // view goes back to its parent's cursor. This is due at the dismiss, before the fade ends.
        QVERIFY(!later->testAttribute(Qt::WA_SetCursor));
        QVERIFY(!page->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(field->cursor().shape(), Qt::IBeamCursor);
        // The same point that was blocked above now reaches the button, while the indicator is
        // still fading.
        QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onLater);
        QCOMPARE(clicked.size(), 1);
        overlay.finishAnimation();
        SharedViews::uninstall(http);
        PageNavigator::setAppNavigator(nullptr);
    }

    void pageBodyLayer()
    {
        LoadingLayout layout(new QLabel(QStringLiteral("body")));
        layout.resize(300, 200);
        layout.show();
        QCOMPARE(layout.body()->geometry(), QRect(0, 0, 300, 200));
        QVERIFY(!layout.isLoading());
        // The indicator is not merely hidden: it does not exist until loading is switched on.
        QVERIFY(layout.findChildren<LoadingIndicator *>().isEmpty());
        layout.setLoading(true);
        QCOMPARE(layout.findChildren<LoadingIndicator *>().size(), 1);
        // Centred over the body, which keeps the full area and is not pushed aside.
        QCOMPARE(layout.findChild<LoadingIndicator *>()->geometry().center(), QRect(0, 0, 300, 200).center());
    }

    void stateMixinLogsStartAndEnd_data()
    {
        QTest::addColumn<bool>("saveLogs");
        QTest::addRow("log saving on") << true;
        QTest::addRow("log saving off") << false;
    }
    void stateMixinLogsStartAndEnd()
    {
        QFETCH(bool, saveLogs);
        Log::setSaveEnabled(saveLogs);
        const QString marker = saveLogs ? QStringLiteral("on") : QStringLiteral("off");
        // Saving is switched on for the marker in both rows. With saving off the marker would not
        // be in the file, and the search below would have no place to start.
        Log::setSaveEnabled(true);
        Log::d(QStringLiteral("state mixin run ") + marker);
        // Back to the row's setting before the view is made, so its start and end lines are
        // written or dropped as the row says.
        Log::setSaveEnabled(saveLogs);
        {
            ProbeView view;
            QVERIFY(view.themeData().isDark());
            showTheme(false);
            // The theme was switched while the view existed; the rebuild is what makes it read the
            // new one.
            view.rebuild();
            QVERIFY(!view.themeData().isDark());
        }
        // The view is gone by now, so its end line has been logged; the flush makes sure both
        // lines are in the file before it is read.
        Log::flush();
        QFile file(Log::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Takes the text from the last marker of this row on, so lines logged by earlier rows or
        // cases are not counted.
        const QString run = text.mid(text.lastIndexOf(QStringLiteral("state mixin run ") + marker));
        QCOMPARE(run.count(QStringLiteral("ProbeView--initState")), saveLogs ? 1 : 0);
        QCOMPARE(run.count(QStringLiteral("ProbeView--dispose")), saveLogs ? 1 : 0);
        // Saving is left off for whatever runs after this case.
        Log::setSaveEnabled(false);
    }
};

// As in the hover cases, main() comes with a QApplication, and the .moc include has to follow the
// class it belongs to.
QTEST_MAIN(TestImagesLoading)
#include "tst_images_loading.moc"
