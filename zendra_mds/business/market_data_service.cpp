/*
 * Keeps the last record and the subscription counts per symbol in a vector addressed by the
 * symbol's index. onSymbolList appends entries, so without clear() before a new list the positions
 * would no longer match the indexes.
 */
#include "zendra_mds/business/market_data_service.h"

void MarketDataService::onSymbolList(const QList<SymbolPtr> &symbols)
{
    m_symInfos.reserve(m_symInfos.size() + size_t(symbols.size()));
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        m_symInfos.emplace_back();
    }
}

const MarketDataService::SymInfo *MarketDataService::symInfo(const Symbol &symbol) const
{
    if (symbol.index < 0 || size_t(symbol.index) >= m_symInfos.size()) {
        return nullptr;
    }
    return &m_symInfos[size_t(symbol.index)];
}

MarketDataService::SymInfo *MarketDataService::symInfo(const Symbol &symbol)
{
    return const_cast<SymInfo *>(std::as_const(*this).symInfo(symbol));
}

void MarketDataService::onMarketData(const std::shared_ptr<MarketData> &data)
{
    if (!data || !data->symbol) {
        return;
    }
    // A record for a symbol outside the list is dropped silently.
    if (SymInfo *info = symInfo(*data->symbol)) {
        info->lastData = data;
    }
}

int MarketDataService::updateSubscriptionCnt(const Symbol &symbol, MarketDataType level, int delta)
{
    SymInfo *info = symInfo(symbol);
    if (!info || level == MarketDataType::na) {
        return 0;
    }
    int &count = level == MarketDataType::L1 ? info->l1Count : info->l2Count;
    // The count stops at 0: 1 with a delta of -3 becomes 0, so a following +1 gives 1.
    count = std::max(0, count + delta);
    return count;
}

void MarketDataService::clearSubscriptionCntL2(const Symbol &symbol)
{
    if (SymInfo *info = symInfo(symbol)) {
        info->l2Count = 0;
    }
}

void MarketDataService::clear()
{
    for (SymInfo &info : m_symInfos) {
        // Other holders of the record see its sides go empty as well, while its symbol, times and
        // day values stay.
        if (info.lastData) {
            info.lastData->bids.clear();
            info.lastData->asks.clear();
        }
    }
    m_symInfos.clear();
}
