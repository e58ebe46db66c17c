#pragma once

#include "sim_quote_feed.h"
#include "sim_scenario.h"
#include "sim_trading_engine.h"

#include <QJsonObject>

// What differs between the maker's own trading server and the MT gateway:
// how records, errors and pushes are written and how order requests read.
class SimDialect
{
public:
    virtual ~SimDialect() = default;

    virtual bool isMt() const = 0;
    QJsonObject errInfo(SimError error, const QString &detail = {}) const;
    // The login as this dialect writes it: a text, or a bare number on MT.
    virtual QJsonValue login(const QString &login) const = 0;

    virtual QJsonObject symbolList(const QList<SimSymbol> &symbols, const SimQuoteFeed &feed) const = 0;
    virtual QJsonObject quote(const SimQuote &quote) const = 0;
    virtual QJsonObject depth(const SimSymbol &symbol, const SimQuote &quote) const = 0;
    virtual QJsonObject accountInfo(const SimAccount &account, const SimAccountValues &values,
                                    const QList<SimAccount> &linked) const = 0;
    // Pushes for one engine event of `account`; `requestInfo` is the MT request that caused it.
    virtual QList<QJsonObject> eventMessages(const SimEvent &event, const SimAccount &account,
                                             const SimAccountValues &values,
                                             const QJsonObject &requestInfo = {}) const = 0;
    // Reads "OrdReq", "OrdCxlReq", "OrdCxlRepReq" and "TktsMergeReq"; none with a reason when malformed.
    virtual std::optional<SimOrderRequest> parseOrderRequest(const QJsonObject &message,
                                                             QString *error) const = 0;

    // Shared record writers.
    static QJsonObject acctValue(const SimAccountValues &values);
    static QString secTypeName(int secType);

    const SimScenario *scenario = nullptr;
    const SimQuoteFeed *feed = nullptr;
    const SimTradingEngine *engine = nullptr;
};
