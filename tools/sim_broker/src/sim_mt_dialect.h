#pragma once

#include "sim_native_dialect.h"

// The gateway in front of MT4/MT5 servers: numeric logins and order
// numbers, "ConSymbolAry" symbols, one trade record per "ExecRp", request
// confirmations and rejects that repeat the refused request. Depth and
// account updates travel in the own server's form on both.
class SimMtDialect : public SimNativeDialect
{
public:
    explicit SimMtDialect(int mtVersion)
        : m_mtVersion(mtVersion)
    {}

    bool isMt() const override { return true; }
    QJsonValue login(const QString &login) const override { return login.toLongLong(); }
    int mtVersion() const { return m_mtVersion; }
    // Units of one MT volume step: the contract size over 100 (MT4) or 10,000 (MT5).
    double qtyPerVolume(const SimSymbol &symbol) const;

    QJsonObject symbolList(const QList<SimSymbol> &symbols, const SimQuoteFeed &feed) const override;
    QJsonObject quote(const SimQuote &quote) const override;
    QJsonObject accountInfo(const SimAccount &account, const SimAccountValues &values,
                            const QList<SimAccount> &linked) const override;
    QList<QJsonObject> eventMessages(const SimEvent &event, const SimAccount &account,
                                     const SimAccountValues &values,
                                     const QJsonObject &requestInfo = {}) const override;
    std::optional<SimOrderRequest> parseOrderRequest(const QJsonObject &message,
                                                     QString *error) const override;

    QJsonObject orderRecord(const SimOrder &order) const;
    QJsonObject positionRecord(const SimTicket &ticket) const;
    QJsonObject dealRecord(const SimDeal &deal) const;
    QJsonObject userInfo(const SimAccount &account, const SimAccountValues &values) const;
    QJsonObject confirm(const SimAccount &account, const SimAccountValues &values,
                        const QJsonObject &requestInfo, qint64 requestId) const;
    QJsonObject reject(SimError error, const QString &detail, const QJsonObject &requestInfo) const;

private:
    QJsonObject envelope(const QString &method, const QJsonObject &record, const SimAccount &account,
                         const SimAccountValues &values) const;
    qint64 secs(const QDateTime &time) const { return time.isValid() ? time.toSecsSinceEpoch() : 0; }

    int m_mtVersion;
};
