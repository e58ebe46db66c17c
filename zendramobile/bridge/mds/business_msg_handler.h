#pragma once

#include "bridge/mds/account_page_indicators_interface.h"
#include "bridge/mds/business_client_port.h"
#include "zendra_mds/business/biz_msg_handler.h"

#include <QObject>

#include <functional>
#include <memory>

class AccessServerSignInLink;
class AppConfigs;
class AppUtils;
class BusinessManager;
class EventBus;
class ChartServerLink;
class PFXFileViewModel;
class PfxImportDialogInterface;
class PlaceOrdersMsgManagerInterface;
class QuoteHub;
class Session;
class SpUtils;
class TradeMessageManagerInterface;
class UserInfo;

// What the message handler asks of the layers above it, which start-up hands
// it: the certificate dialogs when the trading server asks for a signature
// after sign-in, the back-office sign-in when the server asks for one, and
// the account page's indicators the view-only setting is shown on, and where
// the local chart server the client's checks go to is kept (the session
// context's, outliving the handlers; read as each handler is made). Without
// the dialogs the session is ended; without the sign-in the back-office
// sign-in fails; without the page (or one answering nullptr) the setting is
// shown nowhere; without a chart server there is no check.
//
// The run's certificate memory (the session context's, outliving the
// handlers) names the current sign-in's account and host, decrypts the log-in
// token and makes the signer of a certificate imported after sign-in; a
// refused certificate is forgotten there. Without it no certificate is held:
// no token is decrypted, no signer made, and a refused certificate only
// leaves the client unsigned.
//
// The books' trade messages and the order-entry messages are kept where
// `tradeMessages` and `orderMessages` say (the session context's, set by the
// features' registrations after the handlers' maker is set, outliving the
// handlers), and read there at every message. Without trade messages the
// reload, the deposits and the held-back texts are skipped; without order
// messages the executions and refusals are only logged.
struct BusinessMsgLinks
{
    std::shared_ptr<PfxImportDialogInterface> certificateDialogs;
    std::shared_ptr<AccessServerSignInLink> signIn;
    AccountPageIndicatorsInterface::Lookup accountPage;
    const std::shared_ptr<ChartServerLink> *chartServer = nullptr;
    const std::shared_ptr<TradeMessageManagerInterface> *tradeMessages = nullptr;
    const std::shared_ptr<PlaceOrdersMsgManagerInterface> *orderMessages = nullptr;
    PFXFileViewModel *certificates = nullptr;
};

// The application's receiver of everything the trading-server client learns:
// each callback updates the signed-in state and its login record, keeps the quote subscription of
// the symbols the account holds, starts the follow-up queries of a login,
// hands certificate, back-office and execution work to the modules that own
// it, and publishes the event on the bus it is handed (see
// business_event_bus.h for the payloads). It keeps no state of its own; the business manager makes
// one for every client object, and it lives as long as that client.
//
// Nothing here throws into the client: what needs the client (pools,
// subscriptions, queries) is skipped while none is held, and the event is
// fired all the same.
class BusinessMsgHandler final : public QObject, public BizMsgHandler
{
    Q_OBJECT
public:
    // quotes: where the client's quotes are posted; it outlives the handler.
    // events: where everything else the client learns is fired; it outlives the handler.
    // port: the held client as the handler sees it (tests give a fake).
    // configs: the run's configuration (the server's kind); it outlives the handler.
    // session: the signed-in state the callbacks update; it outlives the handler.
    // preferences: where the stored certificates' key is kept; it outlives the handler.
    // links: the certificate dialogs, the back-office sign-in, the account
    // page, the chart server, where the trade and order messages are kept and
    // the run's certificate memory (any may be none).
    BusinessMsgHandler(QuoteHub &quotes, EventBus &events, std::shared_ptr<BusinessClientPort> port,
                       const AppConfigs &configs, Session &session, SpUtils &preferences,
                       BusinessMsgLinks links = {});
    ~BusinessMsgHandler() override;

    // Makes `manager` give every new client a handler of this kind posting
    // to `quotes` and firing on `events`, and the time zone of `app` follow the server of the client
    // it holds (start-up). The manager outlives `app`; the handlers read the
    // server's kind from `configs`, update `session` and store certificates
    // with `preferences`, which outlive them, and are handed `links` (each
    // takes the chart server kept where they say as it is made).
    static void install(BusinessManager &manager, QuoteHub &quotes, EventBus &events,
                        const AppConfigs &configs, Session &session, SpUtils &preferences, AppUtils &app,
                        BusinessMsgLinks links = {});
    // Makes the time zone of `app` follow the server of the client `manager`
    // holds; the manager outlives `app`.
    static void followServerTimeZone(BusinessManager &manager, AppUtils &app);
    // What makes a handler posting to `quotes`, firing on `events`, updating `session` and
    // storing certificates with `preferences`, for the clients of `manager`
    // (all outlive the handlers), each handed `links`.
    static std::function<std::shared_ptr<BizMsgHandler>()>
    factory(const BusinessManager &manager, QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
            Session &session, SpUtils &preferences, BusinessMsgLinks links = {});

    // The main window's first frame: marks the main page of `session` ready
    // and, when a symbol list waits in it and `port` holds a client, applies a copy
    // of it (dropping the quotes of `quotes` still pending for the previous
    // list), for the server kind of `configs`; `preferences` is the store
    // the session's handlers are made with, and the trade messages kept in
    // `tradeMessages` (the session context's; none: not reloaded) reload
    // their history as the handlers' do.
    static void onMainPageReady(QuoteHub &quotes, EventBus &events, std::shared_ptr<BusinessClientPort> port,
                                const AppConfigs &configs, Session &session, SpUtils &preferences,
                                const std::shared_ptr<TradeMessageManagerInterface> *tradeMessages = nullptr);

    // ---- login and connection ------------------------------------------------
    void onLoginInitSequence(LoginInitSequences step) override;
    QCoro::Task<std::optional<QString>> onDecryptToken(QString encryptedToken) override;
    void onPrintDbgMsg(const QString &text, bool isAbnormal, const LoginInfo *loginInfo) override;
    void onCheckWebServer(bool isOptional, const QString &reason) override;
    void onReLoginToREST(const QString &token) override;
    void onReconnectingWebsocket() override;
    void onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason) override;
    void onWebsocketLogin() override;
    void onWebsocketLogout() override;
    void onServerStatus(const std::optional<QString> &quote, const std::optional<QString> &trade) override;

    // ---- account and reference data --------------------------------------------
    void onServerInfo(const ServerInfo &info) override;
    void onAccountInfo(const AccountInfoPtr &info, bool isRequest) override;
    void onRequestOrder() override;
    void onSymbolInfo(const QList<SymbolPtr> &symbols) override;

    // ---- market data -------------------------------------------------------------
    void onMarketData(const MarketData &data) override;
    void onMarketData(const ChartData &chart) override;
    void onMarketData(const ReqConfirmInfo &confirmation) override;

    // ---- orders, tickets, positions ------------------------------------------------
    void onOpenOrder(const QList<Order> &orders, bool isRequest, bool ordChange, bool ticketModify) override;
    void onTicket(const QList<Ticket> &tickets, bool isRequest) override;
    // A reply (no flag, or true) lists every position of the account: its
    // symbols become the position category of the quote subscription. A
    // push (false) carries only the positions that changed: their symbols
    // join the category, which keeps the others the account still holds.
    void onNetPosition(const QList<NetPosition> &positions, std::optional<bool> isRequest) override;
    void onEvent(const QList<Event> &events, const QStringList &eventTypes) override;
    void onExecutionData(const ExecutionAllData &data) override;
    void onTradeHistory(const TradeHistoryRequest &request, const QList<ExecutionReport> &reports) override;
    void onMtTradeHistory(const MtTradeHistory &history, bool isRequest) override;
    void depositedWithdrawn(const QString &currency, const QString &txTime, const QString &account, int type,
                            double value) override;

    // ---- refusals and errors -------------------------------------------------------
    void onRejectData(const KorrinErrInfo &errInfo) override;
    void onExecutionOrdRejectData(const KorrinErrInfo &errInfo, const std::optional<KorrinOrdRejInfo> &reject,
                                  const std::optional<ReqConfirmInfo> &confirmation) override;
    void onCertRejectData(const KorrinErrInfo &errInfo, std::optional<bool> importCertFromKorrin) override;
    void onChangePassword(const std::optional<KorrinErrInfo> &errInfo) override;
    void onNews(const QVariantMap &message) override;
    void forceLogout(const KorrinErrInfo &errInfo) override;
    QCoro::Task<bool> onLoginToBO() override;

private:
    // The queries after a login once the symbols are applied, and after a
    // reconnection's account reply when they are known already.
    void requestOrderInfo();
    // The certificate of the current sign-in is no longer used.
    void dropCertificate();
    void importCertificateAfterSignIn(const KorrinErrInfo &errInfo);
    UserInfo &user() const;
    // The trade and order messages kept where the links say, or nullptr.
    TradeMessageManagerInterface *tradeMessages() const;
    PlaceOrdersMsgManagerInterface *orderMessages() const;

    QuoteHub &m_quotes;
    EventBus &m_events;
    std::shared_ptr<BusinessClientPort> m_port;
    const AppConfigs &m_configs;
    Session &m_session;
    // The symbols of the current account's positions, as the last reply and
    // the pushes since gave them.
    QStringList m_positionSymbols;
    SpUtils &m_preferences;
    BusinessMsgLinks m_links;
    // The chart server kept where the links say, as this handler was made.
    std::shared_ptr<ChartServerLink> m_chartServer;
};
