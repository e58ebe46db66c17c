#pragma once

#include "zendra_mds/business/market_data.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One row of the order book.
struct DepthModel
{
    QString price; // the level's price at the symbol's price decimals (SymbolModel::getPrice)
    QString size;  // the level's size through formatter() at the symbol's quantity decimals
    QString maker; // the level's "m" text
    double amount = 0;

    // Price decimals and quantity decimals default to 2.
    static DepthModel fromSym(const MDEntry &entry, std::optional<int> priceDecimals = std::nullopt,
                              std::optional<int> quantityDecimals = std::nullopt);
    // A size with a unit: "1K", "1.5K", "2.5M", "0.25", "12.1" (k = 2); the
    // unit is chosen on the unrounded value, trailing zeros are dropped.
    static QString formatter(int decimals, double value);
    QString toString() const;

    bool operator==(const DepthModel &) const = default;
};

// The order book of the one depth subscription.
struct Market
{
    QList<DepthModel> asks;
    QList<DepthModel> bids;
    // When the last applied depth update was received (UTC).
    std::optional<QDateTime> time;
};

// The one depth subscription that the depth view reads: the subscribed
// symbol, the time stamp of the view that asked for it, and the book.
// TradeManager keeps one for the whole session and points it at another
// symbol in place, so a view holding it sees the new book.
class MarketController : public QObject
{
    Q_OBJECT
public:
    explicit MarketController(QObject *parent = nullptr)
        : QObject(parent)
    {}

    const Market &market() const { return m_market; }
    // Replaces the book and notifies marketChanged().
    void setMarket(Market market);
    // Empties both sides without notifying.
    void clear();

    std::optional<QString> symbol;
    std::optional<QString> timeStamp;

Q_SIGNALS:
    void marketChanged();

private:
    Market m_market;
};
