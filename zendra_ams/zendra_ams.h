#pragma once

#include "zendra_ams/amsInf/account_pool.h"
#include "zendra_ams/amsInf/order_pool.h"
#include "zendra_ams/amsInf/position_pool.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/ams_feed.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class KorrinClientAPI;
class MarketDataService;
class SymbolDict;

// The account-management facade of one login: it owns the order, account and
// position pools and keeps them equal to what the trading server reports.
// The dispatcher hands it every parsed account, order list, ticket list,
// net-position list, execution report and quote before the application's
// callbacks hear of them, so the callbacks always read current pools.
class ZendraAMS : public AmsFeed
{
public:
    explicit ZendraAMS(int mtVer);
    ~ZendraAMS() override;

    // ---- wiring ---------------------------------------------------------------
    void attach(SymbolDict *symDict, KorrinClientAPI *api, MarketDataService *mds) override;
    void setMDS(MarketDataService *mds);
    // Net sizes per security class in lots instead of units.
    void setShowByLot(bool showByLot);
    // Empties the pools; the accounts too when resetAccount (switching to a
    // linked account keeps them).
    void reset(bool resetAccount = true) override;

    // ---- feed -------------------------------------------------------------------
    void onAccountInfo(const AccountInfoPtr &info, bool isRequest) override;
    std::pair<bool, bool> onOpenOrder(const QList<Order> &orders, bool isRequest) override;
    void onTicket(const QList<Ticket> &tickets, bool isRequest) override;
    void onNetPosition(const QList<NetPosition> &positions, bool isRequest) override;
    void onNetTicket(const QList<NetTicket> &netTickets) override;
    bool onExecutionReport(const ExecutionReport &report) override;
    void onMarketData(const MarketData &data) override;

    // ---- reads ------------------------------------------------------------------
    AccountInfoPtr getAccountInfo(const QString &login) const override;
    QList<Ticket> getTicketInfo() const override;
    bool onTicketRestore(const QString &clOrdId) override;
    std::optional<QList<Ticket>> getAllTickets(const std::optional<QString> &login) const override;

    // The value of a prospective order in the account currency; a price of 0
    // means the current ask (buy) or bid (sell).
    double getNotionalValueForOrder(const QString &acct, const SymbolPtr &symbol, OrderSide side, double qty,
                                    double price) const;
    // The P/L in the account currency if the order closed at its stop-loss
    // (or, without one, its take-profit); an entry price of 0 means the
    // current ask (buy) or bid (sell).
    double getProfitForOrder(const QString &acct, const SymbolPtr &symbol, OrderSide side,
                             std::optional<double> stopLoss, std::optional<double> takeProfit, double qty,
                             double entryPrice) const;

    // The login of the client's current account (empty before the first
    // account information).
    QString currentAccount() const;

    int mtVer() const { return m_mtVer; }
    KorrinClientAPI *api() const { return _api; }
    SymbolDict *symDict() const { return m_symDict; }
    MarketDataService *mds() const { return m_mds; }
    AccountPool &accountPool() { return _accountPool; }
    const AccountPool &accountPool() const { return _accountPool; }
    OrderPool &orderPool() { return m_orderPool; }
    const OrderPool &orderPool() const { return m_orderPool; }
    PositionPool &positionPool() { return m_positionPool; }
    const PositionPool &positionPool() const { return m_positionPool; }

private:
    void zeroCurrentAccountValues();

    int m_mtVer;
    MarketDataService *m_mds = nullptr;
    KorrinClientAPI *_api = nullptr;
    SymbolDict *m_symDict = nullptr;
    AccountPool _accountPool;
    OrderPool m_orderPool;
    PositionPool m_positionPool;
};
