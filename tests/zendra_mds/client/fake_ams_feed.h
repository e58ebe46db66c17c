/*
 * Stands in for the account facade in client tests. The overrides that take in data append their
 * own name to one list, and account updates are also kept by login, while the lookups and the
 * ticket restore leave no trace. A test reads the list beside the callback recorder's and looks up
 * a stored account to see that both sides were given the same object.
 */
#pragma once

#include "zendra_mds/business/ams_feed.h"

#include <QHash>
#include <QStringList>

// A facade that only keeps the accounts it is given and records its calls,
// so the order in which the dispatcher tells the facade and the callbacks shows.
class FakeAmsFeed : public AmsFeed
{
public:
    QStringList calls;
    QHash<QString, AccountInfoPtr> accounts;

    void attach(SymbolDict *, KorrinClientAPI *, MarketDataService *) override
    {
        calls << QStringLiteral("attach");
    }
    void reset(bool) override { calls << QStringLiteral("reset"); }
    void onAccountInfo(const AccountInfoPtr &info, bool) override
    {
        calls << QStringLiteral("onAccountInfo");
        // Stores the pointer itself, so a test can compare object identity; a second update for
        // the same login replaces the first.
        accounts.insert(info->login, info);
    }
    std::pair<bool, bool> onOpenOrder(const QList<Order> &, bool) override
    {
        calls << QStringLiteral("onOpenOrder");
        return {true, false};
    }
    void onTicket(const QList<Ticket> &, bool) override { calls << QStringLiteral("onTicket"); }
    void onNetPosition(const QList<NetPosition> &, bool) override
    {
        calls << QStringLiteral("onNetPosition");
    }
    void onNetTicket(const QList<NetTicket> &) override { calls << QStringLiteral("onNetTicket"); }
    bool onExecutionReport(const ExecutionReport &) override
    {
        calls << QStringLiteral("onExecutionReport");
        return false;
    }
    void onMarketData(const MarketData &) override { calls << QStringLiteral("onMarketData"); }
    AccountInfoPtr getAccountInfo(const QString &login) const override { return accounts.value(login); }
    QList<Ticket> getTicketInfo() const override { return {}; }
    bool onTicketRestore(const QString &) override { return false; }
    std::optional<QList<Ticket>> getAllTickets(const std::optional<QString> &) const override
    {
        // A present but empty list, which a caller can tell from std::nullopt.
        return QList<Ticket>();
    }
};
