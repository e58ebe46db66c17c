#pragma once

#include <QJsonObject>
#include <QString>

// One instrument of a scenario. Security types use the protocol's numeric
// codes (3 forex, 5 metals, 7 CFD, 12 crypto, ...).
struct SimSymbol
{
    QString name; // "EUR/USD", "XAUUSD", "US30", "BTC/USD"
    int secType = 3;
    QString baseCcy; // empty: taken from the name for forex and metals
    QString termCcy;
    QString marginCcy;
    int digits = 5; // price decimals
    int pip = 4;    // decimals of one pip
    double contractSize = 100000;
    double minQty = 1000; // order quantities in units
    double maxQty = 10000000;
    double minLot = 0.01;
    int qtyDec = 0;
    double price = 1.0; // starting mid price of the random walk
    double spread = 0.0002;
    double volatility = 0.0001; // relative size of one random-walk step
    QString mtPath;             // MT folder path, "Forex\\Majors\\EURUSD"
    bool tradable = true;

    QString secTypeName() const;
    static SimSymbol fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
