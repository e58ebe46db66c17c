// The exact text of every order request, query and subscription of the
// client API in both dialects, as the simulated broker receives it over TLS,
// and the requests the writer refuses instead of sending broken or injected
// JSON. The clock stands still, so every time in a request is known.
#include "recording_biz_msg_handler.h"

#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "core/utils/app_clock.h"
#include "sim_broker.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/chart_data.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/business/trade_history_request.h"

#include <QtTest>

#include <ctime>
#include <functional>

namespace {

// The client's order requests take their exits by name and type: a
// stop-loss is no take-profit, a bare price becomes neither, and a list of
// numbers by position does not compile; prices and amounts are decimals, so
// no number that is none reaches a request.
template<typename Sl, typename Tp>
concept NamedExits = requires(Sl sl, Tp tp)
{
    // The braces are only tested for validity: a field that can't take the given type makes the
    // concept false instead of stopping the build. That is how the asserts below can state that a
    // wrong type is refused.
    OrderDraft{.stopLoss = sl, .takeProfit = tp};
};
// The accepted case guards the refused ones. If stopLoss or takeProfit were renamed, the concept
// would be false for all types, and the two negative asserts would go on holding without proving
// anything.
static_assert(NamedExits<StopLoss, TakeProfit>);
static_assert(!NamedExits<TakeProfit, StopLoss>);
static_assert(!NamedExits<double, double>);
// The same question for a draft filled by position. The list has to follow the declaration order
// of OrderDraft, with five decimals between the execution instruction and the exits, so a field
// added or moved ahead of the exits has to be added or moved here too.
template<typename Sl, typename Tp>
concept PositionalDraft = requires(Sl sl, Tp tp)
{
    OrderDraft{QString(),
               OrderType::market,
               OrderSide::buy,
               SymbolPtr(),
               Decimal(),
               TimeInForce::GTC,
               ExecInst::NA,
               Decimal(),
               Decimal(),
               Decimal(),
               Decimal(),
               Decimal(),
               sl,
               tp};
};
// Fails as soon as the list above no longer matches the fields of OrderDraft, which keeps the two
// refusals below meaningful.
static_assert(PositionalDraft<StopLoss, TakeProfit>);
static_assert(!PositionalDraft<TakeProfit, StopLoss>);
static_assert(!PositionalDraft<double, double>);
// Asks about implicit conversion only. A double may still be turned into a decimal by an explicit
// call, but it can't slip into a decimal field unnoticed.
static_assert(!std::is_convertible_v<double, Decimal>);
// Tells which argument lists placeOrder accepts. The arguments are passed as named values, so a
// conversion has to be an implicit one to count.
template<typename... Args>
concept PositionalOrder = requires(KorrinClientAPI &api, Args... args)
{
    api.placeOrder(args...);
};
// One draft is the accepted form. It also shows that the concept can be true, without which the
// refusal of the loose argument list would say little.
static_assert(PositionalOrder<OrderDraft>);
// Twelve loose arguments, four of them doubles in a row. With such a signature two swapped prices
// would still compile, so no overload may take this list.
static_assert(!PositionalOrder<QString, OrderSide, SymbolPtr, QString, ExecInst, double, double, double,
                               double, QString, TicketType, TimeInForce>);

const QString kPassword = QStringLiteral("SimDemo#1");
// Logins are kept as text. The native form mostly writes them quoted, as in 'acct':'10001', while
// the MT form writes them as bare numbers, as in 'login':50001. That is why a login that is no
// integer has to be refused there.
const QString kNative = QStringLiteral("10001");
const QString kMt = QStringLiteral("50001");
// Goes out as execDst in the native order form. The MT order form has no member for it, so the MT
// cases set it without it turning up in their golden text.
const QString kDuzo = QStringLiteral("DUZO");
// 2023-11-14 22:13:20 UTC.
constexpr qint64 kNow = 1'700'000'000'000;

// Golden texts are written with single quotes to keep them readable.
QByteArray json(const char *text)
{
    // Replaces every single quote, so a golden text can't hold a literal apostrophe. The
    // replacement works on a copy made from the literal. A double quote inside a value needs a
    // backslash before it, which the caller has to supply, as the native cancel case does.
    return QByteArray(text).replace('\'', '"');
}

// The UTC spec is part of the value, so the result doesn't hang on the TZ variable: utc(2023, 11,
// 14, 22) reaches a native chart request as '20231114-22:00:00' in whatever zone the test is
// started.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

using Call = std::function<QCoro::Task<BizApiRet3>(KorrinClientAPI *api, const SymbolPtr &symbol)>;

// An order request's result as the triple the queries answer, so every case
// is checked alike.
BizApiRet3 triple(const OrderRequestResult &result)
{
    // The data part starts empty because an order result brings only success and message here. The
    // two replace cases add their own entry to it afterwards.
    return BizApiRet3{result.success, result.message, {}};
}

// Takes the task by value so that the coroutine owns it until the answer is in. The lambdas in
// cases() can then hand over a temporary task and return at once, without being coroutines
// themselves.
QCoro::Task<BizApiRet3> asTriple(QCoro::Task<OrderRequestResult> request)
{
    const OrderRequestResult result = co_await std::move(request);
    co_return triple(result);
}

// One row of requestText: which client to use, what to call on it and the exact body the broker
// must then have received.
struct Case
{
    // Points to a string literal, so it stays valid after the list that held the case is gone.
    const char *name;
    // Chooses the signed-in client, not the form of the text: the MT threshold and the MT merge
    // run on the MT client and still expect the native form.
    bool mt;
    // Gets the API of the chosen client and that client's own EUR/USD symbol. Cases that need no
    // symbol leave the parameter unnamed.
    Call call;
    // Compared byte for byte once the session token has been replaced by TOK, so the order of
    // members, the form of numbers such as '1000.0' and even spaces count.
    QByteArray expected;
};

// The MT symbol counts volumes of 10 units (1/10000 of a 100,000 lot).
QList<Case> cases()
{
    // The list is built anew on each call, always in the same order, which lets requestText find a
    // case by its index. The cases share two long-lived clients, so what one subscribes stays
    // subscribed: a second level 2 case for EUR/USD would send nothing, since only the first
    // subscriber causes a request.
    return {
        // ---- native orders ------------------------------------------------------
        {"native market to open keeps refTktNo empty", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // A decimal is given as units and a count of decimal places, so fromUnits(5, 1) is
             // 0.5 and arrives as 'slpg':'0.5'. Ticket 55 appears as tktNo alone, because a market
             // order that opens refers to no earlier ticket. Prices left unset go out as '0.0'.
             return asTriple(api->placeOrder({.acct = kNative,
                                              .type = OrderType::market,
                                              .side = OrderSide::buy,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::AllOrNone,
                                              .slippage = Decimal::fromUnits(5, 1),
                                              .execDst = kDuzo,
                                              .tktId = QStringLiteral("55"),
                                              .tktType = TicketType::toOpen}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':''"
             ","
             "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'1','cumQty':'0.0','orgOrdTag':'','qty':"
             "'1000.0','px':'0.0','type':'1','tif':'3','sl':'0.0','tp':'0.0','execDst':'DUZO','minQty':'0.0',"
             "'stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'0.0','txTime'"
             ":"
             "'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false','slpg':'0.5','tktType':"
             "'0','tktNo':'55','refTktNo':''}}")},
        {"native market to close repeats the ticket", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // Differs from the opening order in the ticket type: toClose makes 77 appear both as
             // tktNo and as refTktNo. The unset slippage is written as '0.0', not left out.
             return asTriple(api->placeOrder({.acct = kNative,
                                              .type = OrderType::market,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(2000, 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::PartialFill,
                                              .execDst = kDuzo,
                                              .tktId = QStringLiteral("77"),
                                              .tktType = TicketType::toClose}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':''"
             ","
             "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'2','cumQty':'0.0','orgOrdTag':'','qty':"
             "'2000.0','px':'0.0','type':'1','tif':'3','sl':'0.0','tp':'0.0','execDst':'DUZO','minQty':'0.0',"
             "'stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'u','px2':'0.0','txTime'"
             ":"
             "'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false','slpg':'0.0','tktType':"
             "'1','tktNo':'77','refTktNo':'77'}}")},
        {"native limit always repeats the ticket", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // An opening order, yet ticket 9 is repeated in refTktNo, unlike the opening market
             // order above. For a limit the order type decides this, not the ticket type. The
             // exits are built from doubles here and must still read '1.04' and '1.2'.
             return asTriple(api->placeOrder({.acct = kNative,
                                              .type = OrderType::limit,
                                              .side = OrderSide::buy,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(10000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .limitPrice = Decimal::fromUnits(105, 2),
                                              .stopLoss = StopLoss(1.04),
                                              .takeProfit = TakeProfit(1.2),
                                              .execDst = kDuzo,
                                              .tktId = QStringLiteral("9"),
                                              .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':'"
              "',"
              "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'1','cumQty':'0.0','orgOrdTag':'','qty':"
              "'10000.0','px':'1.05','type':'2','tif':'1','sl':'1.04','tp':'1.2','execDst':'DUZO','minQty':"
              "'0.0','stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'0.0',"
              "'txTime':'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false','slpg':'0.0',"
              "'tktType':'0','tktNo':'9','refTktNo':'9'}}")},
        {"native stop never repeats the ticket", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // The counterpart of the limit case: the order closes ticket 9, and still refTktNo
             // stays empty. The price travels in stopPx while px keeps '0.0'; a limit does it the
             // other way round.
             return asTriple(api->placeOrder({.acct = kNative,
                                              .type = OrderType::stop,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(3000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .stopPrice = Decimal::fromUnits(101, 2),
                                              .execDst = kDuzo,
                                              .tktId = QStringLiteral("9"),
                                              .tktType = TicketType::toClose}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':''"
             ","
             "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'2','cumQty':'0.0','orgOrdTag':'','qty':"
             "'3000.0','px':'0.0','type':'3','tif':'1','sl':'0.0','tp':'0.0','execDst':'DUZO','minQty':'0.0',"
             "'stopPx':'1.01','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'0.0',"
             "'txTime':'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false','slpg':'0.0',"
             "'tktType':'1','tktNo':'9','refTktNo':''}}")},
        {"native threshold sets prnAgc", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // The side decides which bound comes first. This buy sends the upper bound 1.2 as px
             // and the lower bound 1.1 as px2; the sell in the MT threshold case sends 1.1 as px
             // and 1.2 as px2. Without a ticket id both ticket members are empty.
             return asTriple(api->placeOrder({.acct = kNative,
                                              .type = OrderType::threshold,
                                              .side = OrderSide::buy,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .upperBound = Decimal::fromUnits(12, 1),
                                              .lowerBound = Decimal::fromUnits(11, 1),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':''"
             ","
             "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'1','cumQty':'0.0','orgOrdTag':'','qty':"
             "'1000.0','px':'1.2','type':'U','tif':'1','sl':'0.0','tp':'0.0','execDst':'DUZO','minQty':'0.0',"
             "'stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'1.1','txTime'"
             ":"
             "'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'true','slpg':'0.0','tktType':"
             "'0','tktNo':'','refTktNo':''}}")},
        {
            "native cancel carries UTC time",
            false,
            [](KorrinClientAPI *api, const SymbolPtr &eur) {
                // The tag holds a double quote, which must reach the broker escaped. The golden
                // text marks the place with @, and the replacement after json() puts a backslash
                // and a double quote there, so the expected value is T\"1. The quantity is a plain
                // number here, not a decimal, and is still written as '10000.0'.
                return asTriple(api->cancelOrder({.acct = kNative,
                                                  .origOrdUser = QStringLiteral("10001"),
                                                  .origClOrdId = QStringLiteral("700123"),
                                                  .ordType = OrderType::limit,
                                                  .side = OrderSide::buy,
                                                  .ordQty = 10000,
                                                  .symbol = eur,
                                                  .execDst = kDuzo,
                                                  .orgTag = QStringLiteral("T\"1"),
                                                  .tif = TimeInForce::GTC}));
            },
            json(
                "{'MT':'OrdCxlReq','Tok':'TOK','OrdCxlReq':{'user':'10001','acct':'10001','orgUser':'10001',"
                "'orgClOrdId':'700123','type':'2','side':'1','qty':'10000.0','sym':'EUR/USD','secType':'FOR',"
                "'execDst':'DUZO','orgOrdTag':'T@1','txTime':'20231114-22:13:20.000','tif':'1'}}")
                .replace("@", "\\\""),
        },
        {"native cancel-replace adds the filled quantity", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) -> QCoro::Task<BizApiRet3> {
             // Filled 2000 plus open 5000 gives the 7000.0 sent as qty, with the 2000.0 repeated
             // as cumQty. The order's id A1 moves to orgClOrdId and its tag to orgOrdTag. The
             // order lives in the coroutine frame, so the pointer handed to replaceOrder stays
             // valid until the answer arrives.
             Order order;
             order.acct = kNative;
             order.ordUser = QStringLiteral("10001");
             order.clOrdId = QStringLiteral("A1");
             order.tag = QStringLiteral("T");
             order.cumQty = 2000;
             order.ordQty = 5000;
             order.symbol = eur;
             order.side = OrderSide::buy;
             order.ordType = OrderType::limit;
             order.px = 1.05;
             order.tif = TimeInForce::GTC;
             BizApiRet3 result = triple(co_await api->replaceOrder(kNative, &order));
             // The order itself became the request.
             if (order.clOrdId.isEmpty() && order.origClOrdId == QLatin1String("A1") &&
                 order.orgTag == QLatin1String("T") && order.ordQty == 7000) {
                 // QVERIFY and QCOMPARE leave a function with a plain return, which a coroutine
                 // may not contain. The finding therefore travels in the result's data, and
                 // requestText checks it there.
                 result.data.insert(QStringLiteral("changedInPlace"), true);
             }
             co_return result;
         },
         json("{'MT':'OrdCxlRepReq','Tok':'TOK','OrdCxlRepReq':{'user':'10001','acct':'10001','orgUser':'"
              "10001',"
              "'orgClOrdId':'A1','clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'1','cumQty':'2000.0',"
              "'orgOrdTag':'T','qty':'7000.0','px':'1.05','type':'2','tif':'1','sl':'0.0','tp':'0.0','"
              "execDst':"
              "'','minQty':'0.0','stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G',"
              "'px2':'0.0','txTime':'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false',"
              "'slpg':'0.0','tktType':'-1','tktNo':'','refTktNo':''}}")},
        {"native merge joins the ids", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // The ids are joined by commas in the order given, with no spaces, into one string.
             return asTriple(api->mergeTickets(
                 kNative, eur, {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
         },
         json("{'MT':'TktsMergeReq','Tok':'TOK','TktsMergeReq':{'acct':'10001','sym':'EUR/USD','tktNo':"
              "'11,12,13'}}")},

        // ---- native queries and subscriptions ------------------------------------
        {"native symbol list", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->querySymbolList(); },
         json("{'MT':'SymListReq','Tok':'TOK'}")},
        {"native open orders", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->queryOpenOrders(kNative); },
         json("{'MT':'OpenOrdReq','Tok':'TOK','UserInfo':{'login':'10001'}}")},
        {"native net positions", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->queryNetPosition(kNative); },
         json("{'MT':'NetPosReq','Tok':'TOK','UserInfo':{'login':'10001'}}")},
        {"native account information", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->queryAccountInfo(kNative); },
         json("{'read_profile_from_bo_tbl':true,'MT':'GetAcctInfo','Tok':'TOK','UserInfo':{'login':'10001'}"
              "}")},
        {"native tickets", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // Only the end date is the caller's. The request itself adds the start 1970/01/01 and
             // asks for open tickets without closed ones.
             return api->queryTickets(kNative, QStringLiteral("2023/11/14"));
         },
         json("{'MT':'GetTickets','Tok':'TOK','UserInfo':{'login':'10001'},'GetTickets':{'inclOp':true,"
              "'inclCls':false,'clsFrom':'1970/01/01','clsTo':'2023/11/14'}}")},
        {"native trade history", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The accounts go out as bare numbers although the request holds them as text, so an
             // account that is no number can't be written, as refusedInsteadOfBrokenJson checks.
             // The spaces after the comma in the account list and before 'sorting' belong to the
             // exact text.
             TradeHistoryRequest request;
             request.acctList = {kNative, QStringLiteral("10002")};
             request.startTime = utc(2023, 11, 1);
             request.endTime = utc(2023, 11, 14, 23, 59);
             request.fetchOffset = 20;
             request.fetchCnt = 20;
             request.sorting = QStringLiteral("desc");
             return api->queryTradeHistory(request);
         },
         json("{'MT':'TradeHisReq','Tok':'TOK','UserInfo':{'login':'10001'},'TradeHisReq':{'startTime':"
              "'20231101-00:00:00','endTime':'20231114-23:59:00','fetchOffset':20,'fetchCnt':20,'acctList':"
              "[10001, 10002], 'sorting':'desc'}}")},
        {"native chart", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The arguments map to reqId 17, the symbol, type '1', days '3', the end time and
             // groupSize 5. Type and days are quoted, while the id and the group size are bare
             // numbers.
             return api->queryChart(
                 ChartRequest(17, QStringLiteral("EUR/USD"), ChartType::minute, 3, utc(2023, 11, 14, 22), 5),
                 QStringLiteral("chart"));
         },
         json("{'MT':'ChartHisReq','Tok':'TOK','ChartHisReq':{'reqId':17,'sym':'EUR/"
              "USD','type':'1','days':'3',"
              "'endTime':'20231114-22:00:00','groupSize':5}}")},
        {"native news", false, [](KorrinClientAPI *api, const SymbolPtr &) { return api->subscribeNews(); },
         json("{'MT':'SubsNews','Tok':'TOK','Subscribe':true}")},
        {"native calendar", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->subscribeEconomicCalendar(); },
         json("{'MT':'SubsCalendar','Tok':'TOK','Subscribe':true}")},
        {"native pricing domain of the account", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // This login may use domains 1 and 2, so both cases send a request. A domain it has
             // no right to is refused before anything is sent, as the VIP row of
             // noRequestWithoutAForm shows.
             return api->changePricingDomain(QStringLiteral("1"));
         },
         json("{'MT':'SubscribeToDomain','Tok':'TOK','domain':'1'}")},
        {"native pricing domain of a linked account", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             return api->changePricingDomain(QStringLiteral("2"));
         },
         json("{'MT':'SubscribeToDomain','Tok':'TOK','domain':'2'}")},
        {"native certificate transfer", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The certificate is the first argument and the password the second, but the password
             // comes first in the text. The login is added by the client. The import case that
             // follows sends the login too but carries no Tok member.
             return api->transferCertificate(QStringLiteral("QUJD"), QStringLiteral("pw"));
         },
         json("{'MT':'TransferCert','Tok':'TOK','login':'10001','transfer_pwd':'pw','cert_b64':'QUJD'}")},
        {"native certificate import", false,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->importCertificate(QStringLiteral("pw")); },
         json("{'MT':'ImportCert','login':'10001','transfer_pwd':'pw'}")},
        {"native password change", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The current password given here is not the one the client signed in with. A refusal
             // by the server is fine for requestText, which asks only that a failure comes with a
             // message. The last argument becomes IsInvst.
             return api->changePassword(QStringLiteral("wrong"), QStringLiteral("New#2"), true);
         },
         json(
             "{'MT':'ChgPwd','Tok':'TOK','ChgPwd':{'Login':10001,'CurPwd':'wrong','NewPwd':'New#2','IsInvst':"
             "true}}")},
        {"native level 2 subscription", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) { return api->subscribeMarketData(eur); },
         json("{'MT':'QReq','QReq':{'sym':['EUR/USD'],'sub_type':1,'quote_type':2},'Tok':'TOK'}")},
        {"native level 1 batch", false,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The true makes this quote_type 1 with sub_type 2, against quote_type 2 with
             // sub_type 1 in the level 2 case above. A batch takes symbol names, not symbol
             // objects, and sends them in the order given.
             return api->subscribeMarketDataBatchRequest(
                 {QStringLiteral("EUR/USD"), QStringLiteral("XAUUSD")}, true);
         },
         json("{'MT':'QReq','QReq':{'sym':['EUR/USD','XAUUSD'],'sub_type':2,'quote_type':1},'Tok':'TOK'}")},

        // ---- MT orders --------------------------------------------------------------
        {"MT market without stops", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // One volume is 10 units of this symbol, so 12345 units make 1234.5 volumes, and the
             // half is dropped to give 1234. Stops left unset are left out of the text altogether,
             // and neither the slippage nor the execution destination has a member in this form.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::market,
                                              .side = OrderSide::buy,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(12345, 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::AllOrNone,
                                              .slippage = Decimal::fromUnits(3, 0),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'volume':1234,'type':66,"
              "'cmd':0,'symbol':'EUR/USD'}}}")},
        {"MT market with a take-profit only", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // Each exit is written on its own: the take-profit appears as 'tp':1.0 and no 'sl'
             // member is added for the missing stop-loss. The side shows in cmd, 1 for this sell
             // and 0 for the buy above.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::market,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::AllOrNone,
                                              .takeProfit = TakeProfit(1.0),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'volume':100,'tp':1.0,'type':"
              "66,"
              "'cmd':1,'symbol':'EUR/USD'}}}")},
        {"MT market close names the ticket", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // A close identifies the position by its ticket number, so the symbol and cmd are
             // left out although the draft holds both symbol and side. The ticket is text in the
             // draft and a bare number in the request. The 2000 units become volume 200.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::market,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(2000, 0),
                                              .tif = TimeInForce::IOC,
                                              .execInst = ExecInst::PartialFill,
                                              .stopLoss = StopLoss(1.05),
                                              .execDst = kDuzo,
                                              .tktId = QStringLiteral("700999"),
                                              .tktType = TicketType::toClose}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'volume':200,'sl':1.05,"
              "'type':70,'order':700999}}}")},
        {"MT limit", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // A pending order writes both exits even when unset, as 0.0, where a market order
             // leaves them out. The limit price 1.25 goes into 'price'.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::limit,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .limitPrice = Decimal::fromUnits(125, 2),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'type':67,'cmd':3,'symbol':"
              "'EUR/USD','volume':100,'price':1.25,'sl':0.0,'tp':0.0,'expiration':0}}}")},
        {"MT stop", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // Shares the layout of the limit case: the stop price lands in the same 'price'
             // member, and cmd, here 4, tells the order kinds and sides apart.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::stop,
                                              .side = OrderSide::buy,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .stopPrice = Decimal::fromUnits(13, 1),
                                              .stopLoss = StopLoss(1.2),
                                              .takeProfit = TakeProfit(1.4),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'type':67,'cmd':4,'symbol':"
              "'EUR/USD','volume':100,'price':1.3,'sl':1.2,'tp':1.4,'expiration':0}}}")},
        // Every digit of the draft's decimals reaches the wire: none is lost
        // to a double on the way (18 significant digits are more than a
        // double holds).
        {"native limit keeps every digit of its decimals", false,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // The exits are built from parsed decimals, not from doubles as in the cases above,
             // since a double would already have rounded them. Each parse result is dereferenced
             // unchecked, which is fine for these valid literals.
             return asTriple(api->placeOrder(
                 {.acct = kNative,
                  .type = OrderType::limit,
                  .side = OrderSide::buy,
                  .symbol = eur,
                  .quantity = *Decimal::parse(QStringLiteral("12345678901234.5678")),
                  .tif = TimeInForce::GTC,
                  .execInst = ExecInst::AllOrNone,
                  .limitPrice = *Decimal::parse(QStringLiteral("123456.789012345678")),
                  .stopLoss = StopLoss(*Decimal::parse(QStringLiteral("100000.000000000003"))),
                  .takeProfit = TakeProfit(*Decimal::parse(QStringLiteral("250000.00000000001"))),
                  .execDst = kDuzo,
                  .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'10001','acct':'10001','orgUser':'','orgClOrdId':'"
              "',"
              "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'1','cumQty':'0.0','orgOrdTag':'','qty':"
              "'12345678901234.5678','px':'123456.789012345678','type':'2','tif':'1','sl':'100000."
              "000000000003',"
              "'tp':'250000.00000000001','execDst':'DUZO','minQty':"
              "'0.0','stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'0.0',"
              "'txTime':'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'false','slpg':'0.0',"
              "'tktType':'0','tktNo':'','refTktNo':''}}")},
        {"MT limit keeps every digit of its decimals", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // In this form the prices are bare JSON numbers instead of quoted text, so the writer
             // has to put out the decimal's own digits. Passing 123456.789012345678 through a
             // double would change its last places.
             return asTriple(
                 api->placeOrder({.acct = kMt,
                                  .type = OrderType::limit,
                                  .side = OrderSide::sell,
                                  .symbol = eur,
                                  .quantity = Decimal::fromUnits(1000, 0),
                                  .tif = TimeInForce::GTC,
                                  .execInst = ExecInst::AllOrNone,
                                  .limitPrice = *Decimal::parse(QStringLiteral("123456.789012345678")),
                                  .stopLoss = StopLoss(*Decimal::parse(QStringLiteral("250000.00000000001"))),
                                  .execDst = kDuzo,
                                  .tktType = TicketType::toOpen}));
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'type':67,'cmd':3,'symbol':"
              "'EUR/USD','volume':100,'price':123456.789012345678,'sl':250000.00000000001,'tp':0.0,"
              "'expiration':0}}}")},
        {"MT cancel", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // Of all the fields given, only the account and the order id reach the text. The id
             // is written as a bare number, so it has to be an integer.
             return asTriple(api->cancelOrder({.acct = kMt,
                                               .origOrdUser = kMt,
                                               .origClOrdId = QStringLiteral("700555"),
                                               .ordType = OrderType::limit,
                                               .side = OrderSide::buy,
                                               .ordQty = 1000,
                                               .symbol = eur,
                                               .execDst = kDuzo,
                                               .tif = TimeInForce::GTC}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'type':72,'order':700555}}}")},
        {"MT replace leaves the order as it was", true,
         [](KorrinClientAPI *api, const SymbolPtr &) -> QCoro::Task<BizApiRet3> {
             // Only the id, the price and the two exits are set, because the MT form of a
             // replacement carries nothing else of the order. The side, symbol and quantity may
             // stay at their defaults.
             Order order;
             order.clOrdId = QStringLiteral("700556");
             order.px = 1.1;
             order.sl = 1.0;
             order.tp = 1.3;
             BizApiRet3 result = triple(co_await api->replaceOrder(kMt, &order));
             // The native replacement moves the id from clOrdId to origClOrdId; here both must be
             // untouched after the call. The false recorded below is the opposite of the native
             // mark, and requestText expects exactly that for an MT client.
             if (order.clOrdId == QLatin1String("700556") && order.origClOrdId.isEmpty()) {
                 result.data.insert(QStringLiteral("changedInPlace"), false);
             }
             co_return result;
         },
         json("{'MT':'OrdReq','Tok':'TOK','RequestInfo':{'login':50001,'trade':{'type':71,'order':700556,"
              "'price':1.1,'expiration':0,'sl':1.0,'tp':1.3}}}")},
        {"MT threshold goes out in the native form", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             // The native form counts units, so the quantity is '1000.0' and not the 100 volumes
             // an MT order would send, and the account is quoted. As this is a sell, the lower
             // bound 1.1 goes first, as px.
             return asTriple(api->placeOrder({.acct = kMt,
                                              .type = OrderType::threshold,
                                              .side = OrderSide::sell,
                                              .symbol = eur,
                                              .quantity = Decimal::fromUnits(1000, 0),
                                              .tif = TimeInForce::GTC,
                                              .execInst = ExecInst::AllOrNone,
                                              .upperBound = Decimal::fromUnits(12, 1),
                                              .lowerBound = Decimal::fromUnits(11, 1),
                                              .execDst = kDuzo,
                                              .tktType = TicketType::toOpen}));
         },
         json(
             "{'MT':'OrdReq','Tok':'TOK','OrdReq':{'user':'50001','acct':'50001','orgUser':'','orgClOrdId':''"
             ","
             "'clOrdId':'','sym':'EUR/USD','secType':'FOR','side':'2','cumQty':'0.0','orgOrdTag':'','qty':"
             "'1000.0','px':'1.1','type':'U','tif':'1','sl':'0.0','tp':'0.0','execDst':'DUZO','minQty':'0.0',"
             "'stopPx':'0.0','qtyRsrv':'0.0','maxShow':'0.0','execBrk':'','execInst':'G','px2':'1.2','txTime'"
             ":"
             "'20231114-22:13:20.000','handInst':'1','handlInst':'1','prnAgc':'true','slpg':'0.0','tktType':"
             "'0','tktNo':'','refTktNo':''}}")},
        {"MT merge goes out in the native form", true,
         [](KorrinClientAPI *api, const SymbolPtr &eur) {
             return asTriple(api->mergeTickets(kMt, eur, {QStringLiteral("1"), QStringLiteral("2")}));
         },
         json("{'MT':'TktsMergeReq','Tok':'TOK','TktsMergeReq':{'acct':'50001','sym':'EUR/"
              "USD','tktNo':'1,2'}}")},

        // ---- MT queries ---------------------------------------------------------------
        {"MT symbol list", true,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->querySymbolList(); },
         json("{'MT':'SymListReq','Tok':'TOK','UserInfo':{'login':50001}}")},
        {"MT account information", true,
         [](KorrinClientAPI *api, const SymbolPtr &) { return api->queryAccountInfo(kMt); },
         json("{'read_profile_from_bo_tbl':true,'MT':'GetAcctInfo','Tok':'TOK','UserInfo':{'login':50001,"
              "'mtSrvId':'1'}}")},
        {"MT tickets until the second day", true,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The end is the last second of the named day: two days have 172800 seconds, so 'to'
             // is 172799. The days member counts the single day from 1970/01/01 to the given date.
             return api->queryTickets(kMt, QStringLiteral("1970/01/02"));
         },
         json("{'MT':'TradeHisReq','Tok':'TOK','TradeHisReq':{'login':50001,'days':1,'to':172799,"
              "'query_criteria':'open'}}")},
        {"MT history within one day", true,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // Eighteen hours are less than a day, but the text asks for one day and not for zero.
             // The end 1717264800 is 2024-06-01 18:00 UTC. Of the two accounts only the first is
             // sent, because this form has room for one login.
             TradeHistoryRequest request;
             request.acctList = {kMt, QStringLiteral("50002")};
             request.startTime = utc(2024, 6, 1);
             request.endTime = utc(2024, 6, 1, 18);
             return api->queryTradeHistory(request);
         },
         json("{'MT':'TradeHisReq','Tok':'TOK','TradeHisReq':{'login':50001,'days':1,'to':1717264800,"
              "'query_criteria':'closed'}}")},
        {"MT history of ten days", true,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // Start and end are exactly ten days apart, hence 'days':10. The start itself is not
             // sent; the server gets the end, 1718096400, and the number of days before it.
             TradeHistoryRequest request;
             request.acctList = {kMt};
             request.startTime = utc(2024, 6, 1, 9);
             request.endTime = utc(2024, 6, 11, 9);
             return api->queryTradeHistory(request);
         },
         json("{'MT':'TradeHisReq','Tok':'TOK','TradeHisReq':{'login':50001,'days':10,'to':1718096400,"
              "'query_criteria':'closed'}}")},
        {"MT chart", true,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // The final false asks for the latest bars, so the end time given in the request
             // doesn't appear. A daily bar is a period of 1440 minutes, and 30 days of single
             // daily bars make the amount 30.
             return api->queryChart(
                 ChartRequest(18, QStringLiteral("EURUSD"), ChartType::daily, 30, utc(2023, 11, 14), 1),
                 QStringLiteral("chart"), false);
         },
         json("{'MT':'ChartHisReq','Tok':'TOK','ChartHisReq':{'reqId':18,'sym':'EURUSD','type':'0','days':'"
              "30',"
              "'groupSize':1,'period':1440,'amount':30}}")},
        {"MT chart page", true,
         [](KorrinClientAPI *api, const SymbolPtr &) {
             // With true the end time is sent, once as text and once as last_bar_t in epoch
             // seconds: 1699963200 is 2023-11-14 12:00 UTC. Bars of seven minutes give the period
             // 7, and one day of them is 1440 / 7 = 205.7, cut to the amount 205.
             return api->queryChart(
                 ChartRequest(19, QStringLiteral("EURUSD"), ChartType::minute, 1, utc(2023, 11, 14, 12), 7),
                 QStringLiteral("chart"), true);
         },
         json(
             "{'MT':'ChartHisReq','Tok':'TOK','ChartHisReq':{'reqId':19,'sym':'EURUSD','type':'1','days':'1',"
             "'groupSize':7,'period':7,'endTime':'20231114-12:00:00','amount':205,'ref_pos':{'offset':0,"
             "'last_bar_t':1699963200}}}")},
    };
}

} // namespace

// Runs one simulated broker and two clients, one native and one MT, for the whole test class,
// because signing in is needed just once. The broker's request tap collects bodies in m_bodies; a
// test makes a call, then reads them through takeBodies. Subscriptions and the session carry over
// from one test to the next, so the order of tests matters for symbols that are subscribed.
class TestRequestTexts : public QObject
{
    Q_OBJECT

    ManualClock m_clock{kNow};
    // Created in initTestCase and released after the clients that talk to it.
    std::unique_ptr<SimBroker> m_sim;
    // Raw request bodies of both clients in the order the broker received them. They still hold
    // the real session token until takeBodies replaces it.
    QList<QByteArray> m_bodies;
    // Given to the native client through its options and held here as well, so it outlives that
    // client.
    std::shared_ptr<RecordingBizMsgHandler> m_nativeHandler;
    std::shared_ptr<RecordingBizMsgHandler> m_mtHandler;
    // The clients' REST posts go through it; it outlives them.
    HttpUtils m_http;
    // Null until signed in, and still null if signing in failed. Declared after m_http, so even
    // without cleanupTestCase the clients would be destroyed before it.
    std::unique_ptr<ZendraClientBiz> m_native;
    std::unique_ptr<ZendraClientBiz> m_mt;

    // Signs a client in completely and returns it, or null when any step fails. It needs the
    // broker running and its certificate authority trusted. The server version picks the dialect:
    // 0 is used for the native login and 5 for the MT one.
    std::unique_ptr<ZendraClientBiz> signIn(const QString &login, int serverVersion,
                                            const std::shared_ptr<RecordingBizMsgHandler> &handler)
    {
        ZendraClientBiz::Options options;
        options.bizMsgHandler = handler;
        options.serverVersion = serverVersion;
        options.host = m_sim->tradingAddress();
        options.account = login;
        options.httpPoster = std::make_shared<HttpUtilsMds>(m_http);
        auto client = std::make_unique<ZendraClientBiz>(std::move(options));
        // The login goes over REST first, and its answer is what the WebSocket setup starts from,
        // so the two calls can't be swapped.
        const BizApiRet3 rest = QCoro::waitFor(client->api()->login(login, kPassword));
        // The steps are joined by ||, so a failure ends the chain and the later steps aren't
        // tried. The last one keeps the event loop running for up to ten seconds until initDone is
        // set; a test that used the client earlier could meet an empty symbol list.
        if (!rest.success || !QCoro::waitFor(client->api()->loginSuccessAndInitWS(rest)).success ||
            !QTest::qWaitFor([&client]() { return client->basicBiz()->initDone; }, 10000)) {
            return nullptr;
        }
        return client;
    }

    // Null if that sign-in failed. initTestCase fails in that case and QTest then runs no test
    // function, so the tests don't check for it.
    ZendraClientBiz *client(bool mt) const { return mt ? m_mt.get() : m_native.get(); }

    // Each client has its own symbol list, and the two EUR/USD symbols differ, for instance in
    // qtyPerVolume. An order should be given the symbol of the client that sends it.
    SymbolPtr eur(bool mt) const { return client(mt)->symDict()->findSymByName(QStringLiteral("EUR/USD")); }

    // The bodies received since the last call, with the session token as TOK.
    QList<QByteArray> takeBodies(bool mt)
    {
        // The token belongs to one client's session. With the wrong value of mt the real token
        // would stay in the text and the comparison with the golden text would fail.
        const QByteArray token = client(mt)->api()->loginInfo.tok.toUtf8();
        QList<QByteArray> bodies;
        // The loop variable is a copy on purpose, because replace() changes the array it is called
        // on.
        for (QByteArray body : std::as_const(m_bodies)) {
            bodies << body.replace(token, "TOK");
        }
        // Emptied so that the next call reports only newer requests. noRequestWithoutAForm relies
        // on this to tell a second subscription from the first.
        m_bodies.clear();
        return bodies;
    }

private Q_SLOTS:
    // The order matters: time zone, trusted authority and clock have to be in place before the
    // broker starts and the clients sign in over TLS. A failure here keeps the test functions from
    // running, but cleanupTestCase still runs.
    void initTestCase()
    {
        // New orders carry the local time; the golden texts are written in UTC.
        qputenv("TZ", "UTC");
        // Makes the C library read the changed TZ variable; setting the variable alone may leave
        // it with the old zone.
        tzset();
        TestCa::trustInDefaultConfiguration();
        // Hands over only a pointer to the member, so the clock must stay installed no longer than
        // this object lives; cleanupTestCase takes it out again.
        AppClock::install(&m_clock);
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        // The certificate comes from the test authority trusted above; without that step the
        // clients would reject the TLS connection.
        QVERIFY(m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey()));
        // Set before the sign-ins, so their requests are collected too. init() drops them before
        // the first test row.
        m_sim->tradingServer().setRequestTap([this](const QByteArray &body) { m_bodies << body; });
        m_nativeHandler = std::make_shared<RecordingBizMsgHandler>();
        m_mtHandler = std::make_shared<RecordingBizMsgHandler>();
        m_native = signIn(kNative, 0, m_nativeHandler);
        QVERIFY(m_native);
        m_mt = signIn(kMt, 5, m_mtHandler);
        QVERIFY(m_mt);
        // Looks the symbol up once in each list, so a missing one fails here with a clear place
        // and not as a null pointer in some later case.
        QVERIFY(eur(false));
        QVERIFY(eur(true));
        // The volumes in the MT golden texts rest on this number, such as 1000 units becoming 100.
        // If the symbol's lot or step changed, this line would say so before dozens of texts fail.
        QCOMPARE(eur(true)->qtyPerVolume, 10.0);
    }

    // Takes things down in the reverse order of their setup: clients, then broker, then clock. It
    // also has to cope with a setup that stopped halfway.
    void cleanupTestCase()
    {
        for (ZendraClientBiz *c : {m_native.get(), m_mt.get()}) {
            // A client is null if its sign-in failed or was never reached.
            if (c) {
                c->stop();
            }
        }
        m_clock.advance(1000);
        // The clients go before the broker, so none of them is left connected to a server that no
        // longer exists.
        m_native.reset();
        m_mt.reset();
        m_sim.reset();
        // The installed clock is a member of this object, so the pointer must be withdrawn before
        // the object is destroyed.
        AppClock::install(nullptr);
    }

    // QTest calls this before each data row. A body that came in after the last check of the row
    // before would otherwise be counted against this one.
    void init() { m_bodies.clear(); }

    // QTest pairs each test with the slot of the same name ending in _data and runs that one first
    // to get the rows.
    void requestText_data();
    void requestText();
    void noRequestWithoutAForm_data();
    void noRequestWithoutAForm();
    void refusedInsteadOfBrokenJson_data();
    void refusedInsteadOfBrokenJson();
};

// A row holds just the index of its case. The case itself, with its callable, is fetched again
// from cases() by the test.
void TestRequestTexts::requestText_data()
{
    QTest::addColumn<int>("index");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i) {
        // The name is passed as an argument and not as the format, so a percent sign in a case
        // name would do no harm.
        QTest::addRow("%s", all.at(i).name) << i;
    }
}

// Runs one case on its client and compares the single body the broker received with the golden
// text. The server's verdict on the request is not judged, so a case may be one that the broker
// refuses.
void TestRequestTexts::requestText()
{
    QFETCH(int, index);
    // A copy, because the list returned by cases() is gone at the end of this statement.
    const Case c = cases().at(index);
    // The symbol is a temporary passed by reference, and the two replace cases are coroutines that
    // keep only that reference. It stays valid because waitFor blocks within the same full
    // expression, so the temporary lives until the task is done.
    const BizApiRet3 result = QCoro::waitFor(c.call(client(c.mt)->api(), eur(c.mt)));
    const QList<QByteArray> bodies = takeBodies(c.mt);
    // Exactly one: none would mean the call was refused locally, two that it sent something extra.
    // Checking this first also makes the access to the first body below valid.
    QCOMPARE(bodies.size(), 1);
    QCOMPARE(bodies.first(), c.expected);
    // The triple answers the server's word, whatever it was.
    QVERIFY(result.success || !result.message.isEmpty());
    // Only the two replace cases set this entry. The native client must report true and the MT
    // client false, so the negated value has to equal mt: for native !true equals false, for MT
    // !false equals true.
    if (result.data.contains(QStringLiteral("changedInPlace"))) {
        QVERIFY(!result.data.value(QStringLiteral("changedInPlace")).toBool() == c.mt);
    }
}

// Calls that are answered by the client itself. The number in 'which' selects the call in the
// switch of the test, so rows and switch have to be changed together.
void TestRequestTexts::noRequestWithoutAForm_data()
{
    QTest::addColumn<bool>("mt");
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addRow("MT open orders") << true << 0 << false << "MT doesn't support queryOpenOrders";
    QTest::addRow("MT net positions") << true << 1 << false << "MT doesn't support queryNetPosition";
    QTest::addRow("empty quote batch") << false << 2 << false << "Symbols is empty";
    // The one row that succeeds: the symbol is already subscribed, so there is nothing to send and
    // the caller still gets a yes. The message names the symbol with its security type in front,
    // FOR.GBP/USD.
    QTest::addRow("second level 2 subscriber")
        << false << 3 << true << "L2 for FOR.GBP/USD is already subscribed";
    QTest::addRow("pricing domain not granted")
        << false << 4 << false << "Permission violation, user 10001 does not allowed to access domain VIP";
}

// Makes one call and checks both halves of the answer, the exact message and the absence of any
// request at the broker.
void TestRequestTexts::noRequestWithoutAForm()
{
    QFETCH(bool, mt);
    QFETCH(int, which);
    QFETCH(bool, success);
    QFETCH(QString, message);
    KorrinClientAPI *api = client(mt)->api();
    // Taken from the native list whatever the row, since only the native row 3 uses it. It is
    // GBP/USD because requestText has already subscribed EUR/USD on the same client, and a first
    // subscriber is needed here.
    const SymbolPtr gbp = client(false)->symDict()->findSymByName(QStringLiteral("GBP/USD"));
    if (which == 3) {
        // The first subscriber sends the request; the second only counts.
        QVERIFY(QCoro::waitFor(api->subscribeMarketData(gbp)).success);
        // Besides checking that the first subscription was sent, this empties the list, so the
        // final check sees the second one alone.
        QCOMPARE(takeBodies(mt).size(), 1);
    }
    BizApiRet3 result;
    switch (which) {
    case 0:
        result = QCoro::waitFor(api->queryOpenOrders(kMt));
        break;
    case 1:
        result = QCoro::waitFor(api->queryNetPosition(kMt));
        break;
    case 2:
        // An empty list of names has no meaningful request, so it is turned down before one is
        // built.
        result = QCoro::waitFor(api->subscribeMarketDataBatchRequest({}));
        break;
    case 3:
        result = QCoro::waitFor(api->subscribeMarketData(gbp));
        break;
    default:
        result = QCoro::waitFor(api->changePricingDomain(QStringLiteral("VIP")));
        break;
    }
    QCOMPARE(result.success, success);
    // The whole message is compared, so rewording one in the client means changing the row as
    // well.
    QCOMPARE(result.message, message);
    QVERIFY(result.data.isEmpty());
    QVERIFY(takeBodies(mt).isEmpty());
}

// The reason is only a part of the expected message. The rows are matched by number to the switch
// in the test, where the last one, 6, is the default branch.
void TestRequestTexts::refusedInsteadOfBrokenJson_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("reason");
    QTest::addRow("MT order for a login with a member injected") << 0 << "is not an integer";
    QTest::addRow("MT cancel of an order id that is no number") << 1 << "is not an integer";
    QTest::addRow("MT close of a ticket id that is no number") << 2 << "is not an integer";
    QTest::addRow("MT ticket query for a login that is no number") << 3 << "is not an integer";
    QTest::addRow("native history of an account that is no number") << 4 << "account list";
    QTest::addRow("MT history of an account that is no number") << 5 << "is not an integer";
    QTest::addRow("native cancel-replace with a price that is no number") << 6 << "not a finite number";
}

// Each call has one value that can't be written as the number its place in the JSON demands. The
// call must fail with the reason and send nothing, instead of putting the text in as it stands.
void TestRequestTexts::refusedInsteadOfBrokenJson()
{
    QFETCH(int, which);
    QFETCH(QString, reason);
    KorrinClientAPI *mt = m_mt->api();
    KorrinClientAPI *native = m_native->api();
    const SymbolPtr symbol = eur(true);
    TradeHistoryRequest history;
    // Shared by rows 4 and 5. Copied unchecked into the native account list, this text would end
    // the array and open another: [10001],"x":[1]. The result would still be well-formed JSON, so
    // only a check of the value itself can catch it.
    history.acctList = {QStringLiteral("10001],\"x\":[1")};
    history.startTime = utc(2024, 1, 1);
    history.endTime = utc(2024, 1, 2);
    BizApiRet3 result;
    switch (which) {
    case 0:
        // Written as a bare number this would give 'login':50001 followed by a member x, again
        // valid JSON that the server would read differently.
        result = triple(QCoro::waitFor(mt->placeOrder({.acct = QStringLiteral("50001,\"x\":1"),
                                                       .type = OrderType::market,
                                                       .side = OrderSide::buy,
                                                       .symbol = symbol,
                                                       .quantity = Decimal::fromUnits(1000, 0),
                                                       .tif = TimeInForce::IOC,
                                                       .execInst = ExecInst::AllOrNone,
                                                       .execDst = kDuzo,
                                                       .tktType = TicketType::toOpen})));
        break;
    case 1:
        // The brace would close the trade object too early, as the id stands there as a bare
        // number.
        result = triple(QCoro::waitFor(mt->cancelOrder({.acct = kMt,
                                                        .origOrdUser = kMt,
                                                        .origClOrdId = QStringLiteral("1}"),
                                                        .ordType = OrderType::limit,
                                                        .side = OrderSide::buy,
                                                        .ordQty = 1000,
                                                        .symbol = symbol,
                                                        .execDst = kDuzo,
                                                        .tif = TimeInForce::GTC})));
        break;
    case 2:
        // The ticket starts with digits, so a conversion that stops at the first other character
        // would take it for 12 and close the wrong ticket. The whole text has to be a number.
        result = triple(QCoro::waitFor(mt->placeOrder({.acct = kMt,
                                                       .type = OrderType::market,
                                                       .side = OrderSide::sell,
                                                       .symbol = symbol,
                                                       .quantity = Decimal::fromUnits(1000, 0),
                                                       .tif = TimeInForce::IOC,
                                                       .execInst = ExecInst::PartialFill,
                                                       .execDst = kDuzo,
                                                       .tktId = QStringLiteral("12a"),
                                                       .tktType = TicketType::toClose})));
        break;
    case 3:
        // 5e3 is a valid JSON number and would read as 5000, yet it is no integer text, so asking
        // merely for a number would not be enough for a login.
        result = QCoro::waitFor(mt->queryTickets(QStringLiteral("5e3"), QStringLiteral("2024/01/01")));
        break;
    case 4:
        result = QCoro::waitFor(native->queryTradeHistory(history));
        break;
    case 5:
        result = QCoro::waitFor(mt->queryTradeHistory(history));
        break;
    default: {
        // A draft holds decimals only; a cancel-replace carries the order's own numbers.
        Order order;
        order.acct = kNative;
        order.clOrdId = QStringLiteral("A2");
        order.symbol = eur(false);
        order.side = OrderSide::buy;
        order.ordType = OrderType::limit;
        order.ordQty = 1000;
        // JSON has no way to write a value that is no number. The other fields are filled as for a
        // normal replacement, so the price is left as the reason for the refusal.
        order.px = qQNaN();
        result = triple(QCoro::waitFor(native->replaceOrder(kNative, &order)));
        break;
    }
    }
    QVERIFY(!result.success);
    // Only part of the message is compared, and on a mismatch the full one is printed, as QVERIFY
    // alone would show just the expression.
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    QVERIFY(result.data.isEmpty());
    // Rows 4 and 6 use the native client and the others the MT one. The collected bodies come from
    // both clients, so a request sent by either would make this fail.
    QVERIFY(takeBodies(which == 4 || which == 6 ? false : true).isEmpty());
}

// No window system is needed, but the event loop of the core application is, since the waits for
// replies run on it.
QTEST_GUILESS_MAIN(TestRequestTexts)
#include "tst_request_texts.moc"
