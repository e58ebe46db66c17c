/*
 * Turns changes of the symbol map into one heap trim by restarting a single-shot timer at each
 * change.
 */
#include "startup/heap_release.h"

#include "business/trade/symbol_map.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

HeapRelease::HeapRelease(std::function<void()> release, QObject *parent)
    : QObject(parent)
    , m_release(std::move(release))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &AppTimer::timeout, this, [this] {
        if (m_release) {
            m_release();
        }
    });
}

void HeapRelease::burst()
{
    // Restarting pushes the release back: calls at 0 and 2000 ms give one release, at 5000 ms.
    m_quiet.start();
}

void HeapRelease::systemRelease()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapRelease::install(SymbolMap &symbols)
{
    auto *release = new HeapRelease(systemRelease, &symbols);
    QObject::connect(&symbols, &SymbolMap::changed, release, &HeapRelease::burst);
}
