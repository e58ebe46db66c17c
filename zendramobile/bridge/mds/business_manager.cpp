/*
 * Builds, holds and tears down the trading-server client of a sign-in. setupBiz drops the previous
 * client, gathers options from session, configuration and preferences, and creates the new one;
 * accessors, symbol lookups and the shell's link then read the same m_client at each call and have
 * to cope with null. Teardown goes through dropClient, shared by setupBiz, clear and the
 * destructor, so that client, message handler and session are let go together. clientChanged is
 * emitted after the pointer has changed, so a listener that reads client() sees the new state.
 */
#include "bridge/mds/business_manager.h"

#include "app/global/app_configs.h"
#include "core/network/http_utils_mds.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/trading_client_link.h"
#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/encryption.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/statistics.h"

#include <qcoro/qcorotask.h>

namespace {

const QString kDevModeKey = QStringLiteral("GLOBAL_DEV_MODE");

// What the shell asks of the held client on connectivity and focus changes.
class BusinessManagerClientLink final : public TradingClientLink
{
public:
    explicit BusinessManagerClientLink(BusinessManager &manager)
        : m_manager(manager)
    {}

    bool hasClient() const override { return currentClient() != nullptr; }
    bool hasSymbols() const override
    {
        ZendraClientBiz *client = currentClient();
        return client && !client->symDict()->isEmpty();
    }
    bool websocketClosed() const override
    {
        // False without a client as well, so false does not prove that a socket is open; only a
        // recorded close code gives true.
        ZendraClientBiz *client = currentClient();
        return client && client->comm()->closeCode().has_value();
    }
    bool canExecuteCommands() const override { return m_manager.canExecuteCommands(); }
    void onAppForegroundChanged(bool foreground, int reconnectDelaySeconds) override
    {
        if (ZendraClientBiz *client = currentClient()) {
            // m_session is a QPointer and turns null when the Session is destroyed; that counts as
            // not logged in.
            const Session *session = m_manager.session();
            client->comm()->onAppForegroundChanged(foreground, session && session->isLogin(),
                                                   reconnectDelaySeconds);
        }
    }
    void onWebsocketDisconnected(const QString &reason) override
    {
        if (ZendraClientBiz *client = currentClient()) {
            client->comm()->onWebsocketDisconnected(reason);
        }
    }
    void reconnect() override
    {
        if (ZendraClientBiz *client = currentClient()) {
            // The task is not awaited and its result is ignored. With comm() as the context
            // object, the callback is skipped if comm() is destroyed first.
            QCoro::connect(client->comm()->reconnect(), client->comm(), [](const CommResult &) {});
        }
    }
    void sendHeartPacket(int reconnectCountdownLimit) override
    {
        if (ZendraClientBiz *client = currentClient()) {
            client->comm()->sendHeartPacket(reconnectCountdownLimit);
        }
    }

private:
    ZendraClientBiz *currentClient() const { return m_manager.client(); }

    BusinessManager &m_manager;
};

} // namespace

BusinessManager::BusinessManager() = default;

void BusinessManager::setConnectionStatus(const ConnectedStatusCode &status)
{
    // Keeps the address, not a copy, so canExecuteCommands reads the live value. If the status
    // object is destroyed the QPointer turns null and no command may run.
    m_connection = &status;
}

std::shared_ptr<TradingClientLink> BusinessManager::clientLink(BusinessManager &manager)
{
    return std::make_shared<BusinessManagerClientLink>(manager);
}

BusinessManager::~BusinessManager()
{
    dropClient();
}

void BusinessManager::setupBiz(const QString &account, std::shared_ptr<MsgEncryptor> signer,
                               const QString &address, HttpUtils &http, const AppConfigs &configs,
                               const SpUtils &preferences, Session &session)
{
    // An object that already exists is carried over to the next client; clear() is what releases
    // it.
    if (session.enableSaveLog() && !m_statistics) {
        m_statistics = std::make_shared<Statistics>();
    }
    // Must come before the assignments below: dropClient resets m_session and m_msgHandler, and
    // would wipe the new values if it ran after them.
    dropClient();
    m_session = &session;

    // The old client is already gone here, so the signal is still due although no new one follows.
    if (!m_msgHandlerFactory) {
        Log::e(QStringLiteral("BusinessManager.setupBiz: no message handler is installed"));
        Q_EMIT clientChanged();
        return;
    }
    ZendraClientBiz::Options options;
    // A new handler for each client, so state gathered for the previous one, such as its position
    // symbols, does not carry over.
    m_msgHandler = m_msgHandlerFactory();
    options.bizMsgHandler = m_msgHandler;
    options.clientAppType = ClientAppType::zendra7Win;
    options.devMode = preferences.getBool(kDevModeKey, false);
    options.enableL2 = configs.enableL2;
    options.encryptor = std::move(signer);
    options.httpPoster = std::make_shared<HttpUtilsMds>(http);
    options.execModeKnown = session.executionMode() != enumName(ExecutionMode::na);
    options.serverVersion = configs.serverVersion;
    options.ackDelayMs = configs.quoteThrottleMs;
    options.statistics = m_statistics;
    options.account = account;
    options.host = address;

    // Created without a parent, and the QPointer does not own it: dropClient has to end it.
    m_client = new ZendraClientBiz(std::move(options));
    m_client->basicBiz()->loggedOut = false;
    Q_EMIT clientChanged();
}

void BusinessManager::clear()
{
    m_statistics.reset();
    // A second clear() finds no client and emits nothing.
    if (m_client) {
        dropClient();
        Q_EMIT clientChanged();
    }
}

void BusinessManager::dropClient()
{
    if (ZendraClientBiz *client = m_client) {
        // Nulled before stop(), so code that runs during stop() and asks the manager finds no
        // client instead of the one going down.
        m_client = nullptr;
        client->stop();
        // A callback of this client may be running right now.
        client->deleteLater();
    }
    m_msgHandler.reset();
    m_session = nullptr;
}

Session *BusinessManager::session() const
{
    return m_session;
}

bool BusinessManager::canExecuteCommands() const
{
    // Two separate states must agree: a client that is logged in while the shown status is not
    // connected still gives false.
    return m_client && m_client->basicBiz()->loginStatus == ConnectionStatus::loginDone && m_connection &&
           m_connection->value() == ConnectedStatusCode::connected;
}

SymbolPtr BusinessManager::findSym(const std::optional<QString> &name,
                                   SymbolPtr (SymbolDict::*lookup)(const QString &) const) const
{
    // No name means no search at all. A name the dictionary lacks, or any name while no client is
    // held, goes on to the symbol map if one is installed.
    if (!name) {
        return nullptr;
    }
    if (m_client) {
        if (SymbolPtr symbol = (m_client->symDict()->*lookup)(*name)) {
            return symbol;
        }
    }
    return m_symbolMapLookup ? m_symbolMapLookup(*name) : nullptr;
}

SymbolPtr BusinessManager::findSymByName(const std::optional<QString> &name) const
{
    return findSym(name, &SymbolDict::findSymByName);
}

SymbolPtr BusinessManager::findSymByFullName(const std::optional<QString> &fullName) const
{
    return findSym(fullName, &SymbolDict::findSymByFullName);
}

KorrinClientAPI *BusinessManager::api() const
{
    return m_client ? m_client->api() : nullptr;
}

ZendraAMS *BusinessManager::ams() const
{
    // Also nullptr when the client's facade is not a ZendraAMS.
    return m_client ? dynamic_cast<ZendraAMS *>(m_client->ams()) : nullptr;
}

SymbolDict *BusinessManager::symDict() const
{
    return m_client ? m_client->symDict() : nullptr;
}

EssentialSymbolSubscribe *BusinessManager::symbolSubscribe() const
{
    return m_client ? m_client->symbolSubscribe() : nullptr;
}
