#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/mt_session_trade.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class JsonObject;

// The server's record of one tradable instrument. One object per server
// symbol is shared by reference (SymbolPtr) between the dictionary, the
// records that name it and the quote handlers, which write the latest bid
// and ask into it; whoever holds one sees the latest prices.
struct Symbol
{
    int index = -1;
    SecurityType secType = SecurityType::na;
    // Middle part of the full name; filled only from a cached copy.
    QString subType;
    QString sym;
    QString baseCCY;
    QString termCCY;
    QString marginedCCY;
    SymbolQuoteChangeType bidChange = SymbolQuoteChangeType::none;
    SymbolQuoteChangeType askChange = SymbolQuoteChangeType::none;
    double bid = 0;
    double ask = 0;
    double contractSz = 1;
    double lotSize = 0;
    double minimumLot = 0;
    double minQty = 0;
    double maxQty = 0;
    int qtyDec = 0;
    int dec = 0;
    int pip = 0;
    double bodBid = 0;
    // Quantity of one MT volume unit; 1 on native servers.
    double qtyPerVolume = 1;
    QString path;
    double marginInitial = 0;
    double marginMaintenance = 0;
    QList<QList<MTSessionTrade>> sessions;
    int profitMode = 0;
    QString pathGroup = QStringLiteral("na");

    Symbol() = default;
    // Native entry of "CfgSymAry"; the empty object gives the initial values
    // (currency completion still applies).
    Symbol(int index, const JsonObject &entry);
    // MT entry of "ConSymbolAry" with the "SymbolsQuote" map; serverVersion 4
    // is MT4, anything else counts volumes in 1/10000 lot.
    static Symbol fromMT(int index, const JsonObject &entry, const JsonObject &quotes, int serverVersion);

    // "FOR.EUR/USD", or "CFD.Indices.US30" with a subtype.
    QString fullName() const;
    static QString makeFullName(const QString &secTypeName, const QString &subType, const QString &sym);

    // The native entry form, with the current prices as "bodBid"/"bodAsk", so
    // a Symbol built from it again starts from the prices it had.
    QByteArray toJson() const;

    // The MT volume of a request: whole units of qtyPerVolume.
    qint64 toMtVolume(double quantity) const;

    // Takes a new best bid or ask (0 means no price) and records its direction.
    void updateBid(double price);
    void updateAsk(double price);

private:
    void completeCurrencies();
};

using SymbolPtr = std::shared_ptr<Symbol>;
