#pragma once

#include "sim_symbol.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <random>

// Best bid and ask of one symbol plus the day's open, high, low and close.
struct SimQuote
{
    QString sym;
    double bid = 0;
    double ask = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0; // previous day's close
    QDateTime time;
    double mid() const { return (bid + ask) / 2; }
};

// Prices of every symbol from a seeded random walk. Each symbol walks with
// its own generator, so a symbol's path does not depend on which other
// symbols are subscribed or ticked.
class SimQuoteFeed : public QObject
{
    Q_OBJECT
public:
    explicit SimQuoteFeed(quint64 seed, QObject *parent = nullptr);

    void setSymbols(const QList<SimSymbol> &symbols);
    void addSymbol(const SimSymbol &symbol);
    bool has(const QString &sym) const { return m_states.contains(sym); }
    SimQuote quote(const QString &sym) const;
    // Advances the walk of one symbol by one step and answers the new quote.
    SimQuote step(const QString &sym);
    // Puts a symbol at a given price (tests that need an order to trigger).
    void setPrice(const QString &sym, double bid, double ask);

    // 0 stops the timer; quotes then move only through step() or setPrice().
    void setInterval(int milliseconds);
    int interval() const { return m_interval; }

Q_SIGNALS:
    void ticked();

private:
    struct State
    {
        SimSymbol symbol;
        SimQuote quote;
        double mid = 0;
        std::mt19937_64 rng;
    };
    void apply(State &state, double mid);

    quint64 m_seed;
    QHash<QString, State> m_states;
    QTimer m_timer;
    int m_interval = 0;
};
