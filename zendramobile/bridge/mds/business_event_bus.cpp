/*
 * Registers the bus's payload types with Qt under fixed names, from the constructor of each bus,
 * so the types are known before a listener can be attached to it.
 */
#include "bridge/mds/business_event_bus.h"

// Safe to run again for a second bus: registering a type that is already known just returns its
// existing id. A new payload type needs a line here, with the name spelled as the type is.
void registerBusinessEventTypes()
{
    qRegisterMetaType<AccountInfoPtr>("AccountInfoPtr");
    qRegisterMetaType<MarketData>("MarketData");
    qRegisterMetaType<ChartData>("ChartData");
    qRegisterMetaType<ReqConfirmInfo>("ReqConfirmInfo");
    qRegisterMetaType<ServerInfo>("ServerInfo");
    qRegisterMetaType<KorrinErrInfo>("KorrinErrInfo");
    qRegisterMetaType<MtTradeHistory>("MtTradeHistory");
    qRegisterMetaType<TradeHistoryRecord>("TradeHistoryRecord");
    qRegisterMetaType<SessionEndEvent>("SessionEndEvent");
    qRegisterMetaType<PasswordChangeAnswer>("PasswordChangeAnswer");
    qRegisterMetaType<EventsReply>("EventsReply");
    qRegisterMetaType<TicketModifyAction>("TicketModifyAction");
    qRegisterMetaType<OrdersModifiedByServer>("OrdersModifiedByServer");
    qRegisterMetaType<ExitPageRequest>("ExitPageRequest");
    qRegisterMetaType<WebViewWindowsAction>("WebViewWindowsAction");
    qRegisterMetaType<NewsCallBack>("NewsCallBack");
    // The list types need no declaration of their own in the header, since Qt derives it from the
    // declared element type.
    qRegisterMetaType<QList<Order>>("QList<Order>");
    qRegisterMetaType<QList<Ticket>>("QList<Ticket>");
    qRegisterMetaType<QList<NetPosition>>("QList<NetPosition>");
    qRegisterMetaType<QList<Event>>("QList<Event>");
    qRegisterMetaType<QList<SymbolPtr>>("QList<SymbolPtr>");
    qRegisterMetaType<WSMsgType>("WSMsgType");
    qRegisterMetaType<ConnectionStatus>("ConnectionStatus");
    qRegisterMetaType<LoginInitSequences>("LoginInitSequences");
}

BusinessEventBus::BusinessEventBus()
    : EventBus(QStringLiteral("businessEventBus"))
{
    registerBusinessEventTypes();
}
