#pragma once

#include "sim_dialect.h"

// The maker's own trading server: texts for codes and order numbers,
// "CfgSymAry" symbols, execution bundles with order, tickets or net
// positions and account values.
class SimNativeDialect : public SimDialect
{
public:
    bool isMt() const override { return false; }
    QJsonValue login(const QString &login) const override { return login; }

    QJsonObject symbolList(const QList<SimSymbol> &symbols, const SimQuoteFeed &feed) const override;
    QJsonObject quote(const SimQuote &quote) const override;
    QJsonObject depth(const SimSymbol &symbol, const SimQuote &quote) const override;
    QJsonObject accountInfo(const SimAccount &account, const SimAccountValues &values,
                            const QList<SimAccount> &linked) const override;
    QList<QJsonObject> eventMessages(const SimEvent &event, const SimAccount &account,
                                     const SimAccountValues &values,
                                     const QJsonObject &requestInfo = {}) const override;
    std::optional<SimOrderRequest> parseOrderRequest(const QJsonObject &message,
                                                     QString *error) const override;

    QJsonObject order(const SimOrder &order, const QString &method) const;
    QJsonObject ticket(const SimTicket &ticket) const;
    QList<QJsonObject> netPositions(const SimNetPosition &position) const;
    // One "ExecRp" envelope (also an item of the trade-history reply).
    QJsonObject execution(const SimEvent &event, const SimAccountValues *values) const;

private:
    QString symbolSecType(const QString &sym) const;
};
