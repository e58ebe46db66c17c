/*
 * Supplies the symbol names for the symbol filter, reading them from the trading client's
 * dictionary on each call and keeping only the last filtered subset. Neither filtering nor
 * clearing emits changed(), and clear() leaves the dates alone.
 */
#include "business/history/msg_history_data_manager.h"

#include "bridge/mds/business_manager.h"
#include "zendra_mds/business/symbol_dict.h"

MsgHistoryDataManager::MsgHistoryDataManager(BusinessManager *business, QObject *parent)
    : QObject(parent)
    , m_business(business)
{}

QStringList MsgHistoryDataManager::symbols() const
{
    const SymbolDict *dict = m_business ? m_business->symDict() : nullptr;
    QStringList names;
    if (!dict) {
        return names;
    }
    for (const SymbolPtr &symbol : dict->allSymbols()) {
        if (symbol) {
            names.append(symbol->sym);
        }
    }
    return names;
}

void MsgHistoryDataManager::filterSymbolsByInput(const QString &text)
{
    // Both sides are lowered, so "eur" finds "EURUSD"; empty input matches every name.
    const QString lower = text.toLower();
    m_filteredSymbols.clear();
    for (const QString &name : symbols()) {
        if (name.toLower().contains(lower)) {
            m_filteredSymbols.append(name);
        }
    }
}

void MsgHistoryDataManager::initFilterSymbols()
{
    m_filteredSymbols = symbols();
}

void MsgHistoryDataManager::clear()
{
    m_filteredSymbols.clear();
}
