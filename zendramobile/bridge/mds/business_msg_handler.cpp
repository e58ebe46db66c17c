/*
 * Receives the trading client's callbacks and turns them into changes of the signed-in state,
 * typed events on the bus and further requests to the client. The installed factory makes a
 * handler for each client, which talks back to it through a BusinessClientPort. Order matters for
 * the symbol list: until the main page is ready it is parked in Session, and onMainPageReady then
 * replays it through a short-lived handler. Quotes go to the QuoteHub, while orders, tickets and
 * positions also tell the port which symbols they need. Coroutines and dialog callbacks can
 * outlast the handler, so they work on copies and guarded pointers.
 */
#include "bridge/mds/business_msg_handler.h"

#include "app/global.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/access_server_sign_in_link.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/pfx_import_dialog_interface.h"
#include "bridge/mds/place_orders_msg_manager_interface.h"
#include "bridge/mds/quote_hub.h"
#include "bridge/mds/session_account_info_adapter.h"
#include "bridge/mds/trade_message_manager_interface.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/time_utils.h"
#include "ui_kit/helpers/chart_server_link.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/ui_utils.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/login_info.h"

#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

namespace {

bool inExecutionMode(Session &session, ExecutionMode mode)
{
    return session.executionMode() == enumName(mode);
}

// The distinct symbol names of records, in the order they first appear.
template<class Record>
QStringList symbolNames(const QList<Record> &records)
{
    // The list keeps the order and the set makes the duplicate test cheap: EURUSD, GBPUSD, EURUSD
    // gives EURUSD, GBPUSD.
    QStringList names;
    QSet<QString> seen;
    for (const Record &record : records) {
        if (!seen.contains(record.sym)) {
            seen.insert(record.sym);
            names << record.sym;
        }
    }
    return names;
}

// Does nothing without a lookup or when the lookup yields no page, so the flag in Session has to
// be set separately by the caller.
void setAccountPageViewOnly(const AccountPageIndicatorsInterface::Lookup &accountPage, bool viewOnly)
{
    if (!accountPage) {
        return;
    }
    if (const auto indicators = accountPage()) {
        indicators->setViewOnlyIndicator(viewOnly);
    }
}

// "Connected" and "Disconnected" set a flag; any other text leaves it alone.
std::optional<bool> serverStatusFlag(const std::optional<QString> &text)
{
    // An absent text equals neither name and gives no flag. The comparison is case-sensitive, so
    // "connected" gives none either.
    if (text == QStringLiteral("Connected")) {
        return true;
    }
    if (text == QStringLiteral("Disconnected")) {
        return false;
    }
    return std::nullopt;
}

QString codeText(int code)
{
    return NumberFormat::integer(code);
}

} // namespace

// m_chartServer is read from m_links, because `links` has been moved from by then; m_links must
// therefore be declared before it in the class. The chart server is resolved once here, unlike the
// message managers, which are looked up at each use. The objects taken by reference are not owned
// and must outlive the handler.
BusinessMsgHandler::BusinessMsgHandler(QuoteHub &quotes, EventBus &events,
                                       std::shared_ptr<BusinessClientPort> port, const AppConfigs &configs,
                                       Session &session, SpUtils &preferences, BusinessMsgLinks links)
    : m_quotes(quotes)
    , m_events(events)
    , m_port(std::move(port))
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_links(std::move(links))
    , m_chartServer(m_links.chartServer ? *m_links.chartServer : nullptr)
{}

BusinessMsgHandler::~BusinessMsgHandler() = default;

UserInfo &BusinessMsgHandler::user() const
{
    return m_session.userInfo();
}

// The link points at the holder, not at the manager itself, so one that is installed or replaced
// later is found at the next call. Null when there is no holder or it is empty.
TradeMessageManagerInterface *BusinessMsgHandler::tradeMessages() const
{
    return m_links.tradeMessages ? m_links.tradeMessages->get() : nullptr;
}

PlaceOrdersMsgManagerInterface *BusinessMsgHandler::orderMessages() const
{
    return m_links.orderMessages ? m_links.orderMessages->get() : nullptr;
}

// Both steps keep references to the arguments beyond this call: the factory uses them at each
// later sign-in, the time-zone source at each query. They must live as long as the manager and the
// application use them.
void BusinessMsgHandler::install(BusinessManager &manager, QuoteHub &quotes, EventBus &events,
                                 const AppConfigs &configs, Session &session, SpUtils &preferences,
                                 AppUtils &app, BusinessMsgLinks links)
{
    manager.setMsgHandlerFactory(
        factory(manager, quotes, events, configs, session, preferences, std::move(links)));
    followServerTimeZone(manager, app);
}

void BusinessMsgHandler::followServerTimeZone(BusinessManager &manager, AppUtils &app)
{
    // The application's time zone is that of the trading server while a client is held.
    app.setServerTimeZoneSource([&manager]() -> std::optional<int> {
        // Looked up at each query, so the zone follows a change of client without a new
        // registration.
        ZendraClientBiz *client = manager.client();
        if (!client || !client->basicBiz()) {
            return std::nullopt;
        }
        return client->basicBiz()->serverInfo.srvTz;
    });
}

std::function<std::shared_ptr<BizMsgHandler>()>
BusinessMsgHandler::factory(const BusinessManager &manager, QuoteHub &quotes, EventBus &events,
                            const AppConfigs &configs, Session &session, SpUtils &preferences,
                            BusinessMsgLinks links)
{
    // The links are copied into each handler, not moved, since the factory runs again at the next
    // sign-in and needs them intact.
    return [&manager, &quotes, &events, &configs, &session, &preferences, links = std::move(links)] {
        return std::make_shared<BusinessMsgHandler>(quotes, events, BusinessClientPort::over(&manager),
                                                    configs, session, preferences, links);
    };
}

void BusinessMsgHandler::onMainPageReady(QuoteHub &quotes, EventBus &events,
                                         std::shared_ptr<BusinessClientPort> port, const AppConfigs &configs,
                                         Session &session, SpUtils &preferences,
                                         const std::shared_ptr<TradeMessageManagerInterface> *tradeMessages)
{
    // Set before the replay: while it is false, onSymbolInfo would park the list again instead of
    // applying it.
    session.mainPageReady = true;
    const auto held = session.allSymbolInfos<QList<SymbolPtr>>();
    if (!held || held->isEmpty()) {
        return;
    }
    // Leaves the list parked in Session, as the order requests that go with it need a client.
    if (!port || !port->hasClient()) {
        return;
    }
    // Lives for this call only. Trade messages are the one link that applying a symbol list uses,
    // through requestOrderInfo, so the others stay empty.
    BusinessMsgHandler handler(quotes, events, std::move(port), configs, session, preferences,
                               BusinessMsgLinks{.tradeMessages = tradeMessages});
    // A copy: applying the list forgets (and empties) the one Session holds.
    const QList<SymbolPtr> symbols = *held;
    handler.onSymbolInfo(symbols);
}

// ---- login and connection ---------------------------------------------------------

void BusinessMsgHandler::onLoginInitSequence(LoginInitSequences step)
{
    m_events.fire(step);
}

// The token is taken by value so that it survives suspension. Account and host are copied first,
// and nothing of this handler is read after the co_await. Without a certificate store the answer
// is no token.
QCoro::Task<std::optional<QString>> BusinessMsgHandler::onDecryptToken(QString encryptedToken)
{
    const PFXFileViewModel *certificates = m_links.certificates;
    if (!certificates) {
        co_return std::nullopt;
    }
    const QString account = certificates->currentAccount();
    const QString host = certificates->currentHost();
    std::optional<QString> token = co_await certificates->decrypt(std::move(encryptedToken), account, host);
    co_return token;
}

void BusinessMsgHandler::onPrintDbgMsg(const QString &text, bool isAbnormal, const LoginInfo *loginInfo)
{
    // With login data the text passes through getProtectedLog; without it the text is logged as it
    // came.
    const QString line = loginInfo ? loginInfo->getProtectedLog(text) : text;
    if (isAbnormal) {
        Log::e(line);
    } else {
        Log::d(line);
    }
}

void BusinessMsgHandler::onCheckWebServer(bool isOptional, const QString &reason)
{
    if (m_chartServer) {
        m_chartServer->checkWebServer(reason, false, isOptional);
    }
}

void BusinessMsgHandler::onReLoginToREST(const QString &token)
{
    // An empty token leaves the held one in place. onSymbolInfo also depends on this value:
    // without a token it does not park a list.
    if (token.isEmpty()) {
        return;
    }
    user().token = token;
    m_session.saveUserInfo({.newTok = true});
}

void BusinessMsgHandler::onReconnectingWebsocket()
{
    m_events.fire(WSMsgType::reconnectWs);
}

void BusinessMsgHandler::onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason)
{
    // Listeners get the new state alone; the previous state and the reason go to the log.
    m_events.fire(to);
    Log::d(user().account + QLatin1Char('@') + user().hostUrl +
           QStringLiteral(" -- WebSkt set status form ") + enumName(from) + QStringLiteral(" to ") +
           enumName(to) + QLatin1Char(' ') + reason);
}

void BusinessMsgHandler::onWebsocketLogin()
{
    // Cleared before the event, so texts that listeners hold back in answer to the login are not
    // wiped.
    if (TradeMessageManagerInterface *messages = tradeMessages()) {
        messages->clearHeldBackTexts();
    }
    m_events.fire(WSMsgType::login);
}

void BusinessMsgHandler::onWebsocketLogout()
{
    m_events.fire(WSMsgType::logout);
}

void BusinessMsgHandler::onServerStatus(const std::optional<QString> &quote,
                                        const std::optional<QString> &trade)
{
    // The condition tests whether there is a flag, not its value: "Disconnected" yields an
    // optional holding false, which still enters and stores false. The two servers are
    // independent, so a message with only the quote text leaves the trade flag as it was.
    if (const std::optional<bool> connected = serverStatusFlag(quote)) {
        m_session.setQuoteServerConnected(*connected);
    }
    if (const std::optional<bool> connected = serverStatusFlag(trade)) {
        m_session.setTradeServerConnected(*connected);
    }
}

// ---- account and reference data -------------------------------------------------------

void BusinessMsgHandler::onServerInfo(const ServerInfo &info)
{
    // Stored before the event, so listeners that read the mode from Session see the new one.
    // requestOrderInfo and onTicket choose their path by it.
    m_session.setExecutionMode(enumName(info.srvExecMode));
    m_events.fire(info);
}

// Sorts an account message by whom it concerns. Say defaultAccount is 100, account is 200 and a
// requested reply for 100 arrives. With serverVersion 0 only the default account info and the
// lot-trading switch change, and no event is fired. With serverVersion 1 the message also becomes
// the current account info, account turns into 100 and the event is fired.
void BusinessMsgHandler::onAccountInfo(const AccountInfoPtr &info, bool isRequest)
{
    if (!info || info->login.isEmpty()) {
        return;
    }
    const bool mt = m_configs.serverVersion > 0;
    // Both comparisons are made up front because user().account may be overwritten further down.
    const bool isSignedIn = info->login == user().defaultAccount;
    const bool isCurrent = info->login == user().account;

    // Stored negated: demo true makes hostType false. When the server leaves the field out,
    // hostType keeps its value.
    if (info->setting.demo) {
        user().hostType = !*info->setting.demo;
    }
    if (isCurrent || mt) {
        // Read before the new account info is stored, so the comparison below is with the state
        // before this message.
        const bool viewOnlyBefore = m_session.isViewOnly();
        m_session.setCurrentAccountInfo(std::make_shared<SessionAccountInfoAdapter>(info));
        user().isInvestor = info->isInverstor;
        const std::optional<bool> viewOnly = info->setting.viewonly;
        // An absent field changes nothing, and a repeated value does not touch the page again.
        if (viewOnly && *viewOnly != viewOnlyBefore) {
            m_session.setIsViewOnly(*viewOnly);
            // When the server lifts view-only, the indicator falls back to viewOnlyPassword: with
            // that true, the session flag becomes false but the indicator stays on.
            setAccountPageViewOnly(m_links.accountPage, *viewOnly ? true : user().viewOnlyPassword);
        }
        if (mt) {
            user().account = info->login;
        }
    }
    // Pushed updates do not replace the default account's info; only the answer to a request does.
    if (isSignedIn && isRequest) {
        m_session.setDefaultAccountInfo(std::make_shared<SessionAccountInfoAdapter>(info));
        m_session.setIfEnableLotTrading(m_port->serverEnableLotTrading());
    }
    if (isCurrent || mt) {
        m_events.fire(info);
    }
}

void BusinessMsgHandler::onRequestOrder()
{
    requestOrderInfo();
}

// Asks for what the account's mode and server call for. Tickets of the current day are requested
// in ticket mode, whatever the server version. Open orders, net positions and the refresh of trade
// messages follow only when serverVersion is not above 0, so a newer server outside ticket mode is
// asked for nothing here.
void BusinessMsgHandler::requestOrderInfo()
{
    const QString account = user().account;
    if (inExecutionMode(m_session, ExecutionMode::ticket) && m_port->hasClient()) {
        m_port->queryTickets(account, TimeUtils::getFormatDate(AppClock::current().currentDateTime(),
                                                               QStringLiteral("yyyy/MM/dd")));
    }
    if (m_configs.serverVersion > 0) {
        return;
    }
    if (m_port->hasClient()) {
        m_port->queryOpenOrders(account);
        m_port->queryNetPosition(account);
    }
    // Runs even without a client, as it goes through the message manager and not through the port.
    if (TradeMessageManagerInterface *messages = tradeMessages()) {
        messages->refreshData(false);
    }
}

void BusinessMsgHandler::onSymbolInfo(const QList<SymbolPtr> &symbols)
{
    // Updates of the previous list's symbols are of no use now.
    m_quotes.clearPending();
    // Three outcomes: with the main page ready the list is applied at once; before that, a
    // signed-in user's list is parked, replacing an earlier one; without a token it is only
    // logged.
    if (m_session.mainPageReady) {
        // Forgets any parked list, so an older one cannot be replayed over the list being applied
        // now.
        m_session.setAllSymbolInfos(std::shared_ptr<QList<SymbolPtr>>());
        requestOrderInfo();
        m_events.fire(symbols);
    } else if (!user().token.isEmpty()) {
        // The main window applies it after its first frame.
        m_session.setAllSymbolInfos(std::make_shared<QList<SymbolPtr>>(symbols));
    }
    Log::d(QStringLiteral("=========The length of the symbol list returned from korrin is ") +
           NumberFormat::integer(symbols.size()) + QLatin1Char('.'));
}

// ---- market data ------------------------------------------------------------------

void BusinessMsgHandler::onMarketData(const MarketData &data)
{
    // Quotes go coalesced to their typed listeners, never through the bus.
    m_quotes.post(data);
}

void BusinessMsgHandler::onMarketData(const ChartData &chart)
{
    m_events.fire(chart);
}

void BusinessMsgHandler::onMarketData(const ReqConfirmInfo &confirmation)
{
    m_events.fire(confirmation);
}

// ---- orders, tickets, positions ----------------------------------------------------------

void BusinessMsgHandler::onOpenOrder(const QList<Order> &orders, bool isRequest, bool ordChange,
                                     bool /*ticketModify*/)
{
    // A server push is announced with just the orders it carried. If ordChange is set too, a
    // second event follows with the whole account list.
    if (!isRequest) {
        m_events.fire(OrdersModifiedByServer{orders});
    }
    if (ordChange && m_port->hasClient()) {
        // Taken from the port and not from `orders`, which may hold only the changed ones. Setting
        // the essential symbols from a part would leave out the symbols of the other orders.
        const QList<Order> accountOrders = m_port->accountOrders(user().account);
        m_events.fire(accountOrders);
        m_port->setEssentialSymbols(symbolNames(accountOrders), EssentialSymbolType::order);
    }
}

void BusinessMsgHandler::onTicket(const QList<Ticket> &tickets, bool isRequest)
{
    // In position mode tickets are ignored altogether, so neither events nor quote symbols come
    // from them.
    if (inExecutionMode(m_session, ExecutionMode::position)) {
        return;
    }
    const bool mt = m_configs.serverVersion > 0;
    // A push is not passed on as a ticket list. With serverVersion above 0 it becomes a success
    // notice carrying the id of the first ticket, and the emptiness test guards first().
    if (!isRequest) {
        if (mt && !tickets.isEmpty()) {
            m_events.fire(TicketModifyAction{.success = true, .tickId = tickets.first().tktId});
        }
        return;
    }
    if (mt && m_port->hasClient()) {
        m_port->mtValueUpdateByTickets();
    }
    m_events.fire(tickets);
    // An empty reply sets an empty list, so no symbol is kept on account of tickets.
    m_port->setEssentialSymbols(symbolNames(tickets), EssentialSymbolType::ticket);
}

// Keeps the symbols that positions need quotes for. An unstated isRequest counts as a full reply,
// which replaces the set, while a push can only add. With EURUSD and GBPUSD held, a push of USDJPY
// makes three; a following reply with EURUSD alone leaves one. A symbol whose position has closed
// therefore stays until the next full reply.
void BusinessMsgHandler::onNetPosition(const QList<NetPosition> &positions, std::optional<bool> isRequest)
{
    m_events.fire(positions);
    if (isRequest.value_or(true)) {
        m_positionSymbols = symbolNames(positions);
    } else {
        // A push of one symbol must not end the quotes of the others held.
        for (const QString &name : symbolNames(positions)) {
            if (!m_positionSymbols.contains(name)) {
                m_positionSymbols << name;
            }
        }
    }
    m_port->setEssentialSymbols(m_positionSymbols, EssentialSymbolType::position);
}

void BusinessMsgHandler::onEvent(const QList<Event> &events, const QStringList &eventTypes)
{
    // The flag comes from the requested types, not from the events found, so an empty reply can
    // still be recognised as one about deposits and withdrawals.
    m_events.fire(EventsReply{.depositWithdraw = eventTypes.contains(BusinessEventKey::depositWithdraw),
                              .events = events});
}

void BusinessMsgHandler::onExecutionData(const ExecutionAllData &data)
{
    // The history refresh concerns the current account alone, while the order messages below are
    // given executions of other logins too.
    if (data.login == user().account) {
        m_events.fire(BusinessEventText::orderHistoryRefreshData);
    }
    if (PlaceOrdersMsgManagerInterface *manager = orderMessages()) {
        manager->onExecutionDataHandle(data);
    } else {
        Log::d(QStringLiteral("Execution data of ") + data.login +
               QStringLiteral(" not shown: no order messages"));
    }
}

void BusinessMsgHandler::onTradeHistory(const TradeHistoryRequest &request,
                                        const QList<ExecutionReport> &reports)
{
    m_events.fire(TradeHistoryRecord{request, reports});
}

void BusinessMsgHandler::onMtTradeHistory(const MtTradeHistory &history, bool isRequest)
{
    // A reply carries the history to its listeners. A push only tells them to refresh, and its
    // content is not passed on.
    if (isRequest) {
        m_events.fire(history);
    } else {
        m_events.fire(BusinessEventText::orderHistoryRefreshData);
    }
}

void BusinessMsgHandler::depositedWithdrawn(const QString &currency, const QString &txTime,
                                            const QString &account, int type, double value)
{
    // The message manager hears of every account's movement; only one of the current account
    // raises the event.
    if (TradeMessageManagerInterface *messages = tradeMessages()) {
        messages->dealDepositedWithdrawn(currency, txTime, account, type, value);
    }
    if (account == user().account) {
        m_events.fire(BusinessEventText::kDepositWithdrawServerCallBack);
    }
}

// ---- refusals and errors ------------------------------------------------------------------

void BusinessMsgHandler::onRejectData(const KorrinErrInfo &errInfo)
{
    // The presence test comes first because the description is optional. With serverVersion 0, or
    // without a description, nothing is shown.
    if (m_configs.serverVersion > 0 && errInfo.desc && !errInfo.desc->isEmpty()) {
        UIUtils::showToast(*errInfo.desc);
    }
}

void BusinessMsgHandler::onExecutionOrdRejectData(const KorrinErrInfo &errInfo,
                                                  const std::optional<KorrinOrdRejInfo> &reject,
                                                  const std::optional<ReqConfirmInfo> &confirmation)
{
    if (PlaceOrdersMsgManagerInterface *manager = orderMessages()) {
        manager->onExecutionOrdRejectData(errInfo, reject, confirmation);
    } else {
        Log::d(QStringLiteral("Order reject not shown: no order messages: ") + errInfo.descInfo());
    }
}

// Turns the server's certificate refusals into a dialog, an event, a toast or a log entry. A
// required signature depends on how far the sign-in has come: once completed, the user is asked in
// place; before that, an event goes out, and an unstated import source counts as local.
void BusinessMsgHandler::onCertRejectData(const KorrinErrInfo &errInfo,
                                          std::optional<bool> importCertFromKorrin)
{
    switch (korrin6ErrCodeFrom(errInfo.code)) {
    case Korrin6ErrCode::signatureRequired:
        if (m_session.signInCompleted) {
            importCertificateAfterSignIn(errInfo);
        } else if (importCertFromKorrin.value_or(false)) {
            m_events.fire(BusinessEventText::certificateRequiredFromKorrin);
        } else {
            m_events.fire(BusinessEventText::certificateRequiredFromLocal);
        }
        break;
    case Korrin6ErrCode::certificateMissing:
        // The same code has two texts, one for a logged-in session and one for a sign-in still
        // under way.
        UIUtils::showPlatformToast(
            Message::text(m_session.isLogin() ? QStringLiteral("certificate_missing_tips")
                                              : QStringLiteral("certificate_signature_verify_failed")));
        break;
    case Korrin6ErrCode::certificateInvalid:
        UIUtils::showPlatformToast(Message::text(QStringLiteral("certificate_invalid_tips")));
        break;
    case Korrin6ErrCode::certificateExpired:
        UIUtils::showPlatformToast(Message::text(QStringLiteral("certificate_expired_tips")));
        break;
    case Korrin6ErrCode::signatureInvalid:
        Log::e(QStringLiteral("onCertRejectData: Signature is invalid"));
        break;
    case Korrin6ErrCode::signatureNotSupported:
        // The signer is removed before the event, so a listener that acts on it at once finds
        // requests already unsigned. The removal from disk may still be running then.
        dropCertificate();
        if (!m_session.isLogin()) {
            m_events.fire(BusinessEventText::certificateNoRequired);
        }
        break;
    default:
        Log::e(QStringLiteral("onCertRejectData: unknown error"));
        break;
    }
}

void BusinessMsgHandler::importCertificateAfterSignIn(const KorrinErrInfo &errInfo)
{
    QWidget *context = Global::navigatorKey();
    PfxImportDialogInterface *dialogs = m_links.certificateDialogs.get();
    if (!context || !dialogs) {
        // Nowhere to ask for a certificate: the session cannot go on unsigned.
        m_events.fire(SessionEndEvent{WSMsgType::forceLogout, errInfo});
        return;
    }
    const PFXFileViewModel *certificates = m_links.certificates;
    // Fixed before the dialog opens, so the certificate is created for the account and host the
    // refusal concerned, even if the current ones change while the dialog is up.
    const QString account = certificates ? certificates->currentAccount() : QString();
    const QString host = certificates ? certificates->currentHost() : QString();
    // The dialog can stay open longer than this handler lives; the guarded pointer turns null then
    // and the import sets no signer.
    QPointer<BusinessMsgHandler> self(this);
    dialogs->showImportCertFromLocalDialog(
        context, m_preferences, account,
        [self, certificates, account, host] {
            // Only the client this handler serves takes the new signer.
            if (self) {
                self->m_port->setRequestSigner(certificates ? certificates->createEncryptor(account, host)
                                                            : nullptr);
            }
        },
        host);
}

void BusinessMsgHandler::dropCertificate()
{
    PFXFileViewModel *certificates = m_links.certificates;
    if (!certificates) {
        m_port->setRequestSigner(nullptr);
        return;
    }
    // Copied before clear(), as the removal from disk still needs them afterwards.
    const QString account = certificates->currentAccount();
    const QString host = certificates->currentHost();
    certificates->setLoggedInWithCertificate(false);
    m_port->setRequestSigner(nullptr);
    certificates->clear(host, account);
    // Runs on without being awaited; by now the signer and the certificate in memory have been
    // dealt with, so no caller has to wait for the disk.
    QCoro::connect(certificates->clearFromDisk(m_preferences, account, host), this, [] {});
}

void BusinessMsgHandler::onChangePassword(const std::optional<KorrinErrInfo> &errInfo)
{
    m_events.fire(PasswordChangeAnswer{errInfo});
}

void BusinessMsgHandler::onNews(const QVariantMap &message)
{
    // A missing or null field becomes an empty string, so a news item with only a headline is
    // still delivered.
    const auto text = [&message](const char *key) {
        const QVariant value = message.value(QLatin1String(key));
        return value.isNull() ? QString() : value.toString();
    };
    m_events.fire(NewsCallBack{text("Id"), text("HdLn"), text("DateTime"), text("Body")});
}

void BusinessMsgHandler::forceLogout(const KorrinErrInfo &errInfo)
{
    Log::d(QStringLiteral("force logout ---------") + codeText(errInfo.code) + QLatin1Char(':') +
           errInfo.descInfo());
    // A changed password gets its own kind, so listeners can tell it from other forced log-outs.
    // The error travels with the event either way.
    const WSMsgType kind = errInfo.code == errCode(Korrin6ErrCode::pwdIsChanged) ? WSMsgType::userPwdChanged
                                                                                 : WSMsgType::forceLogout;
    m_events.fire(SessionEndEvent{kind, errInfo});
}

// Signs in to the back office and renews the connection with the token received. Anything needed
// after the co_await is a local copy or a guarded pointer, because both the handler and the
// session may be gone by then; touching a member directly there would be unsafe.
QCoro::Task<bool> BusinessMsgHandler::onLoginToBO()
{
    // Its own hold: the sign-in runs on when this handler ends meanwhile.
    const std::shared_ptr<AccessServerSignInLink> signIn = m_links.signIn;
    if (!signIn) {
        Log::e(QStringLiteral("onLoginToBO: no back-office sign-in available"));
        co_return false;
    }
    // The account signed in with, not the one currently selected, since the password belongs to
    // it.
    const QString account = user().defaultAccount;
    const QString password = user().password;
    const QString host = user().hostUrl;
    QPointer<BusinessMsgHandler> self(this);
    // The signed-in state takes the new token even when this handler ends meanwhile.
    const QPointer<Session> session(&m_session);
    const AccessServerBoSignInResult result = co_await signIn->signInToBO(account, host, password);
    // Data that is not a map converts to an empty one, so the token comes out empty and the
    // sign-in counts as failed.
    const QVariantMap data = result.data.toMap();
    const QString token = data.value(QStringLiteral("token")).toString();
    if (!result.success || token.isEmpty()) {
        Log::e(QStringLiteral("onLoginToBO: the back-office sign-in failed"));
        co_return false;
    }
    // After a log-out in the meantime the token is discarded, yet the result is still true: it
    // says that the back office accepted the sign-in, not that the token was stored.
    if (session && session->isLogin()) {
        session->userInfo().boToken = token;
        // Saved before the reconnect, so the new connection starts with the token in place.
        session->saveUserInfo({.newBOTok = true});
        if (self) {
            self->m_port->reconnectWebsocket();
        }
    }
    co_return true;
}
