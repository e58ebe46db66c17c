/*
 * Holds one shared instance of each of two links for the whole process, read through current() and
 * replaced through install().
 */
#include "ui_kit/helpers/chart_server_link.h"
#include "ui_kit/helpers/trading_client_link.h"

namespace {

std::shared_ptr<TradingClientLink> &tradingClientLink()
{
    static std::shared_ptr<TradingClientLink> link;
    return link;
}

std::shared_ptr<ChartServerLink> &chartServerLink()
{
    static std::shared_ptr<ChartServerLink> link;
    return link;
}

} // namespace

TradingClientLink *TradingClientLink::current()
{
    // Null until a link is installed. The raw pointer does not keep the link alive, so do not hold
    // it across an install().
    return tradingClientLink().get();
}

void TradingClientLink::install(std::shared_ptr<TradingClientLink> link)
{
    tradingClientLink() = std::move(link);
}

ChartServerLink *ChartServerLink::current()
{
    return chartServerLink().get();
}

void ChartServerLink::install(std::shared_ptr<ChartServerLink> link)
{
    chartServerLink() = std::move(link);
}
