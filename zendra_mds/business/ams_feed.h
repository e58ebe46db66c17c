#pragma once

#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/net_ticket.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class KorrinClientAPI;
class MarketDataService;
class SymbolDict;

// The account-management facade as the dispatcher sees it: the pools take
// every parsed account, order, ticket, position, execution and quote before
// the application's callbacks hear of them. The facade of the account
// management layer implements it; the client object builds one per login.
class AmsFeed
{
public:
    virtual ~AmsFeed() = default;

    // Wiring done once by the client object after construction.
    virtual void attach(SymbolDict *symDict, KorrinClientAPI *api, MarketDataService *mds) = 0;
    // Empties the pools; the account pool too when resetAccount.
    virtual void reset(bool resetAccount) = 0;

    virtual void onAccountInfo(const AccountInfoPtr &info, bool isRequest) = 0;
    // Answers (orders changed, ticket modified).
    virtual std::pair<bool, bool> onOpenOrder(const QList<Order> &orders, bool isRequest) = 0;
    virtual void onTicket(const QList<Ticket> &tickets, bool isRequest) = 0;
    virtual void onNetPosition(const QList<NetPosition> &positions, bool isRequest) = 0;
    virtual void onNetTicket(const QList<NetTicket> &netTickets) = 0;
    // Answers whether the order pool changed.
    virtual bool onExecutionReport(const ExecutionReport &report) = 0;
    virtual void onMarketData(const MarketData &data) = 0;

    virtual AccountInfoPtr getAccountInfo(const QString &login) const = 0;
    // Every ticket of every account.
    virtual QList<Ticket> getTicketInfo() const = 0;

    // Position pool: puts back the stop-loss and take-profit that a refused
    // request had changed; answers whether a ticket got its values back.
    virtual bool onTicketRestore(const QString &clOrdId) = 0;
    // The tickets of one account (none for an account the pool does not
    // hold), or of all accounts for none.
    virtual std::optional<QList<Ticket>> getAllTickets(const std::optional<QString> &login) const = 0;
};
