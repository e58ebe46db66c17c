#pragma once

#include "zendra_mds/communication/connection_status.h"

#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <optional>

// Enumerations of the trading-server client. The numeric value of a member
// is its index, which code elsewhere relies on (the gaps are deliberate).
// Where a member travels on the wire, the readers below map the server's
// code to a member and fall back to the enumeration's na member.
namespace BizObjDef {
Q_NAMESPACE

// The transport and login state (ConnectionStatus) is the transport's own.
using ConnectionDef::ConnectionStatus;

enum class LoginInitSequences {
    LoginToREST = 1,
    LoginToWebsocket = 2,
    GetAccountInfo = 3,
    GetSymbolInfo = 4,
    InitDone = 5,
};
Q_ENUM_NS(LoginInitSequences)

enum class ExecutionMode { na = 0, ticket = 1, position = 2 };
Q_ENUM_NS(ExecutionMode)

// Why a symbol needs quotes.
enum class EssentialSymbolType {
    market = 0,
    favorite = 1,
    chart = 2,
    order = 3,
    ticket = 4,
    position = 5,
    priceAlert = 6,
    special = 7,
};
Q_ENUM_NS(EssentialSymbolType)

enum class SymbolQuoteChangeType { none = 0, up = 1, down = 2 };
Q_ENUM_NS(SymbolQuoteChangeType)

// L1 is a "Q" quote, L2 an "MD" depth update.
enum class MarketDataType { na = 0, L1 = 1, L2 = 2 };
Q_ENUM_NS(MarketDataType)

// Which MT list a ticket came from.
enum class MtTradeRecordType { na = 0, deal = 2, position = 3 };
Q_ENUM_NS(MtTradeRecordType)

// The login's "clientType"; the value is the index.
enum class ClientAppType { na = 0, zendra7Win = 9, zendra7Web = 10 };
Q_ENUM_NS(ClientAppType)

// Written as its code text: "1", "2", "3", "U" (na: empty).
enum class OrderType { na = 0, market = 1, limit = 2, stop = 3, threshold = 4 };
Q_ENUM_NS(OrderType)

// FIX HandlInst 1, 2, 3. The first member is named autoPrivate because
// "auto" is a keyword.
enum class HandInst { autoPrivate = 0, autoPublic = 1, manual = 2 };
Q_ENUM_NS(HandInst)

enum class OrderMsgType {
    TypeNew = 0,
    TypeCancel = 1,
    TypeCancelReplace = 4,
    TypeNewConfirm = 5,
    TypeCancelConfirm = 6,
    TypeNewReject = 7,
};
Q_ENUM_NS(OrderMsgType)

enum class SecSubtypeCFD { Indices = 0, Cryptos = 1, SingleStock = 2, Futures = 3, FX = 4 };
Q_ENUM_NS(SecSubtypeCFD)
enum class SecSubtypeCrypto { Spot = 0, Swaps = 1, Futures = 2, Options = 3, Indices = 4 };
Q_ENUM_NS(SecSubtypeCrypto)
enum class SecSubtypeFutures { Index = 0, Commodity = 1, FX = 2, SingleStock = 3, Crypto = 4 };
Q_ENUM_NS(SecSubtypeFutures)

// FIX ExecInst letters, plus Netting "v" and PartialFill "u".
enum class ExecInst {
    NA = 0,
    NotHeld,
    Work,
    GoAlong,
    OverTheDay,
    Held,
    ParticipateDoNotInit,
    StrictScale,
    TryToScale,
    StayOnBidSide,
    StayOnOfferSide,
    NoCross,
    OKToCross,
    CallFirst,
    PercentOfVolume,
    DoNotIncrease,
    DoNotReduce,
    AllOrNone,
    ReinstateOnSystemFailure,
    InstitutionsOnly,
    ReinstateOnTradingHalt,
    CancelOnTradingHalt,
    LastPeg,
    MidPricePeg,
    NonNegotiable,
    OpeningPeg,
    MarketPeg,
    CancelOnSystemFailure,
    PrimaryPeg,
    Suspend,
    FixedPegToLocalBestBidOrOfferAtTimeOfOrder,
    CustomerDisplayInstruction,
    Netting,
    PegToVWAP,
    TradeAlong,
    TryToStop,
    CancelIfNotBest,
    TrailingStopPeg,
    StrictLimit,
    IgnorePriceValidityChecks,
    PegToLimitPrice,
    WorkToTargetStrategy,
    PartialFill,
};
Q_ENUM_NS(ExecInst)

enum class OrderSide { na = 0, buy = 1, sell = 2 };
Q_ENUM_NS(OrderSide)

// Written as the index (the FIX TimeInForce code).
enum class TimeInForce { na = 0, GTC = 1, na2 = 2, IOC = 3, FOK = 4 };
Q_ENUM_NS(TimeInForce)

// Written as idx: -1, 0, 1.
enum class TicketType { na = 0, toOpen = 1, toClose = 2 };
Q_ENUM_NS(TicketType)

enum class OrderStatus {
    New = 0,
    PartiallyFilled,
    Filled,
    DoneForDay,
    Canceled,
    Replaced,
    PendingCancel,
    Stopped,
    Rejected,
    Suspended,
    PendingNew,
    Calculated,
    Expired,
    AcceptedForBidding,
    PendingReplace,
    NA,
};
Q_ENUM_NS(OrderStatus)

enum class ExecType {
    New = 0,
    PartialFill,
    Fill,
    DoneForDay,
    Canceled,
    Replaced,
    PendingCancel,
    Stopped,
    Rejected,
    Suspended,
    PendingNew,
    Calculated,
    Expired,
    Restated,
    PendingReplace,
    Trade,
    TradeCorrect,
    TraceCancel,
    OrderStatus,
    Allocated,
    Distributed,
    NA,
};
Q_ENUM_NS(ExecType)

enum class Method { NA = 0, NEW, PUT, DEL, POST };
Q_ENUM_NS(Method)

enum class OrderTagType { na = 0, vz7, oco, liquidation, vz5, autoHedging };
Q_ENUM_NS(OrderTagType)

// What an execution report acts on.
enum class ActionType { neutral = 0, order = 1, ticket = 2 };
Q_ENUM_NS(ActionType)

// Effect of an execution bundle.
enum class OrderActionType { neutral = 0, open = 1, close = 2 };
Q_ENUM_NS(OrderActionType)

enum class NetPositionType { na = 0, OpenBuy, OpenSell, CloseBuy, CloseSell };
Q_ENUM_NS(NetPositionType)

enum class TicketStatus { open = 0, partiallyClosed, closed, na };
Q_ENUM_NS(TicketStatus)

// MT deal action code n is the member of index n + 1.
enum class MtDealAction {
    na = 0,
    buy,
    sell,
    balance,
    credit,
    charge,
    correction,
    bonus,
    commission,
    commissionDaily,
    commissionMonthly,
    agentDaily,
    agentMonthly,
    interestRate,
    buyCanceled,
    sellCanceled,
    dividend,
    dividendFranked,
    tax,
    agent,
    soCompensation,
    soCompensationCredit,
};
Q_ENUM_NS(MtDealAction)

// The symbol's security type number is the index.
enum class SecurityType {
    na = 0,
    Stock,
    Options,
    FOR,
    Futures,
    Metals,
    NDF,
    CFD,
    PhysicalForex,
    FXSwap,
    FXForward,
    Bond,
    Crypto,
};
Q_ENUM_NS(SecurityType)

enum class LoginCategory { regular = 0, user, account };
Q_ENUM_NS(LoginCategory)

// Written as the index in a chart request's "type".
enum class ChartType { daily = 0, minute, na };
Q_ENUM_NS(ChartType)

} // namespace BizObjDef

using BizObjDef::ActionType;
using BizObjDef::ChartType;
using BizObjDef::ClientAppType;
using BizObjDef::EssentialSymbolType;
using BizObjDef::ExecInst;
using BizObjDef::ExecType;
using BizObjDef::ExecutionMode;
using BizObjDef::HandInst;
using BizObjDef::LoginCategory;
using BizObjDef::LoginInitSequences;
using BizObjDef::MarketDataType;
using BizObjDef::Method;
using BizObjDef::MtDealAction;
using BizObjDef::MtTradeRecordType;
using BizObjDef::NetPositionType;
using BizObjDef::OrderActionType;
using BizObjDef::OrderMsgType;
using BizObjDef::OrderSide;
using BizObjDef::OrderStatus;
using BizObjDef::OrderTagType;
using BizObjDef::OrderType;
using BizObjDef::SecSubtypeCFD;
using BizObjDef::SecSubtypeCrypto;
using BizObjDef::SecSubtypeFutures;
using BizObjDef::SecurityType;
using BizObjDef::SymbolQuoteChangeType;
using BizObjDef::TicketStatus;
using BizObjDef::TicketType;
using BizObjDef::TimeInForce;

// ---- names ------------------------------------------------------------------

// The member's name ("connected"), as log lines show a state.
template<typename E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

// The text form "ConnectionStatus.connected".
template<typename E>
QString enumText(E value)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    return QString::fromLatin1(meta.enumName()) + QLatin1Char('.') +
           QString::fromLatin1(meta.valueToKey(int(value)));
}

// ---- readers (server code -> member) ----------------------------------------
// Text readers look at the first character only; an empty text or none gives
// the fallback member.

// "1", "B", "b" buy; "2", "S", "s" sell.
OrderSide orderSideFrom(QStringView code);
// "0" na, "1" market, "2" limit, "3" stop, "U" threshold.
OrderType orderTypeFrom(QStringView code);
// "0" to "4" by index.
TimeInForce timeInForceFrom(QStringView code);
// FIX OrdStatus "0"-"9", "A"-"E"; otherwise NA.
OrderStatus orderStatusFrom(QStringView code);
// FIX ExecType "0"-"9", "A"-"K"; otherwise NA.
ExecType execTypeFrom(QStringView code);
// The member whose letter it is; "V" is also Netting.
ExecInst execInstFrom(QStringView code);
// Exact member name, case included ("new" is NA).
Method methodFrom(QStringView name);
OrderTagType orderTagTypeFrom(QStringView tag);
// Member name ignoring case.
ExecutionMode executionModeFrom(QStringView name);
// "0" toOpen, "1" toClose.
TicketType ticketTypeFrom(QStringView code);
// "1" autoPrivate, "2" autoPublic, "3" manual; anything else autoPrivate.
HandInst handInstFrom(QStringView code);
// "0" daily, "1" minute (whole text).
ChartType chartTypeFrom(QStringView code);

NetPositionType netPositionTypeFrom(std::optional<qint64> type);
TicketStatus ticketStatusFrom(std::optional<qint64> status);
// Deal action code n -> member n + 1; outside 0 to 20: na.
MtDealAction mtDealActionFrom(qint64 cmd);
// Outside 0 to 12: na.
SecurityType securityTypeFrom(qint64 code);
LoginCategory loginCategoryFrom(std::optional<qint64> code);
// "ActionType" 0 order, 1 ticket, otherwise neutral.
ActionType actionTypeFrom(std::optional<qint64> code);
// "ActionType" 0 open, 1 close, otherwise neutral.
OrderActionType orderActionTypeFrom(std::optional<qint64> code);

std::optional<SecSubtypeCFD> secSubtypeCFDFrom(qint64 code);
std::optional<SecSubtypeCrypto> secSubtypeCryptoFrom(qint64 code);
std::optional<SecSubtypeFutures> secSubtypeFuturesFrom(qint64 code);

// ---- writers (member -> wire) -----------------------------------------------

// -1, 0, 1 for the members of index 0, 1, 2.
int idx(TicketType value);
int idx(ActionType value);
int idx(OrderActionType value);

QString wireCode(OrderType value);
QString wireCode(ExecInst value);
// The index: "0", "1", "2".
QString wireCode(OrderSide value);
QString wireCode(TimeInForce value);
// idx: "-1", "0", "1".
QString wireCode(TicketType value);
// "1", "2", "3".
QString wireCode(HandInst value);

int wireValue(ClientAppType member);
int wireValue(HandInst member);
int wireValue(OrderMsgType member);
int wireValue(SecSubtypeCFD member);
int wireValue(SecSubtypeCrypto member);
int wireValue(SecSubtypeFutures member);

// Security class text of order requests: Stock "CS", FOR and Metals "FOR",
// CFD "CFD", Crypto "CRYPTO", every other member "Unknown".
QString securityClassText(SecurityType type);
