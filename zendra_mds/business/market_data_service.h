#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/symbol.h"

#include <QList>

#include <memory>
#include <vector>

// Per-symbol quote bookkeeping of one session: the last quote or depth record
// of each symbol and the depth subscription counts, one entry per symbol of
// the last symbol list at the symbol's index.
class MarketDataService
{
public:
    struct SymInfo
    {
        // Shared with the listeners that received it.
        std::shared_ptr<MarketData> lastData;
        int l1Count = 0;
        int l2Count = 0;
    };

    // One fresh entry per symbol, in list order (call clear() first).
    void onSymbolList(const QList<SymbolPtr> &symbols);
    // Keeps the record as its symbol's last one.
    void onMarketData(const std::shared_ptr<MarketData> &data);
    void onMarketData(const MarketData &data) { onMarketData(std::make_shared<MarketData>(data)); }

    // Adds delta to the level's count (never below 0) and answers the new
    // count; 0 without change for level na or a symbol outside the list.
    int updateSubscriptionCnt(const Symbol &symbol, MarketDataType level, int delta);
    void clearSubscriptionCntL2(const Symbol &symbol);

    // The symbol's entry, or nullptr outside the list.
    const SymInfo *symInfo(const Symbol &symbol) const;
    SymInfo *symInfo(const Symbol &symbol);
    qsizetype size() const { return qsizetype(m_symInfos.size()); }

    // Empties the sides of every kept record (listeners may still hold them),
    // then every entry.
    void clear();

private:
    std::vector<SymInfo> m_symInfos;
};
