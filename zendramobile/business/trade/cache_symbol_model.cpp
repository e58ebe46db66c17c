/*
 * Converts symbols to flat records for the cache and back, and streams those records in a fixed
 * binary layout. On the way out enums become plain ints; on the way in toSymbol() checks them
 * against their range, so the record itself may hold an index no enum member has. The stream
 * carries no field tags, so write() and read() have to agree on order and types.
 */
#include "business/trade/cache_symbol_model.h"

namespace {

// Expects an enum numbered from 0 without gaps, with `last` as its highest index. With last = 2,
// an index of 2 is kept, while 3 or -1 becomes member 0.
template<class Enum>
Enum enumAt(int index, int last)
{
    return index >= 0 && index <= last ? Enum(index) : Enum(0);
}

} // namespace

CacheSymbolModel CacheSymbolModel::fromSymbol(const Symbol &s)
{
    CacheSymbolModel record;
    record.index = s.index;
    record.secType = int(s.secType);
    record.subType = s.subType;
    record.sym = s.sym;
    record.baseCCY = s.baseCCY;
    record.termCCY = s.termCCY;
    record.marginedCCY = s.marginedCCY;
    record.bidChange = int(s.bidChange);
    record.askChange = int(s.askChange);
    record.bid = s.bid;
    record.ask = s.ask;
    record.contractSize = s.contractSz;
    record.lotSize = s.lotSize;
    record.minimumLot = s.minimumLot;
    record.minQty = s.minQty;
    record.maxQty = s.maxQty;
    record.qtyDec = s.qtyDec;
    record.dec = s.dec;
    record.pip = s.pip;
    record.bodBid = s.bodBid;
    record.path = s.path;
    record.profitMode = s.profitMode;
    record.group = s.pathGroup;
    return record;
}

SymbolPtr CacheSymbolModel::toSymbol() const
{
    auto symbol = std::make_shared<Symbol>();
    Symbol &s = *symbol;
    s.index = index;
    // The bound is the last member the cache accepts: an index above Crypto falls back to the
    // first type.
    s.secType = enumAt<SecurityType>(secType, int(SecurityType::Crypto));
    s.subType = subType;
    s.sym = sym;
    s.baseCCY = baseCCY;
    s.termCCY = termCCY;
    s.marginedCCY = marginedCCY;
    s.bidChange = enumAt<SymbolQuoteChangeType>(bidChange, int(SymbolQuoteChangeType::down));
    s.askChange = enumAt<SymbolQuoteChangeType>(askChange, int(SymbolQuoteChangeType::down));
    s.bid = bid;
    s.ask = ask;
    s.contractSz = contractSize;
    s.lotSize = lotSize;
    s.minimumLot = minimumLot;
    s.minQty = minQty;
    s.maxQty = maxQty;
    s.qtyDec = qtyDec;
    s.dec = dec;
    s.pip = pip;
    s.bodBid = bodBid;
    s.path = path;
    s.profitMode = profitMode;
    s.pathGroup = group;
    return symbol;
}

void CacheSymbolModelAdapter::write(QDataStream &out, const CacheSymbolModel &r) const
{
    // Changing the order or a type here shifts every later field for read(), and records already
    // stored would be misread.
    out << qint32(r.index) << qint32(r.secType) << r.subType << r.sym << r.baseCCY << r.termCCY
        << r.marginedCCY << qint32(r.bidChange) << qint32(r.askChange) << r.bid << r.ask << r.contractSize
        << r.lotSize << r.minimumLot << r.minQty << r.maxQty << qint32(r.qtyDec) << qint32(r.dec)
        << qint32(r.pip) << r.bodBid << r.path << qint32(r.profitMode) << r.group;
}

CacheSymbolModel CacheSymbolModelAdapter::read(QDataStream &in) const
{
    CacheSymbolModel r;
    // These mirror the qint32 casts in write(), which fix each int at 32 bits in the stream.
    qint32 index = 0;
    qint32 secType = 0;
    qint32 bidChange = 0;
    qint32 askChange = 0;
    qint32 qtyDec = 0;
    qint32 dec = 0;
    qint32 pip = 0;
    qint32 profitMode = 0;
    in >> index >> secType >> r.subType >> r.sym >> r.baseCCY >> r.termCCY >> r.marginedCCY >> bidChange >>
        askChange >> r.bid >> r.ask >> r.contractSize >> r.lotSize >> r.minimumLot >> r.minQty >> r.maxQty >>
        qtyDec >> dec >> pip >> r.bodBid >> r.path >> profitMode >> r.group;
    r.index = index;
    r.secType = secType;
    r.bidChange = bidChange;
    r.askChange = askChange;
    r.qtyDec = qtyDec;
    r.dec = dec;
    r.pip = pip;
    r.profitMode = profitMode;
    return r;
}
