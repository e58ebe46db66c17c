#pragma once

#include "business/books/time_select_type.h"
#include "business/history/date_range_type.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <optional>

class BusinessManager;

// What the messages page and the history table share: the start and end
// dates of the date inputs, which of them the calendar edits, and the symbol
// names offered by the symbol filter.
class MsgHistoryDataManager : public QObject
{
    Q_OBJECT
public:
    // The manager holds the trading-server client whose symbols the filter
    // offers; the session's, it outlives this one (may be null: no symbols).
    explicit MsgHistoryDataManager(BusinessManager *business, QObject *parent = nullptr);

    BusinessManager *business() const { return m_business; }
    // The names of the trading-server client's symbols, in dictionary order;
    // empty without a client.
    QStringList symbols() const;
    // The filtered names := the symbols whose name contains the text, in any case.
    void filterSymbolsByInput(const QString &text);
    void initFilterSymbols();
    const QStringList &filteredSymbolNames() const { return m_filteredSymbols; }
    virtual void clear();

    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;
    TimeSelectType calendarTarget = TimeSelectType::start;

Q_SIGNALS:
    void changed();

private:
    BusinessManager *m_business = nullptr;
    QStringList m_filteredSymbols;
};
