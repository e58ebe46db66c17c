/*
 * Forwards each call to whatever client the manager holds at that moment. The private helpers walk
 * from the manager to the client and on to its facade or request API, giving null at the first
 * missing link, and the public methods turn that null into an empty answer or do nothing. Ticket,
 * order and position queries are started without waiting for them, and only their refusals
 * surface, in the log.
 */
#include "bridge/mds/business_client_port.h"

#include "bridge/mds/business_manager.h"
#include "core/utils/log_utils.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/encryption.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <qcoro/qcorotask.h>

namespace {

// The answer arrives later as a pushed message; only a refusal is worth a line.
void logRefusal(QCoro::Task<BizApiRet3> query, QObject *context, const QString &what)
{
    // Ties the callback to the context object: if that is destroyed before the query completes,
    // the callback does not run. The text is captured by copy because the completion can come
    // after this function has returned.
    QCoro::connect(std::move(query), context, [what](const BizApiRet3 &result) {
        if (!result.success) {
            Log::e(what + QStringLiteral(" failed: ") + result.message);
        }
    });
}

class BusinessManagerClientPort final : public BusinessClientPort
{
public:
    explicit BusinessManagerClientPort(const BusinessManager *manager)
        : m_manager(manager)
    {}

    bool hasClient() const override { return heldClient() != nullptr; }

    AccountInfoPtr accountInfo(const QString &login) const override
    {
        ZendraClientBiz *client = heldClient();
        // Goes through the client's own facade pointer, without the cast of heldAms(), so it works
        // for a facade of another type too.
        return client && client->ams() ? client->ams()->getAccountInfo(login) : nullptr;
    }
    void feedAccountInfo(const AccountInfoPtr &info, bool isRequest) override
    {
        ZendraClientBiz *client = heldClient();
        // Null account information is dropped here and never reaches the facade.
        if (client && client->ams() && info) {
            client->ams()->onAccountInfo(info, isRequest);
        }
    }
    QList<Order> accountOrders(const QString &login) const override
    {
        ZendraAMS *ams = heldAms();
        return ams ? ams->orderPool().getAccountOrders(login) : QList<Order>();
    }
    void mtValueUpdateByTickets() override
    {
        if (ZendraAMS *ams = heldAms()) {
            ams->positionPool().mtValueUpdateByTickets();
        }
    }
    void setShowByLot(bool byLot) override
    {
        if (ZendraAMS *ams = heldAms()) {
            ams->setShowByLot(byLot);
        }
    }

    bool serverEnableLotTrading() const override
    {
        ZendraClientBiz *client = heldClient();
        return client && client->basicBiz() && client->basicBiz()->serverInfo.enableLotTrading;
    }
    void setEssentialSymbols(const QStringList &names, EssentialSymbolType category) override
    {
        ZendraClientBiz *client = heldClient();
        if (client && client->symbolSubscribe()) {
            client->symbolSubscribe()->setSymNames(names, category);
        }
    }
    void queryTickets(const QString &login, const QString &closedUntil) override
    {
        if (KorrinClientAPI *api = heldApi()) {
            logRefusal(api->queryTickets(login, closedUntil), api, QStringLiteral("queryTickets"));
        }
    }
    void queryOpenOrders(const QString &login) override
    {
        if (KorrinClientAPI *api = heldApi()) {
            logRefusal(api->queryOpenOrders(login), api, QStringLiteral("queryOpenOrders"));
        }
    }
    void queryNetPosition(const QString &login) override
    {
        if (KorrinClientAPI *api = heldApi()) {
            logRefusal(api->queryNetPosition(login), api, QStringLiteral("queryNetPosition"));
        }
    }
    void reconnectWebsocket() override
    {
        ZendraClientBiz *client = heldClient();
        if (client && client->comm()) {
            // The result is deliberately ignored; the connection to the transport object only lets
            // the coroutine run without anyone awaiting it.
            QCoro::connect(client->comm()->reconnect(), client->comm(), [](const CommResult &) {});
        }
    }
    void setRequestSigner(std::shared_ptr<MsgEncryptor> signer) override
    {
        if (KorrinClientAPI *api = heldApi()) {
            // With no request API held the signer is released, not remembered, so it has to be set
            // again once a client exists.
            api->setEncryptor(std::move(signer));
        }
    }

private:
    // Read afresh on each call, so a client that was replaced or removed is noticed at once.
    ZendraClientBiz *heldClient() const { return m_manager ? m_manager->client() : nullptr; }
    ZendraAMS *heldAms() const
    {
        ZendraClientBiz *client = heldClient();
        // The order and position pools are reached through the concrete class. A null facade or
        // one of another type gives null, and the pool operations then behave as they do without a
        // client.
        return client ? dynamic_cast<ZendraAMS *>(client->ams()) : nullptr;
    }
    KorrinClientAPI *heldApi() const
    {
        ZendraClientBiz *client = heldClient();
        return client ? client->api() : nullptr;
    }

    const BusinessManager *m_manager;
};

} // namespace

std::shared_ptr<BusinessClientPort> BusinessClientPort::over(const BusinessManager *manager)
{
    return std::make_shared<BusinessManagerClientPort>(manager);
}
