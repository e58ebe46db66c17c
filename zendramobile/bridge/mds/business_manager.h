#pragma once

#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/symbol.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class BizMsgHandler;
class ConnectedStatusCode;
class EssentialSymbolSubscribe;
class KorrinClientAPI;
class MsgEncryptor;
class Statistics;
class SymbolDict;
class TradingClientLink;
class ZendraAMS;
class HttpUtils;
class Session;
class SpUtils;

// The owner of the trading-server client: one fresh client per sign-in
// (setupBiz), dropped at log-out and before every new sign-in (clear).
// Start-up makes the one the terminal uses and hands it to the features;
// tests make their own. Everything else reaches the client's request side, the
// account-management facade, the symbol dictionary and the quote
// subscriptions through it, each time it needs them: a held pointer would
// outlive the client of its sign-in.
//
// The receiver of the client's callbacks comes from a factory that the bridge
// installs at start-up (tests install a recording one); the market watch
// installs the lookup of its symbol map.
class BusinessManager : public QObject
{
    Q_OBJECT
public:
    using MsgHandlerFactory = std::function<std::shared_ptr<BizMsgHandler>()>;
    // The market watch's symbol map: the server record of a symbol name, or nullptr.
    using SymbolMapLookup = std::function<SymbolPtr(const QString &name)>;

    BusinessManager();
    // The shell's link to the client `manager` holds, read at every call
    // (start-up makes it; the manager outlives the link).
    static std::shared_ptr<TradingClientLink> clientLink(BusinessManager &manager);
    ~BusinessManager() override;

    void setMsgHandlerFactory(MsgHandlerFactory factory) { m_msgHandlerFactory = std::move(factory); }
    void setSymbolMapLookup(SymbolMapLookup lookup) { m_symbolMapLookup = std::move(lookup); }
    // The state of the trading connection the views show (start-up hands the
    // session's; a test its own). Without one, no command may run.
    void setConnectionStatus(const ConnectedStatusCode &status);

    // Builds the client of a sign-in (stopping the one held); opens no
    // connection: the sign-in calls the client's login next. `address` is the
    // trading-server host and path without scheme; `signer` is none without a
    // client certificate. The client's REST posts go through http, which
    // outlives the client; its level-2, server-version and quote-throttle
    // options are those of `configs` now, its developer mode that stored in
    // `preferences`; whether its execution mode is known and whether it keeps
    // statistics (the "save logs" switch) come from `session`.
    void setupBiz(const QString &account, std::shared_ptr<MsgEncryptor> signer, const QString &address,
                  HttpUtils &http, const AppConfigs &configs, const SpUtils &preferences, Session &session);
    // Stops and drops the client.
    void clear();

    // A client is held, it is logged in and the connection status handed in
    // shows it connected.
    bool canExecuteCommands() const;
    // The client's dictionary first, then the market watch's symbol map.
    SymbolPtr findSymByName(const std::optional<QString> &name) const;
    SymbolPtr findSymByFullName(const std::optional<QString> &fullName) const;

    // nullptr while no client is held.
    ZendraClientBiz *client() const { return m_client; }
    KorrinClientAPI *api() const;
    ZendraAMS *ams() const;
    SymbolDict *symDict() const;
    EssentialSymbolSubscribe *symbolSubscribe() const;
    // The receiver of the held client's callbacks.
    std::shared_ptr<BizMsgHandler> msgHandler() const { return m_msgHandler; }
    std::shared_ptr<Statistics> statistics() const { return m_statistics; }
    // The signed-in state handed to the held client's setupBiz; none while no
    // client is held (or once that state is gone).
    Session *session() const;

Q_SIGNALS:
    // A client was set up or dropped.
    void clientChanged();

private:
    void dropClient();
    // The client's dictionary by `lookup`, then the market watch's symbol map.
    SymbolPtr findSym(const std::optional<QString> &name,
                      SymbolPtr (SymbolDict::*lookup)(const QString &) const) const;

    QPointer<ZendraClientBiz> m_client;
    std::shared_ptr<BizMsgHandler> m_msgHandler;
    std::shared_ptr<Statistics> m_statistics;
    MsgHandlerFactory m_msgHandlerFactory;
    SymbolMapLookup m_symbolMapLookup;
    QPointer<const ConnectedStatusCode> m_connection;
    QPointer<Session> m_session;
};
