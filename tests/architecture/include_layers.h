#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads the folder graph of the README's layout section and checks every
// quoted include of the sources against it.
//
// The table sits between the markers "<!-- include-layers -->" and
// "<!-- /include-layers -->"; each row names a folder (or a single file) and
// the folders it may include:
//
//     | `business/sign` | `business/main`, `business/kyc` | ... |
//
// A folder may also include everything those folders may include, so the
// table lists only the direct steps down. Any other include is a fault: one
// into a folder above (upward) or into one beside it, which neither reaches
// nor is reached from it (sideways), as between two features of one tier. A source file belongs to the
// longest listed folder that holds it. Folder names are include paths:
// relative to zendramobile/ for the application, to the repository root for
// the other trees.
//
// A view model (a file named *_view_model*) includes no header that shows
// toasts or dialogs or switches pages (ui_utils, the toast helpers, the
// movable alert, the page navigator, the route helpers, the first page).
//
// A feature with a ui/ folder (business/<feature>/ui) keeps its views there:
// its files outside ui/ include no widget, dialog, toast or navigation header
// (none of ui_kit/, of app/ outside app/global, nor of any feature's ui/), and
// the files in ui/ include no header of the trading client or account
// management (zendra_mds/, zendra_ams/).
class IncludeLayers
{
public:
    struct Table
    {
        // Folder -> the folders it lists, in table order.
        QList<QString> folders;
        QHash<QString, QStringList> lists;
    };

    // The trees that are scanned, relative to the repository root.
    static QStringList sourceTrees();

    // Reads the table from the README text; faults of the table itself
    // (no table, a folder listed twice, an unknown folder named, a cycle) are
    // appended to problems.
    static Table readTable(const QString &readme, QStringList *problems);

    // Every problem of the tree under root against the table: table faults,
    // listed folders that do not exist, sources in no listed folder,
    // includes the table does not allow and toast or navigation headers
    // included by view models. Empty when the tree keeps to it.
    static QStringList check(const QString &root, const QString &readmePath);
};
