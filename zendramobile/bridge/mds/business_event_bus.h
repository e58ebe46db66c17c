#pragma once

#include "core/utils/event_bus.h"
#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/event.h"
#include "zendra_mds/business/execution_report.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/market_data.h"
#include "zendra_mds/business/mt_trade_record.h"
#include "zendra_mds/business/net_position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/server_info.h"
#include "zendra_mds/business/symbol.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/business/trade_history_request.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

// Application events about the WebSocket session and the chart page. The
// chart wrapper switches on the index, so the order is fixed.
namespace BusinessEvents {
Q_NAMESPACE

enum class WSMsgType {
    login = 0,          // the WebSocket login succeeded
    logout = 1,         // the WebSocket session logged out
    forceLogout = 2,    // the server ended the session (paired with the error)
    userPwdChanged = 3, // the session ended because the password changed (paired with the error)
    resetWebServer = 4, // the local chart server was restarted at a new address
    checkChart = 5,     // the local chart server's address was confirmed unchanged
    rebuildChart = 6,   // the chart page must be rebuilt
    exitFullScreen = 7, // the chart page must leave full screen
    reconnectWs = 8,    // the WebSocket is reconnecting
};
Q_ENUM_NS(WSMsgType)

} // namespace BusinessEvents

using BusinessEvents::WSMsgType;

// The error that ended a session, with the kind of ending (forceLogout or
// userPwdChanged). The title bar logs out on either.
using SessionEndEvent = std::pair<WSMsgType, KorrinErrInfo>;

// A trade-history reply: the request and the executions it answered.
struct TradeHistoryRecord
{
    TradeHistoryRequest request;
    QList<ExecutionReport> trdHis;
};

// The trading server answered a password change: the reply's error (its
// code 0 on success), none when the answer carried none.
struct PasswordChangeAnswer
{
    std::optional<KorrinErrInfo> error;
};

// An events query answered; depositWithdraw when the query asked for the
// deposits and withdrawals ("deposit_withdraw"), else for all events.
struct EventsReply
{
    bool depositWithdraw = false;
    QList<Event> events;
};

// A ticket changed: an MT server update of tickets (the first one), or an
// execution that modified, entered or filled a ticket. The ticket operation
// page follows it.
struct TicketModifyAction
{
    bool success = true;
    QString tickId;
};

// The trading server updated orders on its own (not the reply to a query).
struct OrdersModifiedByServer
{
    QList<Order> orders;
};

// The order operation pages close.
struct ExitPageRequest
{
};

// The chart's web-view window runs the action.
struct WebViewWindowsAction
{
    QString action;
};

// A "News" message of the trading server: its "Id", "HdLn", "DateTime" and
// "Body" texts ("" when absent).
struct NewsCallBack
{
    QString id;
    QString headline;
    QString dateTime;
    QString body;
};

// The bus that carries everything the trading server tells the application:
// the session context holds one, and the trading server's message handlers
// and the features' view models and views are handed it. Listeners subscribe by payload type (listen with
// on<T>, see the table below) and filter themselves by value for texts and
// by the single key for the one map.
//
//   payload                         fired when
//   LoginInitSequences              a login step is reached
//   AccountInfoPtr                  account values of the current account (every account on MT)
//   MarketData                      a quote or depth update (not copied, not filtered)
//   ChartData                       a chart-history reply
//   ReqConfirmInfo                  an MT request confirmation
//   ServerInfo                      the server configuration
//   QList<Order>                    all open orders of the current account
//   QList<Ticket>                   the tickets of a ticket query
//   QList<NetPosition>              net positions of a reply or an execution
//   QList<SymbolPtr>                the server's symbol list, once the main window is up
//   MtTradeHistory                  MT deals of a history reply
//   TradeHistoryRecord              a native trade-history reply
//   WSMsgType                       login, logout, reconnectWs, and the chart events
//   ConnectionStatus                the new state of the WebSocket session
//   SessionEndEvent                 the server ended the session
//   PasswordChangeAnswer            the trading server answered a password change
//   EventsReply                     an events query answered
//   TicketModifyAction              a ticket changed (MT server update, ticket execution)
//   OrdersModifiedByServer          the server updated orders on its own
//   ExitPageRequest                 the order operation pages close
//   WebViewWindowsAction            the chart's web-view window runs an action
//   NewsCallBack                    a pushed news item
//   QString                         the texts of BusinessEventText
class BusinessEventBus : public EventBus
{
public:
    BusinessEventBus();
};

// Registers the payload types with Qt's type system (names in log lines,
// queued delivery across threads). Each BusinessEventBus does it as it is made.
void registerBusinessEventTypes();

// The texts fired on the bus.
namespace BusinessEventText {
inline const QString kDepositWithdrawServerCallBack = QStringLiteral("kDepositWithdrawServerCallBack");
inline const QString certificateRequiredFromLocal = QStringLiteral("certificateRequiredFromLocal");
inline const QString certificateRequiredFromKorrin = QStringLiteral("certificateRequiredFromKorrin");
inline const QString certificateNoRequired = QStringLiteral("certificateNoRequired");
inline const QString orderHistoryRefreshData = QStringLiteral("orderHistoryRefreshData");
inline const QString kToLoginOnLoginPage = QStringLiteral("kToLoginOnLoginPage");
inline const QString kAccessPointUpdate = QStringLiteral("kAccessPointUpdate");
inline const QString kPlaceOrderSymbolChange = QStringLiteral("kPlaceOrderSymbolChange");
inline const QString tradeSettingChanged = QStringLiteral("tradeSettingChanged");
} // namespace BusinessEventText

// The keys the bus's events use.
namespace BusinessEventKey {
// The event type an events query names for deposits and withdrawals.
inline const QString depositWithdraw = QStringLiteral("deposit_withdraw");
} // namespace BusinessEventKey

Q_DECLARE_METATYPE(AccountInfoPtr)
Q_DECLARE_METATYPE(MarketData)
Q_DECLARE_METATYPE(ChartData)
Q_DECLARE_METATYPE(ReqConfirmInfo)
Q_DECLARE_METATYPE(ServerInfo)
Q_DECLARE_METATYPE(KorrinErrInfo)
Q_DECLARE_METATYPE(MtTradeHistory)
Q_DECLARE_METATYPE(TradeHistoryRecord)
Q_DECLARE_METATYPE(SessionEndEvent)
Q_DECLARE_METATYPE(PasswordChangeAnswer)
Q_DECLARE_METATYPE(EventsReply)
Q_DECLARE_METATYPE(TicketModifyAction)
Q_DECLARE_METATYPE(OrdersModifiedByServer)
Q_DECLARE_METATYPE(ExitPageRequest)
Q_DECLARE_METATYPE(WebViewWindowsAction)
Q_DECLARE_METATYPE(NewsCallBack)
Q_DECLARE_METATYPE(Order)
Q_DECLARE_METATYPE(Ticket)
Q_DECLARE_METATYPE(NetPosition)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(SymbolPtr)
