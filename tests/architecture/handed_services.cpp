/*
 * Scans the C++ sources under a root line by line, with regular expressions and brace counts
 * instead of a parser, and reports as text each place that breaks the given rules on globals. Each
 * file is first reduced to lines of code with literals emptied, and the readers of accessors,
 * makers and state all work on those lines. The check then passes over the files once, reporting
 * forbidden names and declarations and marking the list entries it meets. Entries left unmarked
 * after the last file are reported as out of date, so that part must come after the whole pass.
 */
#include "handed_services.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

struct Source
{
    // Relative to the scanned root, with forward slashes, so it starts with the tree's name and
    // can be compared directly with the entries of Rules::owners.
    QString path;
    // The lines as code (codeOf).
    QStringList lines;
};

// Whether the letters just before position i of the line are a literal's
// prefix (u, U, L, u8, R and their mixes such as u8R), or none at all.
bool literalPrefixBefore(const QString &line, qsizetype i)
{
    // Walks back over the whole word that ends at i, since the prefix must be all of it: in 20'000
    // the word is "20" and fails, in u8'x' it is "u8" and passes. An empty word passes too, as
    // both parts of the pattern are optional.
    qsizetype start = i;
    while (start > 0 && (line.at(start - 1).isLetterOrNumber() || line.at(start - 1) == QLatin1Char('_'))) {
        --start;
    }
    static const QRegularExpression prefix(QStringLiteral("^(u8|u|U|L)?R?$"));
    return prefix.match(line.mid(start, i - start)).hasMatch();
}

// The line as code: string and character literals emptied, the line comment
// cut off.
QString codeOf(const QString &line)
{
    QString code;
    // The quote that opened the literal being skipped, null outside literals. It lives for one
    // call, so each line starts outside a literal.
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\')) {
                // Skips the escaped character, so \" inside a string does not end it.
                ++i;
            } else if (c == quote) {
                quote = QChar();
                // Only the closing quote is added; the opening one was added below. "abc" thus
                // becomes "".
                code += c;
            }
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('/')) {
            // Reached only outside literals, so the slashes in "a//b" do not cut the line.
            break;
        }
        // A quote after a digit or letter separates digits (20'000), unless
        // the letters are a character literal's prefix (u'x').
        if (c == QLatin1Char('\'') && i > 0 && line.at(i - 1).isLetterOrNumber() &&
            !literalPrefixBefore(line, i)) {
            // Kept as plain text. Taken for an opening quote, it would swallow the code after it
            // up to the next single quote.
            code += c;
            continue;
        }
        // A raw string on one line: R"delimiter( ... )delimiter".
        if (c == QLatin1Char('"') && i > 0 && line.at(i - 1) == QLatin1Char('R') &&
            literalPrefixBefore(line, i)) {
            const qsizetype open = line.indexOf(QLatin1Char('('), i);
            if (open > 0) {
                // The end mark is built from the delimiter between the quote and the parenthesis:
                // for R"x(a "b" c)x" it is )x", so the inner quotes do not end the literal.
                // Without a parenthesis or an end mark on this line, the quote is handled below as
                // an ordinary one.
                const QString closing = QLatin1Char(')') + line.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const qsizetype end = line.indexOf(closing, open);
                if (end > 0) {
                    code += QStringLiteral("\"\"");
                    // Stands on the last character of the end mark; the loop's own step then moves
                    // past it.
                    i = end + closing.size() - 1;
                    continue;
                }
            }
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
        code += c;
    }
    return code;
}

// Reads the .h and .cpp files of the source trees, each line already passed through codeOf. A tree
// that is not under the root is skipped, so a root may hold just some of them.
QList<Source> readSources(const QDir &root)
{
    QStringList paths;
    for (const QString &tree : HandedServices::sourceTrees()) {
        if (!QFileInfo(root.filePath(tree)).isDir()) {
            continue;
        }
        QDirIterator files(root.filePath(tree), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            paths << root.relativeFilePath(files.next());
        }
    }
    // The directory iterator promises no order; sorting makes the problems come out in the same
    // order on each run.
    paths.sort();
    QList<Source> sources;
    for (const QString &path : std::as_const(paths)) {
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        Source source{path, {}};
        // Empty lines are kept by the split, so index + 1 is the line number that the problems
        // show.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            source.lines << codeOf(line);
        }
        sources << source;
    }
    return sources;
}

// Matches a call as well as an out-of-class definition, with or without spaces around the "::".
// The service goes into the pattern unescaped, so it must be a plain identifier; the word boundary
// keeps Foo from matching in MyFoo::instance().
QRegularExpression accessorOf(const QString &service)
{
    return QRegularExpression(QStringLiteral("\\b%1\\s*::\\s*instance\\s*\\(").arg(service));
}

// The line (1-based) of an instance() declared inside the body of the
// service's own class or struct, or 0.
int declaredAccessorLine(const Source &source, const QString &service)
{
    static const QRegularExpression accessor(QStringLiteral("\\binstance\\s*\\("));
    // A line with a semicolon is no head, which passes over forward declarations such as `class
    // Foo;`.
    const QRegularExpression head(QStringLiteral("^\\s*(struct|class)\\s+%1\\b[^;]*$").arg(service));
    for (qsizetype i = 0; i < source.lines.size(); ++i) {
        if (!head.match(source.lines.at(i)).hasMatch()) {
            continue;
        }
        int depth = 0;
        // Until the first brace the depth is 0 without the body being over, as when the brace
        // stands on a line below the head. This flag tells the two cases apart.
        bool opened = false;
        for (qsizetype j = i; j < source.lines.size(); ++j) {
            const QString &line = source.lines.at(j);
            // The depth is the one at the start of the line, so 1 means directly in the class
            // body. A call to instance() on a line inside a method's body starts at 2 or more and
            // is not taken for a declaration.
            if (opened && depth == 1 && accessor.match(line).hasMatch()) {
                return int(j + 1);
            }
            for (const QChar c : line) {
                if (c == QLatin1Char('{')) {
                    ++depth;
                    opened = true;
                } else if (c == QLatin1Char('}')) {
                    --depth;
                }
            }
            // The body has closed without a match; the outer loop goes on and tries a later head
            // of the same name.
            if (opened && depth <= 0) {
                break;
            }
        }
    }
    return 0;
}

// One maker or factory setter found in a header, in the same form as the entries of the maker
// lists.
struct MakerDeclaration
{
    // "Owner::name": the class, struct or namespace that declares it.
    QString name;
    // Counted from 1.
    int line = 0;
};

// The global makers and factory setters a header declares: static slots that
// answer a std::function by reference, and set.../install... functions of a
// class (static) or a namespace that take a maker, a factory or an interface.
QList<MakerDeclaration> makerDeclarations(const Source &source)
{
    // Needs a name, so an unnamed namespace opens no scope here and its braces only change the
    // depth.
    static const QRegularExpression scopeHead(
        QStringLiteral("^\\s*(class|struct|namespace)\\s+(\\w+)\\b[^;]*$"));
    static const QRegularExpression slot(
        QStringLiteral("^\\s*static\\s+std::function\\s*<.*>\\s*&\\s*(\\w+)\\s*\\("));
    // Captures "static" (1), the function's name (2) and the rest of the line after the
    // parenthesis (4). In `static void setRowMaker(RowMaker maker);` these are "static ",
    // setRowMaker and "RowMaker maker);", and the last one is then searched for a handed thing.
    static const QRegularExpression setter(
        QStringLiteral("^\\s*(static\\s+)?[^()=;{}]*[\\s*&>]((set|install)\\w*)\\s*\\((.*)"));
    static const QRegularExpression handedThing(QStringLiteral(
        "std::function\\s*<|std::shared_ptr\\s*<|\\w*(Maker|Factory|Presenter|Opener|Lookup|Chooser)\\b"));
    QList<MakerDeclaration> found;
    // Only headers are read, so the definition of the same function in a .cpp file is not counted
    // as a second maker.
    if (!source.path.endsWith(QStringLiteral(".h"))) {
        return found;
    }
    struct Scope
    {
        QString name;
        bool isNamespace = false;
        // The brace depth just inside the scope's opening brace.
        int depth = 0;
    };
    QList<Scope> scopes;
    // The name of a head whose opening brace has not come yet; it may follow on a later line.
    QString pendingName;
    bool pendingNamespace = false;
    int depth = 0;
    for (qsizetype i = 0; i < source.lines.size(); ++i) {
        const QString &line = source.lines.at(i);
        // Only lines that start directly in the innermost named scope can declare a maker. Lines
        // in function bodies lie deeper and are passed over.
        if (!scopes.isEmpty() && scopes.last().depth == depth) {
            const Scope &scope = scopes.last();
            if (const QRegularExpressionMatch m = slot.match(line); m.hasMatch() && !scope.isNamespace) {
                // A slot counts only in a class or struct. A setter below counts there only when
                // static, because otherwise it belongs to one object, while in a namespace it
                // needs no such word.
                found.append({scope.name + QStringLiteral("::") + m.captured(1), int(i + 1)});
            } else if (const QRegularExpressionMatch m = setter.match(line);
                       m.hasMatch() && (scope.isNamespace || !m.captured(1).isEmpty()) &&
                       handedThing.match(m.captured(4)).hasMatch()) {
                found.append({scope.name + QStringLiteral("::") + m.captured(2), int(i + 1)});
            }
        }
        // Comes after the test for makers, which needs the scope the line starts in, and before
        // the braces are counted, so that a brace on the head's own line opens this scope.
        if (const QRegularExpressionMatch m = scopeHead.match(line); m.hasMatch()) {
            pendingName = m.captured(2);
            pendingNamespace = m.captured(1) == QLatin1String("namespace");
        }
        for (const QChar c : line) {
            if (c == QLatin1Char('{')) {
                ++depth;
                if (!pendingName.isEmpty()) {
                    // For `namespace a {` followed by `class B {` the stack holds a at depth 1 and
                    // B at depth 2.
                    scopes.append({pendingName, pendingNamespace, depth});
                    pendingName.clear();
                }
            } else if (c == QLatin1Char('}')) {
                // Compared before the depth goes down: only the brace that closes the named scope
                // itself removes it, not that of a block within.
                if (!scopes.isEmpty() && scopes.last().depth == depth) {
                    scopes.removeLast();
                }
                --depth;
            }
        }
    }
    return found;
}

// One variable kept outside any object, as stateDeclarations finds it.
struct StateDeclaration
{
    // The last part of a qualified name: `int Foo::count = 0;` gives count.
    QString name;
    int line = 0;
};

// The state a source keeps outside any object: static variables of a
// function or a class, and variables at namespace scope (also in an unnamed
// namespace, and a class's static members defined there), whatever their
// type, unless const or constexpr. A declaration is read from its first line.
QList<StateDeclaration> stateDeclarations(const Source &source)
{
    // What a brace opens: a namespace, the body of a class, struct, union or enum, or anything
    // else, such as a function or an initializer.
    enum class Kind { space, type, block };
    // Unlike the scope head of makerDeclarations it asks for no name, so variables in an unnamed
    // namespace are found.
    static const QRegularExpression namespaceHead(QStringLiteral("^\\s*(inline\\s+)?namespace\\b[^;]*$"));
    static const QRegularExpression typeHead(QStringLiteral("^\\s*(class|struct|union|enum)\\b[^;]*$"));
    // A variable: a type, the (possibly qualified) name, then "=", "{" or ";".
    // Nothing before the name may hold "(", so a function's declaration is none.
    static const QRegularExpression variable(
        QStringLiteral("^\\s*(static\\s+)?(inline\\s+)?(?!const\\b|constexpr\\b|static\\b|inline\\b|"
                       "thread_local\\b|using\\b|typedef\\b|template\\b|friend\\b|return\\b|extern\\b|"
                       "class\\b|struct\\b|union\\b|enum\\b|namespace\\b|goto\\b|delete\\b|co_\\w+\\b|"
                       "Q_\\w+\\b|case\\b|public\\b|private\\b|protected\\b)"
                       "((?:\\w|::)(?:[\\w:<>,\\s\\*&]|\\([\\w:<>,\\s\\*&]*\\))*?[\\w>\\*&]\\s*[\\s\\*&])(\\*"
                       "\\s*const\\s+)?((?:\\w+::)*(\\w+))\\s*"
                       "(=(?!=)|\\{|;|\\[)"));
    QList<StateDeclaration> found;
    QList<Kind> scopes;
    // The kind that the next opening brace takes; empty when no head is waiting.
    std::optional<Kind> pending;
    // Open parentheses of the innermost scope (a lambda's body inside a
    // call starts afresh): a line that starts inside them continues a call
    // or a parameter list.
    int parens = 0;
    // The counts of the enclosing scopes. In `run([&] {` the brace saves 1 and starts again at 0,
    // so the lambda's lines are read as statements; in `});` the brace brings the 1 back and the
    // parenthesis takes it to 0.
    QList<int> outerParens;
    for (qsizetype i = 0; i < source.lines.size(); ++i) {
        const QString &line = source.lines.at(i);
        const bool continued = parens > 0;
        // One block anywhere around is enough: members of a struct declared inside a function are
        // judged like the function's own variables.
        const bool inBlock = scopes.contains(Kind::block);
        const bool inType = !inBlock && !scopes.isEmpty() && scopes.last() == Kind::type;
        // Also true outside all braces, where the stack is empty.
        const bool inSpace = !inBlock && !inType;
        // `Foo &Foo::operator=(` looks like a variable named operator with an initializer, so that
        // name is left out.
        if (const QRegularExpressionMatch m = variable.match(line);
            !continued && m.hasMatch() && m.captured(6) != QLatin1String("operator")) {
            // The pattern refuses "static" as the start of a type, so it cannot skip the optional
            // group, and a match on a line that starts with static has it captured here.
            const bool isStatic = !m.captured(1).isEmpty();
            // In a class or a function only a static variable outlives the object or the call, so
            // `int size = 0;` is passed over there but reported at namespace scope.
            if ((inBlock && isStatic) || (inType && isStatic) || inSpace) {
                found.append({m.captured(6), int(i + 1)});
            }
        }
        if (namespaceHead.match(line).hasMatch()) {
            pending = Kind::space;
        } else if (typeHead.match(line).hasMatch()) {
            pending = Kind::type;
        }
        for (const QChar c : line) {
            if (c == QLatin1Char('{')) {
                // A brace without a waiting head opens a block. The head is used up, so braces
                // nested within do not inherit its kind.
                scopes.append(pending.value_or(Kind::block));
                pending.reset();
                outerParens.append(parens);
                parens = 0;
            } else if (c == QLatin1Char('}')) {
                if (!scopes.isEmpty()) {
                    scopes.removeLast();
                }
                parens = outerParens.isEmpty() ? 0 : outerParens.takeLast();
            } else if (c == QLatin1Char(';')) {
                // A head that ends in a semicolon on a later line opens nothing. Left waiting, it
                // would give its kind to the next function's brace.
                pending.reset();
            } else if (c == QLatin1Char('(')) {
                ++parens;
            } else if (c == QLatin1Char(')')) {
                // Held at 0, so an unmatched parenthesis cannot hide the opening of a later one.
                parens = std::max(0, parens - 1);
            }
        }
    }
    return found;
}

// A named accessor anywhere on the line: `Name::instance(`.
const QRegularExpression &anyAccessor()
{
    // Group 1 is the service's name, which must start with a capital letter: `app::Foo::instance(`
    // gives Foo.
    static const QRegularExpression accessor(QStringLiteral("\\b([A-Z]\\w*)\\s*::\\s*instance\\s*\\("));
    return accessor;
}

// Expects an entry of the form `Owner::name`; just the first two parts are used. No parenthesis is
// asked for, so a maker that is named without being called is found too.
QRegularExpression useOf(const QString &qualified)
{
    const QStringList parts = qualified.split(QStringLiteral("::"));
    return QRegularExpression(QStringLiteral("\\b%1\\s*::\\s*%2\\b").arg(parts.value(0), parts.value(1)));
}

} // namespace

QStringList HandedServices::sourceTrees()
{
    return {QStringLiteral("zendramobile"), QStringLiteral("zendra_mds"), QStringLiteral("zendra_ams"),
            QStringLiteral("tools"),        QStringLiteral("tests"),      QStringLiteral("bench")};
}

QString HandedServices::terminalTree()
{
    return QStringLiteral("zendramobile");
}

// Collects the problems of each file in path order, then those of the lists themselves. A place
// can appear under more than one rule.
QStringList HandedServices::check(const QString &rootPath, const Rules &rules)
{
    const QDir root(rootPath);
    const QList<Source> sources = readSources(root);
    QStringList problems;
    // These four tables mark the list entries met in some file. A missing key reads as false,
    // which is how the loops at the end find the entries nothing bears out.
    QHash<QString, bool> stillHasAccessor;
    QHash<QString, bool> stillDeclaresMaker;
    QHash<QString, bool> stillNamed;
    QHash<QString, bool> stillKept;
    // The slash keeps a folder whose name merely begins like the tree's from counting as part of
    // it.
    const QString terminal = terminalTree() + QLatin1Char('/');
    for (const Source &source : sources) {
        const bool owner = rules.owners.contains(source.path);
        if (source.path.startsWith(terminal) && !owner) {
            for (const StateDeclaration &state : stateDeclarations(source)) {
                // Without the line number, so an entry stays valid when the declaration moves.
                // Variables of the same name in one file share one entry.
                const QString entry = source.path + QStringLiteral(": ") + state.name;
                if (rules.state.contains(entry)) {
                    stillKept.insert(entry, true);
                    continue;
                }
                problems << QStringLiteral(
                                "%1:%2 keeps %3 outside any object: hand it in through the session "
                                "context, or list it with its reason")
                                .arg(source.path)
                                .arg(state.line)
                                .arg(state.name);
            }
        }
        // The owners are not exempt here: a service they name must be on some list as well, and
        // their use counts as a mark.
        if (source.path.startsWith(terminal)) {
            for (qsizetype i = 0; i < source.lines.size(); ++i) {
                QRegularExpressionMatchIterator accessors = anyAccessor().globalMatch(source.lines.at(i));
                while (accessors.hasNext()) {
                    const QString service = accessors.next().captured(1);
                    // Marked before the lists are looked at; the loop at the end asks only whether
                    // the terminal still names the service.
                    stillNamed.insert(service, true);
                    // A handed-in service is passed over because the loop further down reports it,
                    // with the owners exempt.
                    if (rules.stillGlobal.contains(service) || rules.processWide.contains(service) ||
                        rules.handedIn.contains(service)) {
                        continue;
                    }
                    problems << QStringLiteral("%1:%2 names %3::instance(), a global on no list: hand %3 in "
                                               "through the session context, or list it")
                                    .arg(source.path)
                                    .arg(i + 1)
                                    .arg(service);
                }
            }
        }
        // Applies to the headers of all trees, the owners included. Being listed as handed in does
        // not excuse a declaration; only the list of global makers does.
        for (const MakerDeclaration &maker : makerDeclarations(source)) {
            if (rules.stillGlobalMakers.contains(maker.name)) {
                stillDeclaresMaker.insert(maker.name, true);
            } else {
                problems << QStringLiteral(
                                "%1:%2 declares %3, a global maker: makers and factories are handed "
                                "in through the session context")
                                .arg(source.path)
                                .arg(maker.line)
                                .arg(maker.name);
            }
        }
        if (!owner) {
            for (const QString &maker : rules.handedInMakers) {
                const QRegularExpression use = useOf(maker);
                for (qsizetype i = 0; i < source.lines.size(); ++i) {
                    if (use.match(source.lines.at(i)).hasMatch()) {
                        problems << QStringLiteral(
                                        "%1:%2 names %3: it is handed in through the session context")
                                        .arg(source.path)
                                        .arg(i + 1)
                                        .arg(maker);
                    }
                }
            }
        }
        for (const QString &service : rules.stillGlobal) {
            // Once a declaration is found the remaining files need not be searched for it.
            if (!stillHasAccessor.value(service) && declaredAccessorLine(source, service)) {
                stillHasAccessor.insert(service, true);
            }
        }
        for (const QString &service : rules.handedIn) {
            // Stands before the exemption below, so even an owner may not declare the accessor of
            // a handed-in service.
            if (const int line = declaredAccessorLine(source, service)) {
                problems << QStringLiteral("%1:%2 declares %3::instance(): a service handed in through the "
                                           "session context has no global")
                                .arg(source.path)
                                .arg(line)
                                .arg(service);
            }
            if (owner) {
                continue;
            }
            const QRegularExpression accessor = accessorOf(service);
            for (qsizetype i = 0; i < source.lines.size(); ++i) {
                if (accessor.match(source.lines.at(i)).hasMatch()) {
                    problems << QStringLiteral("%1:%2 names %3::instance(): %3 is handed in through the "
                                               "session context")
                                    .arg(source.path)
                                    .arg(i + 1)
                                    .arg(service);
                }
            }
        }
    }
    for (const QString &maker : rules.stillGlobalMakers) {
        if (!stillDeclaresMaker.value(maker)) {
            problems << QStringLiteral(
                            "%1 is listed as a global maker but is declared no more: take it off the "
                            "list")
                            .arg(maker);
        }
    }
    // Process-wide services must still be named in the terminal's tree, but the last loop does not
    // ask for their declaration, which for a library's class lies outside the scanned sources.
    for (const QString &service : rules.stillGlobal + rules.processWide) {
        if (!stillNamed.value(service)) {
            problems << QStringLiteral("%1 is listed as a global but no file of %2 names %1::instance() any "
                                       "more: take it off the list")
                            .arg(service, terminalTree());
        }
    }
    for (const QString &entry : rules.state) {
        if (!stillKept.value(entry)) {
            problems << QStringLiteral(
                            "%1 is listed as state outside any object but is kept no more: take it "
                            "off the list")
                            .arg(entry);
        }
    }
    for (const QString &service : rules.stillGlobal) {
        if (!stillHasAccessor.value(service)) {
            problems << QStringLiteral(
                            "%1 is listed as still global but has no %1::instance() any more: list "
                            "it as handed in")
                            .arg(service);
        }
    }
    return problems;
}
