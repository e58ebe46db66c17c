/*
 * Gives each market watch row its serial from one atomic counter, starting at 1.
 */
#include "business/trade/trade_symbol_interface.h"

#include <atomic>

namespace {

std::atomic<quint64> g_nextSerial{1};

} // namespace

TradeSymbolInterface::TradeSymbolInterface()
    : m_serial(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{}
