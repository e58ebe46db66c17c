#pragma once

#include "sim_quote_feed.h"
#include "sim_scenario.h"
#include "sim_trading_types.h"

#include <QHash>
#include <QMap>

// Account values as the server reports them.
struct SimAccountValues
{
    QString login;
    double balance = 0;
    double closedPL = 0;
    double commission = 0;
    double requiredMargin = 0;
    double unrealizedPL = 0;
    int numTickets = 0;
    double equity() const { return balance + unrealizedPL; }
};

// Executes orders for real against the quote feed: fills, working orders,
// tickets or netted positions, balances, margin and the history of every
// account. Knows nothing of the wire; the dialects write what it reports.
class SimTradingEngine
{
public:
    struct Result
    {
        SimError error = SimError::None;
        QString errorText;
        QList<SimEvent> events;
        QString clOrdId;
    };

    SimTradingEngine(SimScenario &scenario, SimQuoteFeed &feed);

    // Submits an order request of an account (already checked to be the
    // caller's own or a linked one). Validation failures answer an error and
    // no event; refusals found while executing answer rejected reports.
    Result submit(const SimOrderRequest &request);
    // Fills the working orders and the MT stops that the new quote of `sym` reaches.
    QList<SimEvent> onQuote(const QString &sym);
    // Deposits (positive), withdrawals (negative) and dividends.
    SimEvent moneyMovement(const QString &login, const QString &kind, double amount, const QString &sym = {});

    SimAccountValues values(const QString &login) const;
    QList<SimOrder> openOrders(const QString &login) const;
    QList<SimTicket> openTickets(const QString &login) const;
    QList<SimTicket> closedTickets(const QString &login) const;
    // The net positions of an account; a native account in ticket mode nets
    // its tickets per symbol, as the server reports it beside the tickets.
    QList<SimNetPosition> positions(const QString &login) const;
    QList<SimEvent> history(const QString &login) const;
    QList<SimDeal> deals(const QString &login) const;
    std::optional<SimOrder> order(const QString &login, const QString &clOrdId) const;
    std::optional<SimTicket> ticket(const QString &login, const QString &tktId) const;

    // Amount in the symbol's term currency divided by this gives the account currency.
    double conversionDivisor(const QString &termCcy, const QString &accountCcy) const;

private:
    struct AccountState
    {
        double balance = 0;
        double closedPL = 0;
        double commission = 0;
        QMap<qint64, SimOrder> orders;   // working orders by id
        QMap<qint64, SimTicket> tickets; // open tickets by id
        QList<SimTicket> closed;
        QMap<QString, SimNetPosition> positions;
        QList<SimEvent> history;
        QList<SimDeal> deals;
    };

    AccountState &state(const QString &login);
    const AccountState *findState(const QString &login) const;
    Result submitNew(const SimOrderRequest &request, const SimAccount &account);
    Result cancel(const SimOrderRequest &request);
    Result replace(const SimOrderRequest &request);
    Result merge(const SimOrderRequest &request, const SimAccount &account);
    Result modifyTicket(const SimOrderRequest &request);
    // "1": a refused cancel, "2": a refused cancel-replace.
    SimEvent cancelReject(const SimOrderRequest &request, const QString &respTo) const;

    bool marketable(const SimOrder &order, const SimQuote &quote) const;
    double fillPrice(const SimOrder &order, const SimQuote &quote) const;
    double marginFor(const SimAccount &account, const QString &sym, double qty, double price) const;
    // Fills the leaves of a working order at `price`; appends the events.
    void fill(const SimAccount &account, SimOrder order, double price, QList<SimEvent> &events,
              const QString &comment = QStringLiteral("Filled"));
    void closeTicketPart(const SimAccount &account, AccountState &st, SimTicket &ticket, double qty,
                         double price, SimEvent &event);
    // The tickets of one symbol netted: open quantities by side, closed parts
    // by the side that closed them.
    static SimNetPosition netOfTickets(const QString &login, const AccountState &st, const QString &sym);
    void cancelClosingOrders(const QString &login, const QString &tktId, QList<SimEvent> &events);
    SimEvent reportEvent(const QString &login, const SimExecReport &report, const SimOrder &order,
                         const QString &method);
    void remember(const SimEvent &event);
    qint64 nextId() { return ++m_lastId; }
    SimOrder orderFrom(const SimOrderRequest &request) const;

    SimScenario &m_scenario;
    SimQuoteFeed &m_feed;
    QHash<QString, AccountState> m_states;
    qint64 m_lastId = 700000;
    qint64 m_lastDeal = 900000;
};
