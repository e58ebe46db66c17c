/*
 * Keeps one state per symbol and moves it by a random step or by a price set from outside. Walk
 * steps and new symbols pass through apply(), which derives bid, ask, high and low from an
 * unrounded mid. The timer only emits ticked(); whoever listens must call step() to move prices.
 */
#include "sim_quote_feed.h"

#include "sim_json.h"

#include <cmath>

SimQuoteFeed::SimQuoteFeed(quint64 seed, QObject *parent)
    : QObject(parent)
    , m_seed(seed)
{
    connect(&m_timer, &QTimer::timeout, this, &SimQuoteFeed::ticked);
}

void SimQuoteFeed::setSymbols(const QList<SimSymbol> &symbols)
{
    m_states.clear();
    for (const SimSymbol &s : symbols) {
        addSymbol(s);
    }
}

void SimQuoteFeed::addSymbol(const SimSymbol &symbol)
{
    State state;
    state.symbol = symbol;
    // Mixing the name's hash into the seed gives the same path whatever order symbols are added
    // in.
    state.rng.seed(m_seed ^ SimJson::stableHash(symbol.name));
    state.quote.sym = symbol.name;
    apply(state, symbol.price);
    state.quote.open = state.quote.close = state.quote.high = state.quote.low = state.quote.mid();
    m_states.insert(symbol.name, state);
}

SimQuote SimQuoteFeed::quote(const QString &sym) const
{
    return m_states.value(sym).quote;
}

SimQuote SimQuoteFeed::step(const QString &sym)
{
    auto it = m_states.find(sym);
    if (it == m_states.end()) {
        return {};
    }
    std::normal_distribution<double> normal(0.0, 1.0);
    // The exponential keeps the factor above zero, so a price cannot turn negative.
    const double factor = std::exp(it->symbol.volatility * normal(it->rng));
    apply(*it, it->mid * factor);
    return it->quote;
}

void SimQuoteFeed::setPrice(const QString &sym, double bid, double ask)
{
    auto it = m_states.find(sym);
    // An unknown symbol, a bid of zero or less, or an ask below the bid leaves the old quote;
    // equal bid and ask are accepted.
    if (it == m_states.end() || bid <= 0 || ask < bid) {
        return;
    }
    it->mid = (bid + ask) / 2;
    it->quote.bid = bid;
    it->quote.ask = ask;
    it->quote.high = qMax(it->quote.high, it->quote.mid());
    it->quote.low = qMin(it->quote.low, it->quote.mid());
    it->quote.time = QDateTime::currentDateTimeUtc();
}

void SimQuoteFeed::setInterval(int milliseconds)
{
    m_interval = qMax(0, milliseconds);
    if (m_interval > 0) {
        m_timer.start(m_interval);
    } else {
        m_timer.stop();
    }
}

void SimQuoteFeed::apply(State &state, double mid)
{
    const SimSymbol &s = state.symbol;
    // The walk continues from this unrounded value; otherwise steps smaller than a price digit
    // would be lost.
    state.mid = mid;
    const double half = s.spread / 2;
    state.quote.bid = SimJson::round(mid - half, s.digits);
    state.quote.ask = SimJson::round(state.quote.bid + s.spread, s.digits);
    // A spread below one price step would round away: mid 1.0, spread 0.001 and 2 digits give 1.00
    // for both, so ask becomes 1.01.
    if (state.quote.ask <= state.quote.bid) {
        state.quote.ask = SimJson::round(state.quote.bid + std::pow(10.0, -s.digits), s.digits);
    }
    const double m = state.quote.mid();
    if (state.quote.high == 0 || m > state.quote.high) {
        state.quote.high = m;
    }
    if (state.quote.low == 0 || m < state.quote.low) {
        state.quote.low = m;
    }
    state.quote.time = QDateTime::currentDateTimeUtc();
}
