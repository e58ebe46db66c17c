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
    static SymbolMap map;
    return map;
}
