#pragma once

#include <QString>
#include <QStringList>

class ChartWebViewFactory;

// Loads the chart's web-engine module (and with it the web engine) when the
// first chart page is made: the program itself links no web engine, so its
// start and its sign-in map none. The module is looked for beside the
// installed program first (the library folder the install puts it in), then,
// for a program run from the build tree it was built in, in that build tree.
namespace ChartWebModule {

// The module's file name.
QString fileName();
// The files tried, in order.
QStringList candidates();
// The files a program in programDir tries: the build tree's copy only when
// the program lies inside that build tree, so an installed program never
// loads code from the folder it was once built in.
QStringList candidatesFor(const QString &programDir);
// The module's factory, loaded at the first call; none when no candidate
// loads (loadError() then says why). A failed load is not tried again.
ChartWebViewFactory *factory();
QString loadError();

// Tests: the files to try instead of candidates(); an empty list restores
// them. Forgets the outcome of an earlier load.
void setCandidatesForTest(const QStringList &files);

} // namespace ChartWebModule
