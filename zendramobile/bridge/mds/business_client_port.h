#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/order.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BusinessManager;
class MsgEncryptor;

// What the message handler and the asset view model do with the trading-server
// client that the business manager holds now. Every operation reads the held
// client at the moment of the call; without one the queries answer nothing
// and the commands do nothing, so a callback that arrives after log-out still
// fires its events safely.
class BusinessClientPort
{
public:
    virtual ~BusinessClientPort() = default;

    // The port over the client `manager` holds (which outlives the port);
    // without a manager no client is ever held.
    static std::shared_ptr<BusinessClientPort> over(const BusinessManager *manager);

    virtual bool hasClient() const = 0;

    // ---- account-management facade ------------------------------------------
    // The facade's account information of one login; none without a client.
    virtual AccountInfoPtr accountInfo(const QString &login) const = 0;
    // Hands account information to the facade so its values are computed again.
    virtual void feedAccountInfo(const AccountInfoPtr &info, bool isRequest) = 0;
    // The order pool's open orders of one account.
    virtual QList<Order> accountOrders(const QString &login) const = 0;
    // MT: the position pool revalues its positions from the tickets it holds.
    virtual void mtValueUpdateByTickets() = 0;
    // Quantities of the pools in lots (true) or units.
    virtual void setShowByLot(bool byLot) = 0;

    // ---- dispatcher, transport, request side ----------------------------------
    // "EnableLotTrading" of the server configuration; false without a client.
    virtual bool serverEnableLotTrading() const = 0;
    // The names of one category of the level-1 quote subscription.
    virtual void setEssentialSymbols(const QStringList &names, EssentialSymbolType category) = 0;
    // Queries whose answers arrive later as pushed messages; failures are logged.
    virtual void queryTickets(const QString &login, const QString &closedUntil) = 0;
    virtual void queryOpenOrders(const QString &login) = 0;
    virtual void queryNetPosition(const QString &login) = 0;
    // Reopens the WebSocket (after a new back-office token).
    virtual void reconnectWebsocket() = 0;
    // The request signer of the requests that follow; none sends them unsigned.
    virtual void setRequestSigner(std::shared_ptr<MsgEncryptor> signer) = 0;
};
