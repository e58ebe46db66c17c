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
    m_quiet.start();
}

void HeapRelease::systemRelease()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapRelease::install()
{
    static HeapRelease *const instance = [] {
        auto *release = new HeapRelease(systemRelease, &symbolMap());
        QObject::connect(&symbolMap(), &SymbolMap::changed, release, &HeapRelease::burst);
        return release;
    }();
    Q_UNUSED(instance);
}
