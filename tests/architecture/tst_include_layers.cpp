/*
 * Runs IncludeLayers::check on the real source tree and on a small tree built in a temporary
 * folder, and compares the list of problems it returns. The folder graph comes from a table in a
 * README, and the source files are judged against it by their include lines. The fixture is first
 * shown to pass untouched, so a fault planted in it or in its table accounts for the whole list
 * that comes back. Test slots share one temporary folder, which is why writeFixture must run
 * before a test plants anything. The data-driven tests expect exactly one message, worded to the
 * letter.
 */
#include "include_layers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A small tree in the shape of the real one: a core folder, the UI kit, the
// client and its bridge, the shared folder of the features, the shell below
// them, a chain of features with two siblings at its end, the sign-in and the
// settings beside the chain, and the entry.
const char *const kFixtureTable = R"(# Fixture

<!-- include-layers -->
| folder | may include |
|---|---|
| `core/utils` | — |
| `app/global` | `core/utils` |
| `ui_kit/helpers` | `app/global` |
| `ui_kit/widgets` | `ui_kit/helpers` |
| `app` | `ui_kit/widgets` |
| `zendra_mds` | `core/utils` |
| `bridge/mds` | `zendra_mds`, `app` |
| `business/common` | `bridge/mds` |
| `business/shell` | `business/common` |
| `business/trade` | `business/shell` |
| `business/books` | `business/trade` |
| `business/news` | `business/trade` |
| `business/main` | `business/common` |
| `business/sign` | `business/main` |
| `business/settings` | `business/shell` |
| `startup` | `business/sign` |
<!-- /include-layers -->
)";

// One source file of the fixture. Both members point at string literals, so nothing here owns
// memory.
struct FixtureFile
{
    // Relative to the root of the tree. Table names leave out the zendramobile/ part: the row
    // app/global stands for zendramobile/app/global, while zendra_mds lies directly under the
    // root.
    const char *path;
    const char *text;
};

// These files must give no problem at all, or the planted rows would see extra messages. Each
// folder of the table holds at least one file here, because a listed folder that does not exist is
// itself a problem. Permission passes down the graph: ui_kit/widgets lists only ui_kit/helpers,
// yet button.h may include core/utils/log.h by way of ui_kit/helpers and app/global. System
// includes such as <QString> and the generated log.moc draw no message either.
const FixtureFile kFixtureFiles[] = {
    {"zendramobile/core/utils/log.h", "#pragma once\n#include <QString>\n"},
    {"zendramobile/core/utils/log.cpp", "#include \"core/utils/log.h\"\n#include \"log.moc\"\n"},
    {"zendramobile/app/global/configs.h", "#pragma once\n#include \"core/utils/log.h\"\n"},
    {"zendramobile/ui_kit/widgets/button.h", "#pragma once\n#include \"core/utils/log.h\"\n"},
    {"zendramobile/app/global.h", "#pragma once\n#include \"ui_kit/widgets/button.h\"\n"},
    {"zendra_mds/client.h", "#pragma once\n#include \"core/utils/log.h\"\n"},
    {"zendramobile/bridge/mds/bridge.h",
     "#pragma once\n#include \"ui_kit/widgets/button.h\"\n#include \"zendra_mds/client.h\"\n"},
    {"zendramobile/business/shell/hooks.h", "#pragma once\n#include \"business/common/registry.h\"\n"},
    {"zendramobile/business/trade/quotes.h", "#pragma once\n#include \"business/shell/hooks.h\"\n"},
    {"zendramobile/business/trade/ui/quote_row.h", "#pragma once\n#include \"business/trade/quotes.h\"\n"},
    {"zendramobile/business/books/book.h", "#pragma once\n"},
    {"zendramobile/business/books/book.cpp", "#include \"business/trade/quotes.h\"\n"},
    {"zendramobile/business/news/news.h", "#pragma once\n"},
    // Configuration of app/global is no view.
    {"zendramobile/business/news/news.cpp",
     "#include \"business/trade/quotes.h\"\n#include \"app/global/configs.h\"\n"},
    // A feature with a ui/ folder: views there, data outside.
    {"zendramobile/business/news/ui/news_page.h",
     "#pragma once\n#include \"business/news/news.h\"\n#include \"ui_kit/widgets/button.h\"\n"},
    {"zendramobile/business/common/registry.h", "#pragma once\n#include \"zendra_mds/client.h\"\n"},
    {"zendramobile/business/main/page.h", "#pragma once\n#include \"business/common/registry.h\"\n"},
    {"zendramobile/business/sign/form.cpp",
     "#include \"business/main/page.h\"\n#include \"core/utils/log.h\"\n"},
    {"zendramobile/startup/entry.cpp", "#include \"business/sign/form.h\"\n"},
    {"zendramobile/business/sign/form.h", "#pragma once\n"},
    {"zendramobile/business/settings/page.h", "#pragma once\n#include \"business/shell/hooks.h\"\n"},
    {"zendramobile/ui_kit/widgets/ui_utils.h", "#pragma once\n"},
    {"zendramobile/ui_kit/helpers/route_utils.h", "#pragma once\n"},
    // A view model's page may show toasts and switch pages.
    {"zendramobile/business/sign/sign_page.cpp",
     "#include \"ui_kit/helpers/route_utils.h\"\n#include \"ui_kit/widgets/ui_utils.h\"\n"},
    {"zendramobile/business/sign/sign_view_model.cpp", "#include \"business/main/page.h\"\n"},
};

// Creates the parent folders first, since QFile::open does not make them; if that fails, the open
// fails too and the result is false. Truncate lets a test replace a fixture file with shorter text
// without leaving a tail of the old one. A write that takes fewer bytes than given counts as
// failure.
bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// Holds the temporary tree for the whole run; QTemporaryDir deletes it when the test object goes.
// The slots with the suffix _data feed rows to the slot of the same name, which Qt Test calls once
// per row.
class TestIncludeLayers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tree;

    // Lies at the root of the tree, as in the real one, but is passed to the check as an argument
    // of its own.
    QString readme() const { return m_tree.filePath(QStringLiteral("README.md")); }

    // Empties the folder before filling it, so that a file planted by an earlier row, such as
    // business/chart/chart.cpp, cannot add its problem to the next one. The path stays the same
    // throughout. It must return void, because a failing QVERIFY leaves by a plain return.
    void writeFixture()
    {
        QDir(m_tree.path()).removeRecursively();
        QDir().mkpath(m_tree.path());
        QVERIFY(writeFile(readme(), kFixtureTable));
        for (const FixtureFile &file : kFixtureFiles) {
            QVERIFY(writeFile(m_tree.filePath(QString::fromUtf8(file.path)), file.text));
        }
    }

private Q_SLOTS:
    // The one test on the real sources. ZENDRA_SOURCE_ROOT has to be defined by the build as a
    // string literal, or QStringLiteral will not compile. On failure the message lists the
    // problems one to a line.
    void theSourcesKeepToTheReadmesFolderGraph()
    {
        const QString root = QStringLiteral(ZENDRA_SOURCE_ROOT);
        const QStringList problems = IncludeLayers::check(root, root + QStringLiteral("/README.md"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The baseline for the planted faults: if this fails, failures in the rows below say little
    // about the rules they name.
    void fixtureThatKeepsToItsTablePasses()
    {
        writeFixture();
        const QStringList problems = IncludeLayers::check(m_tree.path(), readme());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A row names a file, its full new text and the single message expected. The text replaces the
    // fixture file of that path or adds a new one, so any lawful include worth keeping is repeated
    // in it.
    void plantedFaultIsReported_data()
    {
        QTest::addColumn<QString>("file");
        // A bare literal streamed into a row becomes a QString, so the rows wrap this column's
        // values in QByteArray to match its type.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");

        // "Upward" means the included folder can itself reach the including one through the table.
        // Here business/main leads down through business/common, bridge/mds and zendra_mds to
        // core/utils.
        QTest::addRow("upward include from the core into a feature")
            << "zendramobile/core/utils/log.cpp" << QByteArray("#include \"business/main/page.h\"\n")
            << "zendramobile/core/utils/log.cpp:1 includes \"business/main/page.h\": "
               "core/utils -> business/main runs upward";
        QTest::addRow("upward include from the client into the application")
            << "zendra_mds/client.h" << QByteArray("#pragma once\n#include \"business/common/registry.h\"\n")
            << "zendra_mds/client.h:2 includes \"business/common/registry.h\": "
               "zendra_mds -> business/common runs upward";
        QTest::addRow("feature include that closes a cycle")
            << "zendramobile/business/main/page.h"
            << QByteArray("#pragma once\n#include \"business/common/registry.h\"\n#include "
                          "\"business/sign/form.h\"\n")
            << "zendramobile/business/main/page.h:3 includes \"business/sign/form.h\": "
               "business/main -> business/sign runs upward";
        QTest::addRow("shared folder reaching a feature")
            << "zendramobile/business/common/registry.h" << QByteArray("#include \"business/sign/form.h\"\n")
            << "zendramobile/business/common/registry.h:1 includes \"business/sign/form.h\": "
               "business/common -> business/sign runs upward";
        QTest::addRow("feature reaching a sibling feature")
            << "zendramobile/business/books/book.cpp"
            << QByteArray("#include \"business/trade/quotes.h\"\n#include \"business/news/news.h\"\n")
            << "zendramobile/business/books/book.cpp:2 includes \"business/news/news.h\": "
               "business/books -> business/news runs sideways: neither folder lies below the other";
        QTest::addRow("feature reaching a feature above it")
            << "zendramobile/business/trade/quotes.h"
            << QByteArray("#pragma once\n#include \"business/books/book.h\"\n")
            << "zendramobile/business/trade/quotes.h:2 includes \"business/books/book.h\": "
               "business/trade -> business/books runs upward";
        // The two branches part at business/common: trade reaches it through business/shell, sign
        // through business/main. Sharing a folder below does not make one reachable from the
        // other.
        QTest::addRow("feature of the chain reaching the sign-in beside it")
            << "zendramobile/business/trade/quotes.h"
            << QByteArray("#pragma once\n#include \"business/sign/form.h\"\n")
            << "zendramobile/business/trade/quotes.h:2 includes \"business/sign/form.h\": "
               "business/trade -> business/sign runs sideways: neither folder lies below the other";
        QTest::addRow("feature of the chain reaching the settings beside it")
            << "zendramobile/business/trade/quotes.h"
            << QByteArray("#pragma once\n#include \"business/settings/page.h\"\n")
            << "zendramobile/business/trade/quotes.h:2 includes \"business/settings/page.h\": "
               "business/trade -> business/settings runs sideways: neither folder lies below the other";
        QTest::addRow("settings reaching the sign-in beside them")
            << "zendramobile/business/settings/page.h"
            << QByteArray("#pragma once\n#include \"business/sign/form.h\"\n")
            << "zendramobile/business/settings/page.h:2 includes \"business/sign/form.h\": "
               "business/settings -> business/sign runs sideways: neither folder lies below the other";
        QTest::addRow("shell reaching a feature")
            << "zendramobile/business/shell/hooks.h"
            << QByteArray("#pragma once\n#include \"business/trade/quotes.h\"\n")
            << "zendramobile/business/shell/hooks.h:2 includes \"business/trade/quotes.h\": "
               "business/shell -> business/trade runs upward";
        QTest::addRow("core reaching the UI kit")
            << "zendramobile/core/utils/log.cpp" << QByteArray("#include \"ui_kit/widgets/button.h\"\n")
            << "zendramobile/core/utils/log.cpp:1 includes \"ui_kit/widgets/button.h\": "
               "core/utils -> ui_kit/widgets runs upward";
        QTest::addRow("UI kit reaching the client bridge")
            << "zendramobile/ui_kit/widgets/button.h"
            << QByteArray("#pragma once\n#include \"bridge/mds/bridge.h\"\n")
            << "zendramobile/ui_kit/widgets/button.h:2 includes \"bridge/mds/bridge.h\": "
               "ui_kit/widgets -> bridge/mds runs upward";
        // Both folders reach core/utils, but by separate paths, so the result is sideways;
        // bridge/mds, which lists the client and reaches the UI kit through app, is upward from
        // here.
        QTest::addRow("UI kit reaching the client beside it")
            << "zendramobile/ui_kit/widgets/button.h"
            << QByteArray("#pragma once\n#include \"zendra_mds/client.h\"\n")
            << "zendramobile/ui_kit/widgets/button.h:2 includes \"zendra_mds/client.h\": "
               "ui_kit/widgets -> zendra_mds runs sideways: neither folder lies below the other";
        // The graph allows this include, as news reaches ui_kit/widgets through trade, shell,
        // common, bridge/mds and app. The message comes from a second rule, for features that have
        // a ui/ folder. Business/sign has none in the fixture, and its sign_page.cpp includes a
        // widget header without a message.
        QTest::addRow("feature's data outside ui/ reaching a widget")
            << "zendramobile/business/news/news.cpp"
            << QByteArray("#include \"business/trade/quotes.h\"\n#include \"ui_kit/widgets/button.h\"\n")
            << "zendramobile/business/news/news.cpp:2 includes \"ui_kit/widgets/button.h\": outside its ui/ "
               "folder a feature includes no widget, dialog, toast or navigation header";
        // Both files belong to business/news, so the graph has nothing to say; the ui/ rule
        // applies inside one feature too.
        QTest::addRow("feature's data outside ui/ reaching its own views")
            << "zendramobile/business/news/news.h"
            << QByteArray("#pragma once\n#include \"business/news/ui/news_page.h\"\n")
            << "zendramobile/business/news/news.h:2 includes \"business/news/ui/news_page.h\": outside its "
               "ui/ "
               "folder a feature includes no widget, dialog, toast or navigation header";
        // app/global.h belongs to the folder app, not to app/global, despite the similar name. The
        // fixture's news.cpp includes app/global/configs.h and passes.
        QTest::addRow("feature's data outside ui/ reaching the application object beside app/global")
            << "zendramobile/business/news/news.cpp"
            << QByteArray("#include \"business/trade/quotes.h\"\n#include \"app/global.h\"\n")
            << "zendramobile/business/news/news.cpp:2 includes \"app/global.h\": outside its ui/ "
               "folder a feature includes no widget, dialog, toast or navigation header";
        QTest::addRow("feature's data outside ui/ reaching the views of a feature below it")
            << "zendramobile/business/news/news.cpp"
            << QByteArray("#include \"business/trade/ui/quote_row.h\"\n")
            << "zendramobile/business/news/news.cpp:1 includes \"business/trade/ui/quote_row.h\": outside "
               "its ui/ folder a feature includes no widget, dialog, toast or navigation header";
        // The reverse of the rows above: views may use widgets but not the client, even though the
        // graph lets business/news reach zendra_mds.
        QTest::addRow("feature's ui/ folder reaching the trading client")
            << "zendramobile/business/news/ui/news_page.cpp"
            << QByteArray("#include \"business/news/ui/news_page.h\"\n#include \"zendra_mds/client.h\"\n")
            << "zendramobile/business/news/ui/news_page.cpp:2 includes \"zendra_mds/client.h\": a feature's "
               "ui/ "
               "folder includes no header of the trading client or account management";
        // A file two levels down still counts as part of ui/, so the depth below that folder makes
        // no difference.
        QTest::addRow("module inside a feature's ui/ folder reaching the trading client")
            << "zendramobile/business/news/ui/web_view/module.cpp"
            << QByteArray("#include \"business/news/ui/news_page.h\"\n#include \"zendra_mds/client.h\"\n")
            << "zendramobile/business/news/ui/web_view/module.cpp:2 includes \"zendra_mds/client.h\": a "
               "feature's ui/ folder includes no header of the trading client or account management";
        QTest::addRow("data sub-folder of a feature with ui/ reaching a widget")
            << "zendramobile/business/news/data/record.h"
            << QByteArray("#pragma once\n#include \"ui_kit/widgets/button.h\"\n")
            << "zendramobile/business/news/data/record.h:2 includes \"ui_kit/widgets/button.h\": outside its "
               "ui/ folder a feature includes no widget, dialog, toast or navigation header";
        // A file without a folder in the table gets one message with no line number, and its
        // include adds none. No row covers business as a whole, so a new feature folder needs a
        // row of its own.
        QTest::addRow("source outside every listed folder")
            << "zendramobile/business/chart/chart.cpp" << QByteArray("#include \"business/main/page.h\"\n")
            << "zendramobile/business/chart/chart.cpp lies in no folder of the README's table";
        // Business/sign may reach ui_kit/widgets and has no ui/ folder, so the view model rule
        // alone is at work. The same header passes in sign_page.cpp beside it.
        QTest::addRow("view model showing a toast")
            << "zendramobile/business/sign/sign_view_model.cpp"
            << QByteArray("#include \"business/main/page.h\"\n#include \"ui_kit/widgets/ui_utils.h\"\n")
            << "zendramobile/business/sign/sign_view_model.cpp:2 includes "
               "\"ui_kit/widgets/ui_utils.h\": "
               "a view model announces notices and navigation with signals";
        QTest::addRow("view model header switching pages")
            << "zendramobile/business/main/page_view_model.h"
            << QByteArray("#pragma once\n#include \"ui_kit/helpers/route_utils.h\"\n")
            << "zendramobile/business/main/page_view_model.h:2 includes "
               "\"ui_kit/helpers/route_utils.h\": "
               "a view model announces notices and navigation with signals";
        // The path is resolved from zendramobile/core/utils: two steps up and then down gives
        // zendramobile/startup/entry.h. The message quotes the include as written but names the
        // resolved folder.
        QTest::addRow("relative include resolved beside the file")
            << "zendramobile/core/utils/extra.cpp" << QByteArray("#include \"../../startup/entry.h\"\n")
            << "zendramobile/core/utils/extra.cpp:1 includes \"../../startup/entry.h\": "
               "core/utils -> startup runs upward";
    }

    void plantedFaultIsReported()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        writeFixture();
        // The fixture has no entry.h, and the row with the relative include points at it. It
        // includes nothing, so it adds no problem to the other rows.
        QVERIFY(writeFile(m_tree.filePath(QStringLiteral("zendramobile/startup/entry.h")), "#pragma once\n"));
        QVERIFY(writeFile(m_tree.filePath(file), text));
        const QStringList problems = IncludeLayers::check(m_tree.path(), readme());
        // Comparing the whole list also catches a fault reported twice or under two rules.
        QCOMPARE(problems, QStringList{expected});
    }

    // Here the sources stay as they are and the README changes: a row gives a piece of the table
    // and what takes its place.
    void faultyTableIsReported_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");

        // Adding startup to business/main closes a ring, since startup leads to business/sign and
        // that back to business/main. The message walks it from business/main until that folder
        // comes round again.
        QTest::addRow("cycle in the table") << "| `business/main` | `business/common` |"
                                            << "| `business/main` | `business/common`, `startup` |"
                                            << "README: the folder graph has a cycle: business/main -> "
                                               "startup -> business/sign -> business/main";
        // A folder named in the second column needs a row of its own. The tools/gone case below is
        // different: it has a row but no folder on disk.
        QTest::addRow("unknown folder named")
            << "| `business/main` | `business/common` |"
            << "| `business/main` | `business/common`, `business/gone` |"
            << "README: business/main may include business/gone, which has no row";
        QTest::addRow("folder listed twice") << "| `startup` | `business/sign` |"
                                             << "| `startup` | `business/sign` |\n| `startup` | — |"
                                             << "README: startup is listed twice";
        QTest::addRow("listed folder that does not exist")
            << "| `startup` | `business/sign` |"
            << "| `startup` | `business/sign` |\n| `tools/gone` | — |"
            << "README: tools/gone does not exist";
        // Without the opening marker no table is found. The result is this one message, not one
        // for each source file that then has no folder.
        QTest::addRow("no table") << "<!-- include-layers -->"
                                  << ""
                                  << "README: no include-layers table between <!-- include-layers --> and "
                                     "<!-- /include-layers -->";
    }

    void faultyTableIsReported()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        writeFixture();
        QString table = QString::fromUtf8(kFixtureTable);
        // Guards against a row that no longer matches the fixture's table: replace would then
        // change nothing and the test would run on a sound README.
        QVERIFY(table.contains(from));
        table.replace(from, to);
        // Overwrites the README that writeFixture has just put down, so it has to come after that
        // call. Going through UTF-8 both ways keeps the dash that marks an empty permission.
        QVERIFY(writeFile(readme(), table.toUtf8()));
        const QStringList problems = IncludeLayers::check(m_tree.path(), readme());
        QCOMPARE(problems, QStringList{expected});
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The class is declared in a
// source file, which is why the generated .moc is included after it.
QTEST_GUILESS_MAIN(TestIncludeLayers)
#include "tst_include_layers.moc"
