#include "startup/command_line.h"
#include "startup/single_instance.h"
#include "startup/startup_timing.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Claims the folder from another thread, as a second process would: the
// running copy's event loop stays free to answer.
SingleInstance::Claim claimElsewhere(const QString &folder)
{
    SingleInstance::Claim claim = SingleInstance::Claim::Failed;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance second(folder);
        claim = second.claim(5000);
    }));
    thread->start();
    while (!thread->wait(10)) {
        QCoreApplication::processEvents();
    }
    return claim;
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private:
    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode"); // -1: the program goes on
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("trustCa");
        QTest::addRow("no options") << QStringList{} << -1 << ""
                                    << ""
                                    << "";
        QTest::addRow("help") << QStringList{"--help"} << 0 << "--trust-ca <file>"
                              << ""
                              << "";
        QTest::addRow("short help") << QStringList{"-h"} << 0 << "--version"
                                    << ""
                                    << "";
        QTest::addRow("version") << QStringList{"--version"} << 0 << "zendra " ZENDRA_VERSION "\n"
                                 << ""
                                 << "";
        QTest::addRow("short version") << QStringList{"-v"} << 0 << "zendra " ZENDRA_VERSION "\n"
                                       << ""
                                       << "";
        QTest::addRow("trust-ca") << QStringList{"--trust-ca", "ca.pem"} << -1 << ""
                                  << ""
                                  << "ca.pem";
        QTest::addRow("trust-ca with =") << QStringList{"--trust-ca=ca.pem"} << -1 << ""
                                         << ""
                                         << "ca.pem";
        QTest::addRow("toolkit options pass")
            << QStringList{"-platform", "offscreen", "-style", "fusion", "--trust-ca", "ca.pem"} << -1 << ""
            << ""
            << "ca.pem";
        QTest::addRow("misspelt option does not open the window") << QStringList{"--verison"} << 2 << ""
                                                                  << "unknown option --verison"
                                                                  << "";
        QTest::addRow("trust-ca without its file") << QStringList{"--trust-ca"} << 2 << ""
                                                   << "trust-ca"
                                                   << "";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, trustCa);
        QString said;
        QString complained;
        const CommandLine::Options options =
            CommandLine::read(QStringList{QStringLiteral("zendra")} + arguments, &said, &complained);
        QCOMPARE(options.exitCode.value_or(-1), exitCode);
        QVERIFY2(out.isEmpty() ? said.isEmpty() : said.contains(out), qPrintable(said));
        QVERIFY2(err.isEmpty() ? complained.isEmpty() : complained.contains(err), qPrintable(complained));
        QCOMPARE(options.trustCaFile, trustCa);
    }

    // The process's start time is field 22 of /proc/<pid>/stat; the command
    // name before it is in brackets and may hold spaces and brackets itself.
    void startTicksFromTheKernelsRecord_data()
    {
        QTest::addColumn<QByteArray>("stat");
        QTest::addColumn<qint64>("ticks");
        const QByteArray after = " S 1 4242 4242 0 -1 4194560 100 0 0 0 5 2 0 0 20 0 9 0 123456 1000 200";
        QTest::addRow("plain name") << QByteArray("4242 (zendra)") + after << qint64(123456);
        QTest::addRow("name with a space and brackets")
            << QByteArray("4242 (a) b (c)") + after << qint64(123456);
        QTest::addRow("cut short") << QByteArray("4242 (zendra) S 1 4242") << qint64(-1);
        QTest::addRow("no name") << QByteArray("4242 zendra S 1") << qint64(-1);
        QTest::addRow("not a number")
            << QByteArray("4242 (zendra) S 1 4242 4242 0 -1 4194560 100 0 0 0 5 2 0 0 20 0 9 0 x 1000")
            << qint64(-1);
    }

    void startTicksFromTheKernelsRecord()
    {
        QFETCH(QByteArray, stat);
        QFETCH(qint64, ticks);
        QCOMPARE(StartupTiming::startTicks(stat).value_or(-1), ticks);
    }

    // A second copy on the same folder asks the running one to the front and
    // ends; once the first has gone a new copy runs.
    void secondCopyBringsTheFirstToTheFront()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        auto first = std::make_unique<SingleInstance>(folder);
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
        QTRY_COMPARE(asked.size(), 2);

        // Another data folder is another terminal.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QCOMPARE(elsewhere.claim(), SingleInstance::Claim::First);
        QCOMPARE(asked.size(), 2);

        first.reset();
        SingleInstance next(folder);
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    // A copy that crashed leaves its lock file and socket; the next copy takes
    // both over instead of waiting for a copy that is gone.
    void lockOfACrashedCopyIsTakenOver()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(SingleInstance::lockFilePath(folder));
            lock.tryLock(0);
            _exit(0); // no unlock: as a crash leaves it
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(QFile::exists(SingleInstance::lockFilePath(folder)));
        // A socket file nobody listens on.
        QFile socket(QDir::temp().filePath(SingleInstance::serverName(folder)));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance next(folder);
        QCOMPARE(next.claim(500), SingleInstance::Claim::First);
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
    }

    // A lock held by a live copy that does not answer is reported, not broken.
    void silentHolderIsReported()
    {
        QTemporaryDir dir;
        QLockFile held(SingleInstance::lockFilePath(dir.path()));
        QVERIFY(held.tryLock(0));
        QCOMPARE(claimElsewhere(dir.path()), SingleInstance::Claim::Failed);
        SingleInstance second(dir.path());
        QCOMPARE(second.claim(200), SingleInstance::Claim::Failed);
        QVERIFY2(second.errorText().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(second.errorText()));
    }

    void chartLibraryNoticesAreEmbedded()
    {
        for (const QString &name : {QStringLiteral(":/assets/chart/klinecharts.min.js"),
                                    QStringLiteral(":/assets/chart/klinecharts/LICENSE"),
                                    QStringLiteral(":/assets/chart/klinecharts/NOTICE")}) {
            QFile file(name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            QVERIFY(file.size() > 0);
        }
    }

    void windowIconIsEmbedded()
    {
        QFile file(QStringLiteral(":/assets/desktop/zendra.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<svg"));
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
