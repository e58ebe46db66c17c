/*
 * Tests the log writer against real files: the text of a line, what reaches the disk, the size
 * limit, the permissions, the removal of old files and a start that cannot succeed. The Log
 * functions share state across the whole process, so a test that calls init() also ends with
 * shutdown(), and the one that sets a size limit resets it. The usual order is init(),
 * setSaveEnabled(true), some messages, then flush() before the file is read. The file tests set up
 * an IsolatedTestEnvironment first and find the folder through the documents location.
 */
#include "core/utils/log_pruning.h"
#include "core/utils/log_utils.h"
#include "support/test_env.h"

#include <QtTest>

class TestLogUtils : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void formatLine_data()
    {
        // The value is added to a whole second, so it is the part of the stamp behind the decimal
        // point.
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("stampSuffix");
        QTest::addRow("whole milliseconds") << qint64(250000) << QStringLiteral(".250");
        // The last three digits appear only when they are not zero: 250000 gives ".250" and 250311
        // gives ".250311".
        QTest::addRow("microseconds shown") << qint64(250311) << QStringLiteral(".250311");
        QTest::addRow("zero") << qint64(0) << QStringLiteral(".000");
    }

    void formatLine()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, stampSuffix);
        // The moment is built from local time because the line shows local time; the expected text
        // then holds in whatever time zone the test runs.
        const QDateTime local(QDate(2024, 5, 1), QTime(9, 3, 7), Qt::LocalTime);
        // Milliseconds times 1000 gives the microseconds since the epoch that formatLine() takes.
        const qint64 at = local.toMSecsSinceEpoch() * 1000 + micros;
        QCOMPARE(Log::formatLine(at, QStringLiteral("hello")), QStringLiteral("2024-05-01 09:03:07") +
                                                                   stampSuffix +
                                                                   QStringLiteral("============== hello"));
    }

    void writerThreadWritesLines()
    {
        IsolatedTestEnvironment env;
        QVERIFY(Log::init(QStringLiteral("Zendra Test")));
        const QString path = Log::filePath();
        QVERIFY(path.endsWith(QStringLiteral("/Zendra Test/logs/zendra_log_") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".txt")));

        // Saving is switched off and on around one message to show that the message is dropped,
        // not held back and written later.
        Log::setSaveEnabled(false);
        Log::d(QStringLiteral("not saved"));
        Log::setSaveEnabled(true);
        Log::d(QStringLiteral("first"));
        Log::e(QStringLiteral("x"), QStringLiteral("boom"), QStringLiteral("#0 main"));
        Log::d(QStringLiteral("report.txt")); // a message that looks like a file name is still a line
        // The lines are written by another thread, so the file may be read only after flush();
        // without it the last lines could be absent.
        Log::flush();

        QFile file(path);
        // Opened without text mode, so the "\r\n" inside the error message is compared as it
        // stands in the file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Lines start with a time stamp; a message may itself hold line breaks.
        const QRegularExpression stamp(QStringLiteral(
            "(?m)^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?============== "));
        QStringList messages;
        auto it = stamp.globalMatch(text);
        QList<QRegularExpressionMatch> starts;
        while (it.hasNext()) {
            starts << it.next();
        }
        // Splitting at line feeds would cut the three-line error message into pieces. Each message
        // therefore runs from the end of its stamp to the start of the next stamp, and the last
        // one to the end of the text.
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const qsizetype begin = starts[i].capturedEnd();
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1].capturedStart() : text.size();
            QString message = text.mid(begin, end - begin);
            QVERIFY(message.endsWith(QLatin1Char('\n')));
            // Takes off just the line feed that ends the entry; line breaks inside the message
            // remain.
            message.chop(1);
            messages << message;
        }
        QCOMPARE(messages, QStringList({QStringLiteral("first"),
                                        QStringLiteral("x\r\nerrorMsg:boom\r\nstackTrace:#0 main"),
                                        QStringLiteral("report.txt")}));
        QVERIFY(!text.contains(QStringLiteral("not saved")));
        Log::shutdown();

        // The file and the program's folders above it are the owner's only.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masking with the group and other bits leaves the owner's rights out of the comparison,
        // so the result must be empty.
        QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
        const QString logs = QFileInfo(path).path();
        // Covers the "logs" folder and the program folder directly above it.
        for (const QString &folder : {logs, QFileInfo(logs).path()}) {
            QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
        }
        // The documents folder is not the program's own.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Shows that the restriction stops below the documents folder, which others must still be
        // able to read.
        QVERIFY(QFile::permissions(documents) & QFileDevice::ReadOther);
    }

    // A file stops at its limit with one line that says so, also when it
    // starts full from an earlier run of the same day; lines that fit before
    // it are all there.
    void fileStopsAtItsLimit_data()
    {
        QTest::addColumn<qint64>("earlierBytes");
        QTest::addRow("a new file") << qint64(0);
        // With 6000 of the 8192 bytes taken, 2192 remain, so the limit is reached after far fewer
        // lines than in a new file.
        QTest::addRow("a file an earlier run of the day filled") << qint64(6000);
    }

    void fileStopsAtItsLimit()
    {
        QFETCH(qint64, earlierBytes);
        IsolatedTestEnvironment env;
        constexpr qint64 kLimit = 8192;
        Log::setMaxFileBytes(kLimit);
        // A failing QVERIFY leaves the test early, so the process-wide limit is reset by a guard.
        // Being declared after env, the guard runs before the environment is taken down.
        const auto restore = qScopeGuard([] {
            Log::setMaxFileBytes(0);
            Log::shutdown();
        });
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = documents + QStringLiteral("/Cap Test/logs");
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(folder + QStringLiteral("/zendra_log_") +
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // The filler has no line feed, so the first new line follows directly on the last 'e'. The
        // check further down skips exactly this many bytes.
        earlier.write(QByteArray(earlierBytes, 'e'));
        earlier.close();
        QVERIFY(Log::init(QStringLiteral("Cap Test")));
        Log::setSaveEnabled(true);
        const QString message(100, QLatin1Char('m'));
        // A thousand messages of more than 100 bytes come to over 100,000 bytes, far beyond the
        // limit in both rows.
        for (int i = 0; i < 1000; ++i) {
            Log::d(message + QString::number(i));
        }
        Log::e(QStringLiteral("last"));
        Log::flush();
        QFile file(Log::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const QByteArray note = "the log file reached its limit of 8192 bytes: later lines are not written";
        // The note may go over the limit, so 200 bytes of slack are allowed for it.
        QVERIFY2(text.size() <= kLimit + 200, qPrintable(QString::number(text.size())));
        QCOMPARE(text.count(note), 1);
        QVERIFY(text.trimmed().endsWith(note));
        // The other messages consist of 'm' and digits and the note does not hold this word, so
        // finding it would mean a line was written after the limit.
        QVERIFY(!text.contains("last"));
        // Every line before the note is whole, and none is missing.
        const QList<QByteArray> lines = text.mid(earlierBytes).split('\n');
        // The split ends with the note and the empty piece behind its line feed. More than two
        // pieces means at least one message was written, and the loop leaves those two out.
        QVERIFY(lines.size() > 2);
        for (int i = 0; i < lines.size() - 2; ++i) {
            // The number at the end of the line must equal its index, so a lost, repeated or cut
            // line fails here.
            QVERIFY2(lines[i].endsWith(message.toUtf8() + QByteArray::number(i)), lines[i].constData());
        }
    }

    // A log file and folders an earlier version left readable are restricted
    // when the writer opens them again.
    void openLogFileIsRestricted()
    {
        IsolatedTestEnvironment env;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = documents + QStringLiteral("/Open Test/logs");
        QVERIFY(QDir().mkpath(folder));
        const QFileDevice::Permissions open =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        // The rights are set explicitly because those of a new folder depend on the umask of the
        // process.
        QVERIFY(QFile::setPermissions(folder, open));
        QFile earlier(folder + QStringLiteral("/zendra_log_") +
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        QVERIFY(earlier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(Log::init(QStringLiteral("Open Test")));
        // The writer must take up this very file; otherwise the permission check at the end would
        // look at a file it had not opened.
        QCOMPARE(Log::filePath(), earlier.fileName());
        Log::setSaveEnabled(true);
        Log::d(QStringLiteral("line"));
        Log::flush();
        Log::shutdown();
        QCOMPARE(QFile::permissions(folder) & QFileDevice::ReadOther, QFileDevice::Permissions());
        QCOMPARE(earlier.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // Start-up removes the files of start dates more than 30 days back; the
    // 30th day back, today's file and names that are not the log's own stay.
    void startRemovesLogsOlderThan30Days()
    {
        IsolatedTestEnvironment env;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = documents + QStringLiteral("/Prune Test/logs");
        QVERIFY(QDir().mkpath(folder));
        // Read once, so that the names, the expected list and the direct calls below count from
        // the same day.
        const QDate today = QDate::currentDate();
        const auto logName = [](const QDate &date) {
            return QStringLiteral("zendra_log_") + date.toString(QStringLiteral("yyyyMMdd")) +
                   QStringLiteral(".txt");
        };
        const QStringList removed = {logName(today.addDays(-31)), logName(today.addDays(-400))};
        // The 30th day back lies on the border and stays, while the 31st goes. The ".txt.bak" name
        // holds a very old date but fails on its ending.
        const QStringList kept = {logName(today.addDays(-30)), logName(today.addDays(-1)),
                                  QStringLiteral("zendra_log_notadate.txt"),
                                  QStringLiteral("zendra_log_20000101.txt.bak"), QStringLiteral("notes.txt")};
        for (const QString &name : removed + kept) {
            QFile file(QDir(folder).filePath(name));
            // Opening for writing is enough to create an empty file, and the QFile closes it at
            // the end of the loop body.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(Log::init(QStringLiteral("Prune Test")));
        Log::flush();
        Log::shutdown();
        QStringList left = QDir(folder).entryList(QDir::Files);
        left.sort();
        // Today's file is the one the writer opened.
        QStringList expected = kept + QStringList{logName(today)};
        // Both lists are sorted because the names were not put together in alphabetical order.
        expected.sort();
        QCOMPARE(left, expected);
        // Called again nothing more goes.
        QCOMPARE(LogPruning::removeOldFiles(folder, today), 0);
        // Counting from tomorrow, the file from 30 days back is 31 days old and becomes the single
        // one removed.
        QCOMPARE(LogPruning::removeOldFiles(folder, today.addDays(1)), 1);
    }

    void unwritableFolderDoesNotStopStartUp()
    {
        IsolatedTestEnvironment env;
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Creates the parent folder only, so that the documents path itself is still free for the
        // plain file.
        QDir().mkpath(QFileInfo(documents).path());
        QFile blocker(documents);
        // A plain file where the documents folder should be makes the log folder impossible.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY2(!Log::init(QStringLiteral("Blocked")), qPrintable(documents));
        Log::setSaveEnabled(true);
        Log::d(QStringLiteral("dropped")); // must neither crash nor block
        // With no file open, flush() and shutdown() must still return and not wait for a write
        // that cannot happen.
        Log::flush();
        Log::shutdown();
        QVERIFY(Log::filePath().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLogUtils)
#include "tst_log_utils.moc"
