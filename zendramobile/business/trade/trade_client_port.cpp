/*
 * Answers questions about the trading client and passes commands on to it. The client is fetched
 * from the manager on each call and not kept, so a port made before a client exists works once
 * there is one, and falls back to defaults when it is gone. Account values are found through the
 * account the session names at that moment. Symbol names go to the manager's subscription object
 * instead of the client.
 */
#include "business/trade/trade_client_port.h"

#include "bridge/mds/business_manager.h"
#include "core/storage/session.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/market_data_service.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"

namespace {

class HeldTradeClientPort final : public TradeClientPort
{
public:
    HeldTradeClientPort(const BusinessManager &manager, const Session &session)
        : m_manager(manager)
        , m_session(session)
    {}

    bool hasClient() const override { return client() != nullptr; }
    bool canExecuteCommands() const override { return m_manager.canExecuteCommands(); }
    bool isSymbolListEmpty() const override
    {
        // No client, no basic data and a list still needed all count as empty, so a caller does
        // not take an unloaded list for a complete one.
        ZendraClientBiz *c = client();
        return !c || !c->basicBiz() || c->basicBiz()->needSymbolList;
    }
    bool atForeground() const override
    {
        // Without a client or its connection object the answer is foreground.
        ZendraClientBiz *c = client();
        return !c || !c->comm() || c->comm()->atForeground;
    }
    QList<SymbolPtr> allSymbols() const override
    {
        ZendraClientBiz *c = client();
        return c ? c->symDict()->allSymbols() : QList<SymbolPtr>();
    }
    AccountInfoPtr accountInfo() const
    {
        ZendraClientBiz *c = client();
        return c && c->basicBiz() ? c->basicBiz()->findAccountInfo(m_session.userInfo().account) : nullptr;
    }
    QString accountCurrency() const override
    {
        // USD stands in both when the account is not found and when its currency is empty, so the
        // result is never empty.
        const AccountInfoPtr info = accountInfo();
        return info && !info->setting.settlCurrency.isEmpty() ? info->setting.settlCurrency
                                                              : QStringLiteral("USD");
    }
    std::optional<QVariantMap> accountSymbolListJson() const override
    {
        const AccountInfoPtr info = accountInfo();
        return info ? info->profile.symbolListJson : std::nullopt;
    }
    void clearSubscriptionCntL2(const Symbol &symbol) override
    {
        if (ZendraClientBiz *c = client()) {
            c->mds()->clearSubscriptionCntL2(symbol);
        }
    }
    // The symbol is taken by value so that the coroutine holds its own pointer. Without a client
    // the caller gets a failed result with a message, not an exception.
    QCoro::Task<BizApiRet3> subscribeMarketData(SymbolPtr symbol, bool toUnsubscribe) override
    {
        ZendraClientBiz *c = client();
        if (!c || !c->api()) {
            co_return BizApiRet3{false, QStringLiteral("Requires to login first"), {}};
        }
        co_return co_await c->api()->subscribeMarketData(std::move(symbol), toUnsubscribe);
    }
    void initSymNamesMap(const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory) override
    {
        // Without a subscription object the names are dropped here, not queued for later.
        if (EssentialSymbolSubscribe *subscribe = m_manager.symbolSubscribe()) {
            subscribe->initSymNamesMap(namesByCategory);
        }
    }
    void addSymName(const QString &name, EssentialSymbolType category) override
    {
        if (EssentialSymbolSubscribe *subscribe = m_manager.symbolSubscribe()) {
            subscribe->addSymName(name, category);
        }
    }
    void removeSymName(const QString &name, EssentialSymbolType category) override
    {
        if (EssentialSymbolSubscribe *subscribe = m_manager.symbolSubscribe()) {
            subscribe->removeSymName(name, category);
        }
    }

private:
    ZendraClientBiz *client() const { return m_manager.client(); }

    const BusinessManager &m_manager;
    const Session &m_session;
};

} // namespace

// The port keeps references to both arguments and owns neither, so the manager and the session
// must outlive every copy of the returned pointer.
std::shared_ptr<TradeClientPort> TradeClientPort::over(const BusinessManager &manager, const Session &session)
{
    return std::make_shared<HeldTradeClientPort>(manager, session);
}
