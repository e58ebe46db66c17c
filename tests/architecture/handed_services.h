#pragma once

#include <QString>
#include <QStringList>

// Which services the features are handed through the session context, and
// which are still reached through a global of their own.
//
// A service handed in has no global: outside the context's owners no file
// names `Service::instance()` (a call or a definition), and the service's own
// class or struct declares no `instance()`. A service listed as still global
// must still have its `instance()`; once it is handed in, the list of the
// ones still global is shortened and the handed-in list grows. (A class
// "has" its instance() when its own body declares one.)
//
// Makers and factories are services too, reached without instance(): a
// static slot that answers a maker (`static std::function<...> &name()`) or a
// static setter that takes one (a `set...`/`install...` function of a class
// or namespace whose parameters name a std::function, a std::shared_ptr or a
// maker, factory, presenter, opener, lookup or chooser type). Each one declared must be on the list of
// makers still global, and each on that list must still be declared; a maker
// handed in (listed as `Owner::name`) is named by no file outside the
// context's owners. The declaration is read from its first line.
//
// Every `Name::instance()` in the terminal's own tree (zendramobile) must be
// of a service listed as still global or as process-wide, and each listed one
// must still be named there, so a new global cannot slip in unseen and the
// lists shrink as services are handed in.
//
// State kept outside any object is a global too: a static variable of a
// function or a class, or a variable at namespace scope, unless const or
// constexpr. In the terminal's tree, outside the context's owners, each must
// be listed (as "path: name") with its reason, and each listed one must still
// be kept, so new state outside the context cannot slip in unseen.
//
// Line comments and string literals are left out, so a comment or a test's
// text may name the old accessor.
class HandedServices
{
public:
    struct Rules
    {
        // Handed in through the session context.
        QStringList handedIn;
        // Still reached through `instance()`.
        QStringList stillGlobal;
        // Files (relative to the root) that build the context and may reach
        // anything.
        QStringList owners;
        // Makers and factory setters handed in (`Owner::name`).
        QStringList handedInMakers;
        // Makers and factory setters still global (`Owner::name`).
        QStringList stillGlobalMakers;
        // Global because the process has exactly one (the language tables, Qt's
        // application object): reached through `instance()` for good.
        QStringList processWide;
        // State kept outside any object ("path: name"), each with its reason
        // where the list is written.
        QStringList state;
    };

    // The trees that are scanned, relative to the repository root.
    static QStringList sourceTrees();

    // The tree whose every `instance()` must be on a list, relative to the
    // root.
    static QString terminalTree();

    // Every problem of the tree under root against the rules; empty when the
    // tree keeps to them.
    static QStringList check(const QString &root, const Rules &rules);
};
