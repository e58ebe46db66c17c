#include "business/trade/data/symbol_map.h"

void SymbolMap::insert(const QString &name, SymbolModelPtr model)
{
    m_models.insert(name, std::move(model));
    Q_EMIT changed();
}

void SymbolMap::clear()
{
    if (m_models.isEmpty()) {
        return;
    }
    m_models.clear();
    Q_EMIT changed();
}

SymbolMap &symbolMap()
{
    // Never destroyed: the main window's data, held by a process-wide object
    // made before this map, still clears it while the program exits.
    static SymbolMap *const map = new SymbolMap;
    return *map;
}
