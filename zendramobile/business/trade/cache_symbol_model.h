#pragma once

#include "core/storage/record_adapter.h"
#include "zendra_mds/business/symbol.h"

#include <QString>

// The symbol cache's copy of a server symbol record: the 23 fields the
// market watch needs to draw its tabs before the server answers. The MT
// volume factor, margins and sessions are not kept; a symbol read back has
// their defaults.
struct CacheSymbolModel
{
    int index = -1;
    int secType = 0; // SecurityType index
    QString subType;
    QString sym;
    QString baseCCY;
    QString termCCY;
    QString marginedCCY;
    int bidChange = 0; // SymbolQuoteChangeType index
    int askChange = 0;
    double bid = 0;
    double ask = 0;
    double contractSize = 1;
    double lotSize = 0;
    double minimumLot = 0;
    double minQty = 0;
    double maxQty = 0;
    int qtyDec = 0;
    int dec = 0;
    int pip = 0;
    double bodBid = 0;
    QString path;
    int profitMode = 0;
    QString group;

    static CacheSymbolModel fromSymbol(const Symbol &symbol);
    // A default symbol (index -1) with the 23 fields copied back; enum
    // indexes outside their range read as the first member.
    SymbolPtr toSymbol() const;

    bool operator==(const CacheSymbolModel &) const = default;
};

// Writes the 23 fields in the order above, each through QDataStream's typed
// writer (qint32 for ints, double, QString), with no count and no field
// numbers; type id 4.
class CacheSymbolModelAdapter final : public RecordAdapter<CacheSymbolModel>
{
public:
    int typeId() const override { return int(RecordTypeId::cacheSymbol); }
    void write(QDataStream &out, const CacheSymbolModel &record) const override;
    CacheSymbolModel read(QDataStream &in) const override;
};
