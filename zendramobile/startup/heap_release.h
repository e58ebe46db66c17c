#pragma once

#include "core/utils/app_clock.h"

#include <QObject>

#include <functional>

class SymbolMap;

// Gives heap that was freed back to the system once a burst of work is over.
// Signing in parses and builds a lot at once (the symbol list, the market
// watch's rows); the C library keeps most of what that freed for reuse, so
// the process would hold it for the rest of the run. A burst announces itself
// with burst(); kQuietMs after the last call the freed heap is released once.
// Nothing runs on the quote path.
class HeapRelease : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 3000;

    // `release` returns the freed heap (systemRelease in the program).
    explicit HeapRelease(std::function<void()> release, QObject *parent = nullptr);

    // Work that allocates a lot is going on: the release waits for it to end.
    void burst();
    bool isPending() const { return m_quiet.isActive(); }

    // Frees the C library's unused heap (glibc: malloc_trim); nothing elsewhere.
    static void systemRelease();
    // The program's instance, held by the session's symbol map `symbols`
    // (start-up installs it once, with the map's trade manager): a new symbol
    // dictionary in it (sign-in, account switch) is the burst.
    static void install(SymbolMap &symbols);

private:
    std::function<void()> m_release;
    AppTimer m_quiet;
};
