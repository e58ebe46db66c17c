/*
 * Replaces the trading-server client so that handler tests need no connection. Queries answer from
 * public fields a test fills in, while commands just append to calls and change none of those
 * answers. With clientHeld false the queries give null, an empty list or false, whatever the other
 * fields hold.
 */
#pragma once

#include "bridge/mds/business_client_port.h"
#include "zendra_mds/business/encryption.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// The held trading-server client as the bridge sees it: answers what the test
// puts in and records every command, in order, as one text each.
class FakeBusinessClientPort final : public BusinessClientPort
{
public:
    bool hasClient() const override { return clientHeld; }

    AccountInfoPtr accountInfo(const QString &login) const override
    {
        // An unknown login also gives null, so a caller cannot tell it from a missing client.
        return clientHeld ? accounts.value(login) : nullptr;
    }
    void feedAccountInfo(const AccountInfoPtr &info, bool isRequest) override
    {
        calls << QStringLiteral("feedAccountInfo:%1:%2")
                     .arg(info ? info->login : QStringLiteral("none"), isRequest ? "request" : "update");
    }
    QList<Order> accountOrders(const QString &login) const override
    {
        return clientHeld ? orders.value(login) : QList<Order>();
    }
    void mtValueUpdateByTickets() override { calls << QStringLiteral("mtValueUpdateByTickets"); }
    void setShowByLot(bool byLot) override
    {
        calls << QStringLiteral("setShowByLot:%1").arg(byLot ? "lots" : "units");
    }

    bool serverEnableLotTrading() const override { return clientHeld && enableLotTrading; }
    void setEssentialSymbols(const QStringList &names, EssentialSymbolType category) override
    {
        // Names stay in the order given, so tests check the order of symbols too; an empty list
        // reads symbols:order: with nothing after it.
        calls << QStringLiteral("symbols:%1:%2").arg(enumName(category), names.join(QLatin1Char(',')));
    }
    void queryTickets(const QString &login, const QString &closedUntil) override
    {
        calls << QStringLiteral("queryTickets:%1:%2").arg(login, closedUntil);
    }
    void queryOpenOrders(const QString &login) override
    {
        calls << QStringLiteral("queryOpenOrders:") + login;
    }
    void queryNetPosition(const QString &login) override
    {
        calls << QStringLiteral("queryNetPosition:") + login;
    }
    void reconnectWebsocket() override { calls << QStringLiteral("reconnectWebsocket"); }
    void setRequestSigner(std::shared_ptr<MsgEncryptor> signer) override
    {
        calls << (signer ? QStringLiteral("signer:") + signer->signerId() : QStringLiteral("signer:none"));
    }

    // Commands are recorded even when this is false, so an empty calls list shows that the handler
    // itself held them back.
    bool clientHeld = true;
    bool enableLotTrading = true;
    QHash<QString, AccountInfoPtr> accounts;
    QHash<QString, QList<Order>> orders;
    QStringList calls;
};
