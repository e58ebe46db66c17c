// Not a test: how much memory the terminal holds at the signed-in main window
// with a large dictionary. Starts the simulated broker as a process of its own
// (so that only the terminal is measured) with `symbols` symbols, signs in by
// typing into the sign-in page as a trader does, waits until the market watch
// lists the dictionary and quotes have flowed for a while, then prints the
// resident set with its parts and the largest mappings:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" \
//       build/tests/business/market_watch/main_window_memory [symbols] [--arabic] [--settle seconds]
//       [--hold seconds]
//
// --hold keeps the window up that long after the report (a heap profiler
// attached to the run can be stopped there, to see what is held at the window).
// Preferences, records and logs go to a temporary folder.
#include "business/shell/session_context.h"
#include "support/fake_key_backend.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include "app/global/app_configs.h"
#include "app/global/messages_controller.h"
#include "app/zendra_app.h"
#include "app/zendra_application.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/sign/ui/sign_in_page.h"
#include "business/trade/symbol_map.h"
#include "core/languages/multi_language.h"
#include "core/storage/master_key_store.h"
#include "core/storage/sp_utils.h"
#include "res/app_fonts.h"
#include "startup/app_entry.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/window_manager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

void type(SignCommonInputField *field, const QString &text)
{
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

double megabytes(qint64 kilobytes)
{
    return double(kilobytes) / 1024.0;
}

// The "Name: value kB" lines of a /proc file, in kilobytes.
QHash<QString, qint64> procValues(const QString &path)
{
    QHash<QString, qint64> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return values;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int colon = int(line.indexOf(':'));
        if (colon <= 0) {
            continue;
        }
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (ok) {
            values.insert(QString::fromLatin1(line.left(colon)), value);
        }
    }
    return values;
}

// Resident kilobytes per mapped file (or [heap], [anon], ...), largest first.
QList<std::pair<qint64, QString>> residentByMapping()
{
    QHash<QString, qint64> byName;
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString current;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        // A mapping's first line starts with its address range; its fields follow as "Name: value".
        const QByteArray first = line.left(line.indexOf(' '));
        if (!first.endsWith(':')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            current =
                fields.size() >= 6 ? QString::fromUtf8(fields.mid(5).join(' ')) : QStringLiteral("[anon]");
            continue;
        }
        if (line.startsWith("Rss:")) {
            byName[current] += line.mid(4).simplified().split(' ').value(0).toLongLong();
        }
    }
    QList<std::pair<qint64, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        sorted.append({it.value(), it.key()});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return sorted;
}

void report(const SymbolMap &known, int symbols)
{
    const QHash<QString, qint64> status = procValues(QStringLiteral("/proc/self/status"));
    const QHash<QString, qint64> rollup = procValues(QStringLiteral("/proc/self/smaps_rollup"));
    const struct mallinfo2 heap = mallinfo2();
    std::printf("symbols in the dictionary: %d (asked for %d)\n", int(known.size()), symbols);
    std::printf("resident set: %.1f MB (anonymous %.1f MB, files %.1f MB, shared memory %.1f MB)\n",
                megabytes(status.value(QStringLiteral("VmRSS"))),
                megabytes(status.value(QStringLiteral("RssAnon"))),
                megabytes(status.value(QStringLiteral("RssFile"))),
                megabytes(status.value(QStringLiteral("RssShmem"))));
    std::printf("proportional set: %.1f MB; peak resident set: %.1f MB\n",
                megabytes(rollup.value(QStringLiteral("Pss"))),
                megabytes(status.value(QStringLiteral("VmHWM"))));
    std::printf("heap in use (malloc): %.1f MB of %.1f MB taken from the system (%.1f MB in large blocks)\n",
                double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.arena + heap.hblkhd) / 1048576.0,
                double(heap.hblkhd) / 1048576.0);
    QStringList faces;
    for (const QString &family : AppFonts::familyNames()) {
        if (AppFonts::isRegistered(family)) {
            faces << family;
        }
    }
    std::printf("shipped faces registered: %s\n", qPrintable(faces.join(QStringLiteral(", "))));
    // How much of it is heap that was freed but is still held by malloc.
    malloc_trim(0);
    std::printf("resident set after returning freed heap to the system (malloc_trim): %.1f MB\n",
                megabytes(procValues(QStringLiteral("/proc/self/status")).value(QStringLiteral("VmRSS"))));
    std::printf("largest resident mappings:\n");
    const QList<std::pair<qint64, QString>> mappings = residentByMapping();
    for (int i = 0; i < std::min<int>(12, int(mappings.size())); ++i) {
        std::printf("  %8.1f MB  %s\n", megabytes(mappings.at(i).first), qPrintable(mappings.at(i).second));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    IsolatedTestEnvironment environment;
    ZendraApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int symbols = arguments.size() > 1 && arguments.at(1).toInt() > 0 ? arguments.at(1).toInt() : 1000;
    const bool arabic = arguments.contains(QStringLiteral("--arabic"));
    const int settleAt = int(arguments.indexOf(QStringLiteral("--settle")));
    const int settleSeconds = settleAt > 0 ? std::max(1, arguments.value(settleAt + 1).toInt()) : 5;
    const int holdAt = int(arguments.indexOf(QStringLiteral("--hold")));
    const int holdSeconds = holdAt > 0 ? std::max(0, arguments.value(holdAt + 1).toInt()) : 0;

    // The broker, a process of its own, with the test CA's certificate.
    TestCa::trustInDefaultConfiguration();
    QTemporaryDir certificates;
    const QString certPath = certificates.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = certificates.filePath(QStringLiteral("key.pem"));
    const quint16 port = freePort();
    if (!certificates.isValid() || !port ||
        !writeFile(certPath, TestCa::instance().serverCertificate().toPem()) ||
        !writeFile(keyPath, TestCa::instance().serverKey().toPem())) {
        std::fprintf(stderr, "cannot prepare the simulated broker\n");
        return 1;
    }
    QProcess broker;
    broker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    broker.setStandardOutputFile(QProcess::nullDevice());
    broker.start(QStringLiteral(ZENDRA_SIM_BROKER_SERVER),
                 {QStringLiteral("--cert"), certPath, QStringLiteral("--key"), keyPath,
                  QStringLiteral("--port"), QString::number(port), QStringLiteral("--symbols"),
                  QString::number(symbols), QStringLiteral("--quiet")});
    if (!broker.waitForStarted(5000)) {
        std::fprintf(stderr, "the simulated broker did not start\n");
        return 1;
    }
    QElapsedTimer listening;
    listening.start();
    for (bool up = false; !up && listening.elapsed() < 10000; QTest::qWait(100)) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        up = socket.waitForConnected(200);
    }
    const QString host = QStringLiteral("localhost:") + QString::number(port);

    MasterKeyStore::setBackends(
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 's')),
        std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
    WindowManager windows;
    SessionContext context;
    StartupOptions options;
    options.onStep = [&](StartupStep step) {
        if (step == StartupStep::ready && arabic) {
            MessagesController::changeLanguageToUse(*context.configs, *context.preferencesStore,
                                                    MultiLanguage::arAE,
                                                    MainDataManager::languageListener(context.globalData));
        }
    };
    AppEntry::start(context, windows, options);

    int exitCode = 0;
    QTimer::singleShot(1000, &app, [&] {
        auto *page = qobject_cast<SignInPage *>(ZendraApp::current()->navigator()->currentPage());
        if (!page) {
            std::fprintf(stderr, "no sign-in page\n");
            exitCode = 1;
            windows.close();
            return;
        }
        type(page->nameField(), QStringLiteral("10001"));
        type(page->pwdField(), QStringLiteral("SimDemo#1"));
        type(page->hostField(), host);
        QTest::mouseClick(page->signInButton(), Qt::LeftButton);
    });
    // Signed in once the dictionary is in; then quotes flow for a while.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (context.symbols->size() < symbols && waited.elapsed() < 60000) {
            return;
        }
        poll.stop();
        if (context.symbols->size() < symbols) {
            std::fprintf(stderr, "the dictionary did not arrive: %d symbols\n", int(context.symbols->size()));
            exitCode = 1;
        }
        QTimer::singleShot(settleSeconds * 1000, &app, [&] {
            report(*context.symbols, symbols);
            std::fflush(stdout);
            QTimer::singleShot(holdSeconds * 1000, &app, [&windows] { windows.close(); });
        });
    });
    poll.start(250);
    const int loopCode = app.exec();
    AppEntry::shutDown(windows);
    broker.terminate();
    broker.waitForFinished(5000);
    return exitCode != 0 ? exitCode : loopCode;
}
