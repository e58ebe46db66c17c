#pragma once

#include "zendra_ams/amsInf/account_pool.h"
#include "zendra_ams/amsInf/order_pool.h"
#include "zendra_ams/amsInf/position_pool.h"
#include "zendra_ams/order_command_args.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/ams_feed.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/order_request_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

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
//
// Its order and closing commands turn the books' and the order entry's
// requests into trading-server requests: a new order goes to the client as
// the draft it was made as. They change no pool: what the server does
// arrives later as pushes. Each answers the request's result, or none where
// it found nothing to send (the working order it refers to has gone, or the
// order has no type). They work on copies of pool records, so nothing a push
// changes meanwhile alters a request in flight.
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

    // ---- order commands -------------------------------------------------------
    // A new order of the draft's type for the draft's account, sent as it
    // stands (the own server's execution destination filled in); none for a
    // draft without a type.
    QCoro::Task<std::optional<OrderRequestResult>> placeOrder(OrderDraft draft);
    // Reads the order's acct, clOrdId, ordUser and symbol; "Order does not
    // exist" when the pool no longer holds it.
    QCoro::Task<std::optional<OrderRequestResult>> cancelOrder(Order order);
    // A working order's identity (acct, clOrdId) with the new type, prices,
    // quantity, slippage, stop-loss, take-profit, execInst and tif.
    QCoro::Task<std::optional<OrderRequestResult>> modifyOrder(Order order);
    QCoro::Task<OrderRequestResult> mergeTickets(QString account, SymbolPtr symbol, QStringList tktIds);
    // The dictionary's symbol, or a placeholder of that name (class FOR).
    SymbolPtr findSymbolByName(const QString &name) const;

    // ---- closing ------------------------------------------------------------------
    // isProfitable: true closes only a holding in profit, false only one at a
    // loss, none either. A quantity above the position's is refused. A
    // position held in tickets is closed ticket by ticket in full; a quantity
    // below the position's is refused there.
    QCoro::Task<std::optional<OrderRequestResult>>
    closePosition(QString account, SymbolPtr symbol, CloseOptions options = {},
                  std::optional<bool> isProfitable = std::nullopt);
    // Starts a close of every position of the account; the single answers
    // reach nobody, their effects show through the server's pushes.
    QCoro::Task<OrderRequestResult> closeAllPosition(QString account, std::optional<bool> isProfitable);
    // A working stop-loss/take-profit order of the ticket is turned into the close.
    // On the MT gateway a close with a slippage is refused with the text of
    // the language-table key kMtSlippageCloseRefused.
    static inline const QString kMtSlippageCloseRefused = QStringLiteral("mt_slippage_close_refused");
    QCoro::Task<std::optional<OrderRequestResult>> closeTicket(QString account, QString tktId,
                                                               CloseOptions options = {});
    // Sets the ticket's stop-loss and take-profit (0: none; both 0 drops them).
    QCoro::Task<std::optional<OrderRequestResult>> modifyTicket(QString account, QString tktId,
                                                                StopLoss stopLoss, TakeProfit takeProfit);

    // The login of the client's current account (empty before the first
    // account information).
    QString currentAccount() const;

    int mtVer() const { return m_mtVer; }
    KorrinClientAPI *api() const { return m_api; }
    SymbolDict *symDict() const { return m_symDict; }
    MarketDataService *mds() const { return m_mds; }
    AccountPool &accountPool() { return m_accountPool; }
    const AccountPool &accountPool() const { return m_accountPool; }
    OrderPool &orderPool() { return m_orderPool; }
    const OrderPool &orderPool() const { return m_orderPool; }
    PositionPool &positionPool() { return m_positionPool; }
    const PositionPool &positionPool() const { return m_positionPool; }

private:
    void zeroCurrentAccountValues();
    // The cancel and the cancel-replace of a working order the pool holds.
    QCoro::Task<std::optional<OrderRequestResult>> sendCancel(Order order);
    QCoro::Task<std::optional<OrderRequestResult>> sendReplace(Order order);

    int m_mtVer;
    MarketDataService *m_mds = nullptr;
    KorrinClientAPI *m_api = nullptr;
    SymbolDict *m_symDict = nullptr;
    AccountPool m_accountPool;
    OrderPool m_orderPool;
    PositionPool m_positionPool;
};
