#pragma once

#include <QtGlobal>

// A row of the market watch: a tab header (TradeListModelAbstract) or a
// symbol (SymbolModel), so one row list can hold both. Every row carries a
// serial number that is unique for the run; views and tables identify rows by
// it, never by the object's address.
class TradeSymbolInterface
{
public:
    virtual ~TradeSymbolInterface() = default;

    virtual bool isTab() const = 0;
    quint64 serial() const { return m_serial; }

protected:
    TradeSymbolInterface();
    TradeSymbolInterface(const TradeSymbolInterface &) = delete;
    TradeSymbolInterface &operator=(const TradeSymbolInterface &) = delete;

private:
    quint64 m_serial;
};
