/*
 * Tests what happens before the main window opens: reading the command line, noticing that no
 * display answers, parsing the process's start time and letting one copy run per set of folders.
 * The command line, display and start time tests are tables of input and expected text. The
 * single-instance tests use real lock files and local sockets in temporary folders;
 * claimElsewhere() plays the second copy on a thread while this thread keeps handling events for
 * the first. Two last tests check files built into the program.
 */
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
SingleInstance::Claim claimElsewhere(const QStringList &folders)
{
    // The thread writes this through a reference, so the function must not return before the
    // thread has ended.
    SingleInstance::Claim claim = SingleInstance::Claim::Failed;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Built inside the thread, so that its objects belong there. It is destroyed when the
        // lambda ends, so nothing it claimed is still held on return.
        SingleInstance second(folders);
        claim = second.claim(5000);
    }));
    thread->start();
    // wait(10) gives false while the thread still runs, and events are handled in between. One
    // long wait would block the first copy living in this thread, and the second would never get
    // its answer.
    while (!thread->wait(10)) {
        QCoreApplication::processEvents();
    }
    return claim;
}

// Shorthand for a copy that guards a single folder.
SingleInstance::Claim claimElsewhere(const QString &folder)
{
    return claimElsewhere(QStringList{folder});
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private:
    // As a member it exists before the first test and stays until the last, which the working
    // folder set in initTestCase() relies on.
    IsolatedTestEnvironment m_env;

private Q_SLOTS:
    // The options name files relative to the working folder: "ca.pem" is
    // there, "missing.pem" is not.
    void initTestCase()
    {
        // The working folder belongs to the whole process, so the relative names hold in every
        // later test.
        QVERIFY(QDir::setCurrent(m_env.root()));
        QFile ca(QStringLiteral("ca.pem"));
        // Opening for writing creates the file; it stays empty, as the option tests need it only
        // to be there.
        QVERIFY(ca.open(QIODevice::WriteOnly));
    }

    void commandLine_data()
    {
        // out and err are fragments to look for; an empty one means that nothing at all may be
        // printed there. Exit code 0 is for answers such as help, and 2 for a wrong command line.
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
        // Toolkit options and their values are neither unknown nor stray, and the program's own
        // option is still found after them.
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
        QTest::addRow("trust-ca file that is not there")
            << QStringList{"--trust-ca", "missing.pem"} << 2 << ""
            << "--trust-ca: cannot read missing.pem: no such file"
            << "";
        // Unlike --help, this also lists the toolkit's options, and it has to do so without a
        // display.
        QTest::addRow("help-all answers without a window")
            << QStringList{"--help-all"} << 0 << "-platform <name>"
            << ""
            << "";
        QTest::addRow("help lists help-all") << QStringList{"--help"} << 0 << "--help-all"
                                             << ""
                                             << "";
        QTest::addRow("unknown short option") << QStringList{"-x"} << 2 << ""
                                              << "unknown option -x; see --help"
                                              << "";
        // The message names the option without its value: "-x=1" is reported as "-x;".
        QTest::addRow("unknown short option with a value") << QStringList{"-x=1"} << 2 << ""
                                                           << "unknown option -x;"
                                                           << "";
        QTest::addRow("stray argument") << QStringList{"stray"} << 2 << ""
                                        << "unexpected argument 'stray'"
                                        << "";
        // -reverse takes no value, so the word after it is an argument of its own. Compare -style
        // in the last row, which uses up the word that follows.
        QTest::addRow("stray argument after a toolkit option") << QStringList{"-reverse", "stray"} << 2 << ""
                                                               << "unexpected argument 'stray'"
                                                               << "";
        // After "--" words are no longer options, but they are still not accepted.
        QTest::addRow("stray argument after --") << QStringList{"--", "file"} << 2 << ""
                                                 << "unexpected argument 'file'"
                                                 << "";
        QTest::addRow("lone dash") << QStringList{"-"} << 2 << ""
                                   << "unexpected argument '-'"
                                   << "";
        // Covers the three forms together: a flag alone, a value as the next word, and a value
        // joined with an equals sign.
        QTest::addRow("toolkit flags and values pass")
            << QStringList{"-reverse", "-display", ":7", "-qwindowtitle=T", "--trust-ca=ca.pem"} << -1 << ""
            << ""
            << "ca.pem";
        QTest::addRow("toolkit option's value is not stray") << QStringList{"-style", "fusion"} << -1 << ""
                                                             << ""
                                                             << "";
    }

    // Where the toolkit would find no display to open it aborts; the program
    // says so in one line first. Sockets listed in "listening" answer.
    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QStringList>("listening");
        QTest::addColumn<QString>("said"); // empty: there is a display
        // Display :99 is served at the socket file ending in X99, so the number links the display
        // column to this path.
        const QStringList x99{"/tmp/.X11-unix/X99"};
        // The leading @ marks a Linux abstract socket, which has no file on disk.
        const QStringList abstractX99{"@/tmp/.X11-unix/X99"};
        QTest::addRow("nothing set") << QStringList{} << ""
                                     << ""
                                     << "" << QStringList{}
                                     << "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        QTest::addRow("X server answers") << QStringList{} << ""
                                          << ":99"
                                          << "" << x99 << "";
        // The ".0" is the screen number and is left out of the socket's name: ":99.0" still leads
        // to X99.
        QTest::addRow("X server on its abstract socket") << QStringList{} << ""
                                                         << ":99.0"
                                                         << "" << abstractX99 << "";
        // Only X99 listens, so a set DISPLAY is not enough; the server behind it has to answer.
        QTest::addRow("X display nobody serves") << QStringList{} << ""
                                                 << ":42"
                                                 << "" << x99 << "no X server answers on display :42";
        // A host name before the colon means there is no local socket to try, so nothing is
        // reported even though nothing listens.
        QTest::addRow("remote X display is left to the toolkit") << QStringList{} << ""
                                                                 << "otherhost:0"
                                                                 << "" << QStringList{} << "";
        QTest::addRow("offscreen by variable") << QStringList{} << "offscreen"
                                               << ""
                                               << "" << QStringList{} << "";
        // The option outranks the variable: xcb without a DISPLAY would be reported, offscreen is
        // not.
        QTest::addRow("offscreen by option") << QStringList{"-platform", "offscreen"} << "xcb"
                                             << ""
                                             << "" << QStringList{} << "";
        // The part after the colon holds settings; only "vnc" decides that no display is needed.
        QTest::addRow("vnc with its settings") << QStringList{} << "vnc:size=800x600"
                                               << ""
                                               << "" << QStringList{} << "";
        // A Wayland compositor does answer here, but it does not help once xcb has been chosen.
        QTest::addRow("xcb chosen without DISPLAY")
            << QStringList{} << "xcb"
            << ""
            << "wayland-0" << QStringList{"/run/user/1/wayland-0"} << "no display: DISPLAY is not set";
        // The option replaces DISPLAY: :3 is not served, :99 is.
        QTest::addRow("-display names the served one") << QStringList{"-display", ":99"} << ""
                                                       << ":3"
                                                       << "" << x99 << "";
        // The name is completed with the runtime folder the test passes in, giving
        // /run/user/1/wayland-1.
        QTest::addRow("Wayland compositor answers")
            << QStringList{} << ""
            << ""
            << "wayland-1" << QStringList{"/run/user/1/wayland-1"} << "";
        QTest::addRow("Wayland display nobody serves")
            << QStringList{} << "wayland"
            << ""
            << "wayland-1" << QStringList{} << "no Wayland compositor answers on wayland-1";
        // One usable platform in the list is enough: Wayland has no display name here, but X
        // answers on :99.
        QTest::addRow("first of a list that answers") << QStringList{} << "wayland;xcb"
                                                      << ":99"
                                                      << "" << x99 << "";
    }

    void missingDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QStringList, listening);
        QFETCH(QString, said);
        // The variables and the socket probe are passed in, so the result does not depend on the
        // machine the test runs on.
        const CommandLine::DisplayEnvironment environment{platform, display, wayland,
                                                          QStringLiteral("/run/user/1")};
        const QString missing =
            CommandLine::missingDisplay(QStringList{QStringLiteral("zendra")} + arguments, environment,
                                        [&](const QString &path) { return listening.contains(path); });
        if (said.isEmpty()) {
            QVERIFY2(missing.isEmpty(), qPrintable(missing));
        } else {
            QVERIFY2(missing.contains(said), qPrintable(missing));
            // The message must stay on one line, whatever the reason.
            QVERIFY(!missing.contains(QLatin1Char('\n')));
        }
    }

    // The probe itself against a socket this test listens on.
    void localSocketProbe()
    {
        QLocalServer server;
        const QString path = QDir(m_env.root()).filePath(QStringLiteral("probe.socket"));
        QVERIFY(server.listen(path));
        // No event loop runs here, so the server has not accepted anything; a listening socket is
        // enough for the probe to succeed.
        QVERIFY(CommandLine::localSocketListens(path));
        server.close();
        // After close() the same path must count as dead, or a display that has gone would seem to
        // be there.
        QVERIFY(!CommandLine::localSocketListens(path));
        QVERIFY(!CommandLine::localSocketListens(QStringLiteral("@zendra-no-such-abstract-socket")));
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, trustCa);
        QString said;
        // Normal output and complaints are collected apart, so a text sent to the wrong one fails
        // the test.
        QString complained;
        const CommandLine::Options options =
            CommandLine::read(QStringList{QStringLiteral("zendra")} + arguments, &said, &complained);
        // An unset exit code means that the program goes on, which the table writes as -1.
        QCOMPARE(options.exitCode.value_or(-1), exitCode);
        // An empty expectation is strict: it demands silence instead of matching any text.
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
        // Begins at field 3, the state "S", because the pid and the name come before it. Field 22
        // is therefore the 20th word here, 123456.
        const QByteArray after = " S 1 4242 4242 0 -1 4194560 100 0 0 0 5 2 0 0 20 0 9 0 123456 1000 200";
        QTest::addRow("plain name") << QByteArray("4242 (zendra)") + after << qint64(123456);
        // The name ends at the last closing bracket. Counting from the first one would add "b" and
        // "(c)" to the words and give 9 instead of 123456.
        QTest::addRow("name with a space and brackets")
            << QByteArray("4242 (a) b (c)") + after << qint64(123456);
        // Too few fields must give no value, not a number from another position.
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
        // This folder does not exist yet, so claim() has to manage on a first start as well.
        const QString folder = dir.filePath(QStringLiteral("data"));
        // Held by pointer so that the first copy can be ended in the middle of the test.
        auto first = std::make_unique<SingleInstance>(folder);
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
        // The request arrives through the event loop and may come after the second copy has its
        // answer, so the test waits for it.
        QTRY_COMPARE(asked.size(), 1);
        // Asking once more shows that the first copy goes on listening after a request.
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
        QTRY_COMPARE(asked.size(), 2);

        // Another data folder is another terminal.
        QTemporaryDir other;
        SingleInstance elsewhere(other.path());
        QCOMPARE(elsewhere.claim(), SingleInstance::Claim::First);
        // The claim on the other folder must not have sent a request here.
        QCOMPARE(asked.size(), 2);

        // Ending the first copy frees the folder at once, so the next claim is the first again.
        first.reset();
        SingleInstance next(folder);
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    // Two copies with different data folders still share the record store and
    // the logs in the documents folder: the guard covers that folder too, and
    // the copy holding it is the one brought to the front.
    void copiesSharingTheRecordFolderAreOne()
    {
        QTemporaryDir dir;
        const QString dataA = dir.filePath(QStringLiteral("a/data"));
        const QString dataB = dir.filePath(QStringLiteral("b/data"));
        const QString records = dir.filePath(QStringLiteral("Documents/Belmor Trader"));
        // The copy must hold every folder in the list to count as the first.
        auto first = std::make_unique<SingleInstance>(QStringList{dataA, records});
        QCOMPARE(first->claim(), SingleInstance::Claim::First);
        QVERIFY(QFile::exists(SingleInstance::lockFilePath(records)));
        // The mask covers the permission bits of the group and of others; none may be set, so only
        // the owner can open the lock file.
        QCOMPARE(QFile::permissions(SingleInstance::lockFilePath(records)) & 0x0077,
                 QFileDevice::Permissions());
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);

        struct Case
        {
            const char *name;
            QStringList folders;
        };
        // Each case shares exactly one folder with the running copy, at either position in the
        // list, and one shared folder is enough to make it the second.
        const Case cases[] = {
            {"other data folder, same records", {dataB, records}},
            {"records named first", {records, dataB}},
            {"same data folder, other records", {dataA, dir.filePath(QStringLiteral("elsewhere"))}},
        };
        for (const Case &c : cases) {
            // Requests add up over the cases, so each is measured from the count before it and
            // must add exactly one.
            const qsizetype before = asked.size();
            QVERIFY2(claimElsewhere(c.folders) == SingleInstance::Claim::Second, c.name);
            QTRY_VERIFY2(asked.size() == before + 1, c.name);
        }
        // The copy that did not run left no lock behind in its own data folder.
        {
            // The first case could lock dataB before finding the records held; that lock must have
            // been given back. The inner block then frees dataB again for the claim at the end.
            SingleInstance alone(dataB);
            QCOMPARE(alone.claim(), SingleInstance::Claim::First);
        }
        // Both folders of the first copy are released together, so a copy with other data but the
        // same records can now run.
        first.reset();
        SingleInstance next(QStringList{dataB, records});
        QCOMPARE(next.claim(), SingleInstance::Claim::First);
    }

    // A copy that crashed leaves its lock file and socket; the next copy takes
    // both over instead of waiting for a copy that is gone.
    void lockOfACrashedCopyIsTakenOver()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        // A real second process is needed: the lock file must name a process that no longer
        // exists.
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(SingleInstance::lockFilePath(folder));
            lock.tryLock(0);
            // _exit() skips the destructors, so the lock object cannot remove its file.
            _exit(0); // no unlock: as a crash leaves it
        }
        // In the parent fork() gives the child's id, or -1 if no process could be made.
        QVERIFY(child > 0);
        int status = 0;
        // Besides waiting, this clears the ended child from the process table. Until then its id
        // would still exist and the lock would look as if it were held.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(QFile::exists(SingleInstance::lockFilePath(folder)));
        // A socket file nobody listens on.
        QFile socket(QDir::temp().filePath(SingleInstance::serverName(folder)));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance next(folder);
        // Both leftovers have to be removed for this to succeed.
        QCOMPARE(next.claim(500), SingleInstance::Claim::First);
        // The new copy must really answer on its socket; holding the lock alone would make this
        // claim fail.
        QCOMPARE(claimElsewhere(folder), SingleInstance::Claim::Second);
    }

    // A lock held by a live copy that does not answer is reported, not broken.
    void silentHolderIsReported()
    {
        QTemporaryDir dir;
        // A bare lock with no server behind it: its holder, this very process, is alive but nobody
        // answers.
        QLockFile held(SingleInstance::lockFilePath(dir.path()));
        QVERIFY(held.tryLock(0));
        // Neither First, as the lock is held, nor Second, as no copy came to the front.
        QCOMPARE(claimElsewhere(dir.path()), SingleInstance::Claim::Failed);
        SingleInstance second(dir.path());
        QCOMPARE(second.claim(200), SingleInstance::Claim::Failed);
        // The error names the process holding the lock, which here is the test itself, so that a
        // user can find it.
        QVERIFY2(second.errorText().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(second.errorText()));
    }

    void chartLibraryNoticesAreEmbedded()
    {
        // The chart library's script and its licence texts are checked together, so that the
        // script is not built in without them.
        for (const QString &name : {QStringLiteral(":/assets/chart/klinecharts.min.js"),
                                    QStringLiteral(":/assets/chart/klinecharts/LICENSE"),
                                    QStringLiteral(":/assets/chart/klinecharts/NOTICE")}) {
            QFile file(name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            // An empty resource opens as well, so the size is checked too.
            QVERIFY(file.size() > 0);
        }
    }

    void windowIconIsEmbedded()
    {
        QFile file(QStringLiteral(":/assets/desktop/zendra.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Looks for the svg tag, so that another file under this name does not pass.
        QVERIFY(file.readAll().contains("<svg"));
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
