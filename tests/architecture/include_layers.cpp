/*
 * Checks the quoted includes of the source trees against a table of folders in the README and
 * against a few fixed rules on user interface and client headers. The table gives for each folder
 * the ones directly below it; it is read and tested first, then widened to everything reachable.
 * Each source file and each included file is placed in its longest listed folder, and an include
 * between two folders is allowed only if the table leads from the first to the second. Problems of
 * the table and of the files go into one list of texts, in that order.
 */
#include "include_layers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The table is looked for between these two marks, which must stand in the README exactly as
// written here.
const QString kBegin = QStringLiteral("<!-- include-layers -->");
const QString kEnd = QStringLiteral("<!-- /include-layers -->");
const QString kAppTree = QStringLiteral("zendramobile");

// The names between backquotes in a table cell; other text is ignored, and a cell without any
// gives an empty list.
QStringList backticked(const QString &cell)
{
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    QStringList names;
    for (auto it = quoted.globalMatch(cell); it.hasNext();) {
        QString name = it.next().captured(1).trimmed();
        // Lets `ui_kit/` and `ui_kit` stand for the same folder, since the names are used as keys
        // and compared as text.
        while (name.endsWith(QLatin1Char('/'))) {
            name.chop(1);
        }
        names << name;
    }
    return names;
}

// Headers that show toasts, dialogs or switch pages. A view model (a file
// named *_view_model*) includes none of them: it announces notices, errors
// and navigation with signals, and the pages that show it act on them.
const QStringList kUiActionHeaders{
    QStringLiteral("ui_kit/widgets/ui_utils.h"),    QStringLiteral("ui_kit/helpers/toast_host.h"),
    QStringLiteral("ui_kit/helpers/toast_utils.h"), QStringLiteral("ui_kit/helpers/toast_desktop_widget.h"),
    QStringLiteral("ui_kit/widgets/dialog_util.h"), QStringLiteral("ui_kit/helpers/page_navigator.h"),
    QStringLiteral("ui_kit/helpers/route_utils.h"), QStringLiteral("app/first_route_page.h"),
};

// The feature folder (business/<feature>) of an include path with a ui/
// sub-folder, or empty.
QString featureWithUi(const QDir &root, const QString &path, QHash<QString, bool> *hasUi)
{
    // The second slash is required, so a file directly in business/ belongs to no feature.
    static const QRegularExpression feature(QStringLiteral("^(business/[^/]+)/"));
    const QRegularExpressionMatch match = feature.match(path);
    if (!match.hasMatch()) {
        return {};
    }
    const QString folder = match.captured(1);
    // The answer is kept for each folder in the caller's table, so the disk is asked once per
    // feature and not once per file.
    auto it = hasUi->find(folder);
    if (it == hasUi->end()) {
        it = hasUi->insert(
            folder,
            QFileInfo(root.filePath(kAppTree + QLatin1Char('/') + folder + QStringLiteral("/ui"))).isDir());
    }
    return it.value() ? folder : QString();
}

// Widgets, dialogs, toasts and navigation: the UI kit, the application
// object's folder and every feature's ui/ folder.
bool isUiHeader(const QString &path)
{
    // These tests expect a path as includePath gives it, without the leading zendramobile/.
    static const QRegularExpression featureUi(QStringLiteral("^business/[^/]+/ui/"));
    return path.startsWith(QLatin1String("ui_kit/")) ||
           (path.startsWith(QLatin1String("app/")) && !path.startsWith(QLatin1String("app/global/"))) ||
           featureUi.match(path).hasMatch();
}

// Both trees lie beside zendramobile, so includePath leaves their names in place.
bool isClientHeader(const QString &path)
{
    return path.startsWith(QLatin1String("zendra_mds/")) || path.startsWith(QLatin1String("zendra_ams/"));
}

// Looks at the file's name alone; a folder with such a name does not make its files view models.
bool isViewModelFile(const QString &file)
{
    return QFileInfo(file).fileName().contains(QLatin1String("_view_model"));
}

// Folders reachable from the folder through the table, itself left out
// unless a cycle leads back to it.
QSet<QString> reachable(const IncludeLayers::Table &table, const QString &from)
{
    QSet<QString> seen;
    // With rows a: b and b: c, the list starts as b, then takes in c, and the result for a is b
    // and c. A name without a row has an empty list and ends its branch.
    QStringList todo = table.lists.value(from);
    while (!todo.isEmpty()) {
        const QString next = todo.takeLast();
        // Also what ends the loop when the table has a cycle, since the check goes on after
        // reporting one.
        if (seen.contains(next)) {
            continue;
        }
        seen.insert(next);
        todo << table.lists.value(next);
    }
    return seen;
}

// One cycle of the table as "a -> b -> a", or empty.
QString findCycle(const IncludeLayers::Table &table)
{
    // A folder is open while it is on the current path and done once everything below it was
    // searched without finding a cycle. An absent key reads as none, the first value.
    enum class Mark { none, open, done };
    QHash<QString, Mark> marks;
    QStringList path;
    // A std::function, because the lambda has to call itself by name.
    std::function<QString(const QString &)> visit = [&](const QString &folder) -> QString {
        marks[folder] = Mark::open;
        path << folder;
        for (const QString &next : table.lists.value(folder)) {
            if (marks.value(next) == Mark::open) {
                // Cuts off the way that led to the cycle: with the path a, b, c and a step from c
                // to b, the result is "b -> c -> b".
                QStringList cycle = path.mid(path.indexOf(next));
                cycle << next;
                return cycle.join(QStringLiteral(" -> "));
            }
            if (marks.value(next) == Mark::none) {
                const QString found = visit(next);
                if (!found.isEmpty()) {
                    return found;
                }
            }
        }
        path.removeLast();
        // Coming to a done folder again by another way is no cycle, so it is neither reported nor
        // searched twice.
        marks[folder] = Mark::done;
        return {};
    };
    // Tries each folder as a start, because parts of the table may not be connected.
    for (const QString &folder : table.folders) {
        if (marks.value(folder) == Mark::none) {
            const QString found = visit(folder);
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

// The include path of a file: relative to zendramobile/ inside it, else to
// the repository root.
QString includePath(const QString &relativeToRoot)
{
    // `zendramobile/ui_kit/a.h` becomes `ui_kit/a.h`, while `zendra_mds/a.h` stays as it is. The
    // table names its folders in the same way.
    const QString prefix = kAppTree + QLatin1Char('/');
    return relativeToRoot.startsWith(prefix) ? relativeToRoot.mid(prefix.size()) : relativeToRoot;
}

// The longest listed folder that holds the path, or empty.
QString folderOf(const IncludeLayers::Table &table, const QString &path)
{
    QString best;
    for (const QString &folder : table.folders) {
        // The added slash keeps `app` from holding `app_data/a.h`. With both `app` and
        // `app/global` listed, `app/global/a.h` goes to the longer one.
        const bool holds = path == folder || path.startsWith(folder + QLatin1Char('/'));
        if (holds && folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

// The file a quoted include names, relative to the root, or empty when it
// is none of the tree's own (generated or system files).
QString resolve(const QDir &root, const QString &includingFile, const QString &included)
{
    // Tried in this order, and the first that exists wins: the application's tree, the root, then
    // the including file's own folder.
    const QStringList candidates{
        kAppTree + QLatin1Char('/') + included,
        included,
        QFileInfo(includingFile).path() + QLatin1Char('/') + included,
    };
    for (const QString &candidate : candidates) {
        // Resolves the ".." parts, so a file has one spelling whichever way it was included; what
        // still starts with "../" lies outside the root.
        const QString clean = QDir::cleanPath(candidate);
        if (!clean.startsWith(QLatin1String("../")) && QFileInfo::exists(root.filePath(clean))) {
            return clean;
        }
    }
    return {};
}

} // namespace

QStringList IncludeLayers::sourceTrees()
{
    return {kAppTree, QStringLiteral("zendra_mds"), QStringLiteral("zendra_ams"),
            QStringLiteral("tools/sim_broker")};
}

// Adds what is wrong with the table to the caller's list and still returns the rows it could read.
// Without the marks the table is empty.
IncludeLayers::Table IncludeLayers::readTable(const QString &readme, QStringList *problems)
{
    Table table;
    const qsizetype begin = readme.indexOf(kBegin);
    const qsizetype end = readme.indexOf(kEnd);
    // Also catches a missing end mark, whose index of -1 is less than any valid start.
    if (begin < 0 || end < begin) {
        *problems << QStringLiteral("README: no include-layers table between %1 and %2").arg(kBegin, kEnd);
        return table;
    }
    const QStringList lines = readme.mid(begin + kBegin.size(), end - begin - kBegin.size()).split('\n');
    for (const QString &line : lines) {
        if (!line.trimmed().startsWith(QLatin1Char('|'))) {
            continue;
        }
        const QStringList cells = line.split(QLatin1Char('|'));
        // "| a | b |" splits into "", " a ", " b ", "".
        if (cells.size() < 4) {
            continue;
        }
        const QStringList names = backticked(cells.at(1));
        if (names.size() != 1) {
            continue; // header and separator rows
        }
        const QString &folder = names.first();
        // The first row of a folder stands; a later one is reported and its list is not used.
        if (table.lists.contains(folder)) {
            *problems << QStringLiteral("README: %1 is listed twice").arg(folder);
            continue;
        }
        // The list keeps the README's order for the reports and the search for cycles, while the
        // hash serves the lookups.
        table.folders << folder;
        table.lists.insert(folder, backticked(cells.at(2)));
    }
    // Waits until all rows are read, since a row may name a folder that is listed further down.
    for (const QString &folder : std::as_const(table.folders)) {
        for (const QString &below : table.lists.value(folder)) {
            if (!table.lists.contains(below)) {
                *problems << QStringLiteral("README: %1 may include %2, which has no row").arg(folder, below);
            }
        }
    }
    const QString cycle = findCycle(table);
    if (!cycle.isEmpty()) {
        *problems << QStringLiteral("README: the folder graph has a cycle: %1").arg(cycle);
    }
    return table;
}

QStringList IncludeLayers::check(const QString &rootPath, const QString &readmePath)
{
    QStringList problems;
    QFile readmeFile(readmePath);
    if (!readmeFile.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("cannot read %1").arg(readmePath)};
    }
    const Table table = readTable(QString::fromUtf8(readmeFile.readAll()), &problems);
    // Without rows every file would be reported as lying in no folder, so the check ends with what
    // the reading found.
    if (table.folders.isEmpty()) {
        return problems;
    }

    const QDir root(rootPath);
    for (const QString &folder : table.folders) {
        // A row may name a folder of the application's tree or one at the root, as folderOf
        // accepts both.
        const bool exists = QFileInfo::exists(root.filePath(kAppTree + QLatin1Char('/') + folder)) ||
                            QFileInfo::exists(root.filePath(folder));
        if (!exists) {
            problems << QStringLiteral("README: %1 does not exist").arg(folder);
        }
    }

    QHash<QString, QSet<QString>> allowed;
    for (const QString &folder : table.folders) {
        // Worked out once per folder, so the test of each include is a simple lookup.
        allowed.insert(folder, reachable(table, folder));
    }

    // Matches includes in quotes only; those in angle brackets are left out. The line must begin
    // with the #, so one behind comment slashes does not match.
    static const QRegularExpression includeLine(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    QHash<QString, bool> hasUi;
    for (const QString &tree : sourceTrees()) {
        if (!QFileInfo::exists(root.filePath(tree))) {
            continue;
        }
        QDirIterator files(root.filePath(tree), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        QStringList sorted;
        while (files.hasNext()) {
            sorted << root.relativeFilePath(files.next());
        }
        sorted.sort();
        for (const QString &file : std::as_const(sorted)) {
            const QString from = folderOf(table, includePath(file));
            if (from.isEmpty()) {
                // An unlisted file has no layer to judge its includes by, so only the missing row
                // is reported.
                problems << QStringLiteral("%1 lies in no folder of the README's table").arg(file);
                continue;
            }
            QFile source(root.filePath(file));
            if (!source.open(QIODevice::ReadOnly)) {
                problems << QStringLiteral("cannot read %1").arg(file);
                continue;
            }
            const bool viewModel = isViewModelFile(file);
            const QString feature = featureWithUi(root, includePath(file), &hasUi);
            // The feature is empty when it has no ui/ folder, so neither of the two ui/ rules
            // below applies to its files.
            const bool inUi =
                !feature.isEmpty() && includePath(file).startsWith(feature + QStringLiteral("/ui/"));
            int lineNumber = 0;
            while (!source.atEnd()) {
                ++lineNumber;
                const QString line = QString::fromUtf8(source.readLine());
                const QRegularExpressionMatch match = includeLine.match(line);
                if (!match.hasMatch()) {
                    continue;
                }
                const QString target = resolve(root, file, match.captured(1));
                if (target.isEmpty()) {
                    continue;
                }
                // The four tests from here on are independent, so one include can give several
                // problems. This one holds for view models in any folder, ui/ included.
                if (viewModel && kUiActionHeaders.contains(includePath(target))) {
                    problems << QStringLiteral("%1:%2 includes \"%3\": a view model announces notices and "
                                               "navigation with signals")
                                    .arg(file)
                                    .arg(lineNumber)
                                    .arg(match.captured(1));
                }
                if (!feature.isEmpty() && !inUi && isUiHeader(includePath(target))) {
                    problems << QStringLiteral(
                                    "%1:%2 includes \"%3\": outside its ui/ folder a feature includes "
                                    "no widget, dialog, toast or navigation header")
                                    .arg(file)
                                    .arg(lineNumber)
                                    .arg(match.captured(1));
                }
                if (inUi && isClientHeader(includePath(target))) {
                    problems << QStringLiteral(
                                    "%1:%2 includes \"%3\": a feature's ui/ folder includes no header "
                                    "of the trading client or account management")
                                    .arg(file)
                                    .arg(lineNumber)
                                    .arg(match.captured(1));
                }
                const QString to = folderOf(table, includePath(target));
                // Includes within a folder are free, and a target in no listed folder cannot be
                // placed in a layer.
                if (to.isEmpty() || to == from || allowed.value(from).contains(to)) {
                    continue;
                }
                // If the target's folder may itself include this one, the include goes against the
                // table's direction. With `app` allowed to include `ui_kit`, an include from
                // ui_kit to app runs upward; two folders that do not reach each other run
                // sideways.
                const bool upward = allowed.value(to).contains(from);
                problems << QStringLiteral("%1:%2 includes \"%3\": %4 -> %5 %6")
                                .arg(file)
                                .arg(lineNumber)
                                .arg(match.captured(1), from, to,
                                     upward ? QStringLiteral("runs upward")
                                            : QStringLiteral(
                                                  "runs sideways: neither folder lies below the other"));
            }
        }
    }
    return problems;
}
