/*
 * Translates between the codes and texts exchanged with the server and the client's enumeration
 * members. Readers take a text or number, reduce it to one character, a whole text or a
 * range-checked number, and answer a fallback member or nullopt when nothing matches. Writers go
 * the other way, by offset arithmetic, a switch or a small table indexed by the member's value.
 * The functions keep no mutable state and need no call order, but many cast directly between
 * number and member, so reordering an enumeration changes the codes here without a compile error.
 */
#include "zendra_mds/business/biz_obj_def.h"

#include <array>

namespace {

// An empty text gives the null character, which matches no case label, digit or letter range
// below, so callers reach their fallback without testing for emptiness.
QChar firstChar(QStringView code)
{
    return code.isEmpty() ? QChar() : code.front();
}

// Letters of ExecInst by index; NA has none.
constexpr std::array<char16_t, 43> kExecInstLetters = {
    u'\0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'0', u'A', u'B', u'C', u'D',
    u'E',  u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O', u'P', u'Q', u'R', u'S',
    u'T',  u'U', u'v', u'W', u'X', u'Y', u'Z', u'a', u'b', u'c', u'd', u'e', u'u',
};

// Accepts ASCII digits only and answers -1 for anything else, so callers must check the sign
// before casting the result to a member.
int digitValue(QChar ch)
{
    return ch >= u'0' && ch <= u'9' ? ch.unicode() - u'0' : -1;
}

} // namespace

OrderSide orderSideFrom(QStringView code)
{
    switch (firstChar(code).unicode()) {
    case u'1':
    case u'B':
    case u'b':
        return OrderSide::buy;
    case u'2':
    case u'S':
    case u's':
        return OrderSide::sell;
    default:
        return OrderSide::na;
    }
}

OrderType orderTypeFrom(QStringView code)
{
    switch (firstChar(code).unicode()) {
    case u'1':
        return OrderType::market;
    case u'2':
        return OrderType::limit;
    case u'3':
        return OrderType::stop;
    case u'U':
        return OrderType::threshold;
    default:
        return OrderType::na;
    }
}

TimeInForce timeInForceFrom(QStringView code)
{
    const int digit = digitValue(firstChar(code));
    // Only the first character counts, so "10" reads as GTC; "7" is a digit but out of range and
    // gives na.
    return digit >= 0 && digit <= 4 ? TimeInForce(digit) : TimeInForce::na;
}

OrderStatus orderStatusFrom(QStringView code)
{
    const QChar ch = firstChar(code);
    if (const int digit = digitValue(ch); digit >= 0) {
        return OrderStatus(digit);
    }
    // Letters continue the numbering after the digits: "C" gives 10 + 2 = 12, Expired. The upper
    // bound must stay at the last real status, since the next index is NA.
    if (ch >= u'A' && ch <= u'E') {
        return OrderStatus(10 + (ch.unicode() - u'A'));
    }
    return OrderStatus::NA;
}

ExecType execTypeFrom(QStringView code)
{
    const QChar ch = firstChar(code);
    if (const int digit = digitValue(ch); digit >= 0) {
        return ExecType(digit);
    }
    // Same scheme as the order status but reaching further: "F" gives 10 + 5 = 15, Trade.
    if (ch >= u'A' && ch <= u'K') {
        return ExecType(10 + (ch.unicode() - u'A'));
    }
    return ExecType::NA;
}

ExecInst execInstFrom(QStringView code)
{
    const QChar ch = firstChar(code);
    if (ch.isNull()) {
        return ExecInst::NA;
    }
    // The table holds only the lowercase letter for Netting, so the uppercase one is accepted
    // here; wireCode writes it back as "v".
    if (ch == u'V') {
        return ExecInst::Netting;
    }
    // Starts at 1 because entry 0 is the empty slot of NA. The match is case-sensitive: "U" is
    // index 31, "u" is index 42, PartialFill.
    for (size_t i = 1; i < kExecInstLetters.size(); ++i) {
        if (kExecInstLetters[i] == ch.unicode()) {
            return ExecInst(int(i));
        }
    }
    return ExecInst::NA;
}

// Compares with the member names from Qt's meta-object data, so renaming a member changes which
// text is accepted.
Method methodFrom(QStringView name)
{
    const QMetaEnum meta = QMetaEnum::fromType<Method>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name == QLatin1StringView(meta.key(i))) {
            return Method(meta.value(i));
        }
    }
    return Method::NA;
}

OrderTagType orderTagTypeFrom(QStringView tag)
{
    if (tag.isEmpty()) {
        return OrderTagType::na;
    }
    // The one tag matched by prefix, so any suffix is accepted; the tags below must match in full.
    if (tag.startsWith(u"KR.ORD.USER")) {
        return OrderTagType::vz7;
    }
    if (tag == u"RISK_OCO") {
        return OrderTagType::oco;
    }
    if (tag == u"ZENDRA") {
        return OrderTagType::vz5;
    }
    if (tag == u"RISK_LIQUIDATION") {
        return OrderTagType::liquidation;
    }
    if (tag == u"AUTO_HEDGING") {
        return OrderTagType::autoHedging;
    }
    return OrderTagType::na;
}

ExecutionMode executionModeFrom(QStringView name)
{
    if (name.isEmpty()) {
        return ExecutionMode::na;
    }
    const QMetaEnum meta = QMetaEnum::fromType<ExecutionMode>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (name.compare(QLatin1StringView(meta.key(i)), Qt::CaseInsensitive) == 0) {
            return ExecutionMode(meta.value(i));
        }
    }
    return ExecutionMode::na;
}

TicketType ticketTypeFrom(QStringView code)
{
    switch (firstChar(code).unicode()) {
    case u'0':
        return TicketType::toOpen;
    case u'1':
        return TicketType::toClose;
    default:
        return TicketType::na;
    }
}

HandInst handInstFrom(QStringView code)
{
    switch (firstChar(code).unicode()) {
    case u'2':
        return HandInst::autoPublic;
    case u'3':
        return HandInst::manual;
    // There is no na member, so "1", an empty text and unknown codes all end here.
    default:
        return HandInst::autoPrivate;
    }
}

ChartType chartTypeFrom(QStringView code)
{
    // Compares the whole text, so "10" is na and not minute.
    if (code == u"0") {
        return ChartType::daily;
    }
    if (code == u"1") {
        return ChartType::minute;
    }
    return ChartType::na;
}

NetPositionType netPositionTypeFrom(std::optional<qint64> type)
{
    return type && *type >= 0 && *type <= 4 ? NetPositionType(*type) : NetPositionType::na;
}

TicketStatus ticketStatusFrom(std::optional<qint64> status)
{
    // A missing status must not become 0, which is the real member open; na sits at index 3
    // instead.
    return status && *status >= 0 && *status <= 3 ? TicketStatus(*status) : TicketStatus::na;
}

MtDealAction mtDealActionFrom(qint64 cmd)
{
    // The shift keeps index 0 free for na: command 2 becomes index 3, balance.
    return cmd >= 0 && cmd <= 20 ? MtDealAction(cmd + 1) : MtDealAction::na;
}

SecurityType securityTypeFrom(qint64 code)
{
    return code >= 0 && code <= 12 ? SecurityType(code) : SecurityType::na;
}

LoginCategory loginCategoryFrom(std::optional<qint64> code)
{
    // An empty optional never equals a number, so a missing code falls through to regular.
    if (code == 1) {
        return LoginCategory::user;
    }
    if (code == 2) {
        return LoginCategory::account;
    }
    return LoginCategory::regular;
}

ActionType actionTypeFrom(std::optional<qint64> code)
{
    // Code 0 is order although index 0 is neutral; idx performs the reverse mapping.
    if (code == 0) {
        return ActionType::order;
    }
    if (code == 1) {
        return ActionType::ticket;
    }
    return ActionType::neutral;
}

OrderActionType orderActionTypeFrom(std::optional<qint64> code)
{
    if (code == 0) {
        return OrderActionType::open;
    }
    if (code == 1) {
        return OrderActionType::close;
    }
    return OrderActionType::neutral;
}

// Answers nullopt because index 0 is a real subtype. The three subtype readers use separate
// ranges, 1 to 5, 10 to 14 and 20 to 24, so a code fits at most one of them.
std::optional<SecSubtypeCFD> secSubtypeCFDFrom(qint64 code)
{
    if (code >= 1 && code <= 5) {
        return SecSubtypeCFD(code - 1);
    }
    return std::nullopt;
}

std::optional<SecSubtypeCrypto> secSubtypeCryptoFrom(qint64 code)
{
    if (code >= 10 && code <= 14) {
        return SecSubtypeCrypto(code - 10);
    }
    return std::nullopt;
}

std::optional<SecSubtypeFutures> secSubtypeFuturesFrom(qint64 code)
{
    if (code >= 20 && code <= 24) {
        return SecSubtypeFutures(code - 20);
    }
    return std::nullopt;
}

// ---- writers ----------------------------------------------------------------

namespace {
// Indexed without a bounds check by the three idx overloads, so their enumerations must keep
// exactly the values 0, 1 and 2.
constexpr std::array<int, 3> kIdx = {-1, 0, 1};
}

int idx(TicketType value)
{
    return kIdx[size_t(value)];
}

int idx(ActionType value)
{
    return kIdx[size_t(value)];
}

int idx(OrderActionType value)
{
    return kIdx[size_t(value)];
}

QString wireCode(OrderType value)
{
    switch (value) {
    case OrderType::market:
        return QStringLiteral("1");
    case OrderType::limit:
        return QStringLiteral("2");
    case OrderType::stop:
        return QStringLiteral("3");
    case OrderType::threshold:
        return QStringLiteral("U");
    case OrderType::na:
        break;
    }
    return QString();
}

QString wireCode(ExecInst value)
{
    const char16_t letter = kExecInstLetters[size_t(value)];
    return letter == u'\0' ? QString() : QString(QChar(letter));
}

QString wireCode(OrderSide value)
{
    // Yields a digit only while the member values stay below 10.
    return QString(QChar(u'0' + int(value)));
}

QString wireCode(TimeInForce value)
{
    return QString(QChar(u'0' + int(value)));
}

QString wireCode(TicketType value)
{
    switch (idx(value)) {
    case 0:
        return QStringLiteral("0");
    case 1:
        return QStringLiteral("1");
    default:
        // ticketTypeFrom reads this back as na, because "-" matches neither of its cases.
        return QStringLiteral("-1");
    }
}

QString wireCode(HandInst value)
{
    return QString(QChar(u'0' + wireValue(value)));
}

int wireValue(ClientAppType member)
{
    return int(member);
}

int wireValue(HandInst member)
{
    return int(member) + 1;
}

// These codes do not follow from the index: TypeCancelReplace has index 4 but is sent as 16. A new
// member needs its own case, or it is sent as 0.
int wireValue(OrderMsgType member)
{
    switch (member) {
    case OrderMsgType::TypeNew:
        return 1;
    case OrderMsgType::TypeCancel:
        return 4;
    case OrderMsgType::TypeCancelReplace:
        return 16;
    case OrderMsgType::TypeNewConfirm:
        return 101;
    case OrderMsgType::TypeCancelConfirm:
        return 102;
    case OrderMsgType::TypeNewReject:
        return 103;
    }
    return 0;
}

int wireValue(SecSubtypeCFD member)
{
    return int(member) + 1;
}

int wireValue(SecSubtypeCrypto member)
{
    return int(member) + 10;
}

// Reverses secSubtypeFuturesFrom: Commodity, index 1, becomes 21.
int wireValue(SecSubtypeFutures member)
{
    return int(member) + 20;
}

// FOR and Metals share one text, so the security type cannot be recovered from it.
QString securityClassText(SecurityType type)
{
    switch (type) {
    case SecurityType::Stock:
        return QStringLiteral("CS");
    case SecurityType::FOR:
    case SecurityType::Metals:
        return QStringLiteral("FOR");
    case SecurityType::CFD:
        return QStringLiteral("CFD");
    case SecurityType::Crypto:
        return QStringLiteral("CRYPTO");
    default:
        return QStringLiteral("Unknown");
    }
}
