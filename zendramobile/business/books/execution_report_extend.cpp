/*
 * Turns an execution report into the English words of a trade message. tradeInfoTuple is the
 * centre: it picks the event and, for a report on a ticket, the action text, after
 * ticketActionSLTP has brought the levels into one form. The side word, id, price text and
 * destination then ask it for the event and choose their wording by it. lastMsg joins the pieces
 * into one line. Nothing is stored between calls, so a change to how an event is picked reaches
 * all of these texts.
 */
#include "business/books/execution_report_extend.h"

#include "business/books/message_event_define.h"
#include "business/common/trade_message/message_history_value_format.h"
#include "business/common/trade_message/ticket_action_type.h"

#include <algorithm>

namespace {

using E = TradeEventType;

// The reject words, kEnter and kReplace are compared with the report's fields exactly, case
// included. The tests in ticketTuple that use its local refEvent work on a lower-cased copy
// instead.
const QString kRejectEnter = QStringLiteral("Reject Enter");
const QString kRejectCancel = QStringLiteral("Reject Cancel");
const QString kEnter = QStringLiteral("Enter");
const QString kReplace = QStringLiteral("Replace");
const QString kAtMarket = QStringLiteral("at Market");

// One level is enough: a ticket with a take-profit and no stop-loss counts as set.
bool isSet(double sl, double tp)
{
    // A value that is no number differs from 0 too.
    return !(sl == 0) || !(tp == 0);
}

bool isLimitOrStop(OrderType type)
{
    return type == OrderType::limit || type == OrderType::stop;
}

// Pairs a report with its levels and words them. t1 gives the new levels after an arrow, and t2
// puts the old ones before it, as in "SL: 1.10 TP: 1.30 -> SL: 1.20 TP: 1.40". t0 and t2zero write
// 0 as the new levels, and t1orig writes the old levels in the new ones' place. It keeps a
// reference, so the report must outlive it.
class Texts
{
public:
    explicit Texts(const ExecutionReport &report)
        : r(report)
        , levels(ExecutionReportExtend::ticketActionSLTP(report))
    {}

    QString p(double value) const { return ExecutionReportExtend::priceText(r, value); }

    QString levelsText(double oldSl, double oldTp, double newSl, double newTp) const
    {
        return QStringLiteral("SL: ") + p(oldSl) + QStringLiteral(" TP: ") + p(oldTp) + QLatin1Char(' ') +
               newLevelsText(newSl, newTp);
    }
    QString newLevelsText(double newSl, double newTp) const
    {
        return QStringLiteral("-> SL: ") + p(newSl) + QStringLiteral(" TP: ") + p(newTp);
    }
    QString t1() const { return newLevelsText(levels.newSl, levels.newTp); }
    QString t2() const { return levelsText(levels.oldSl, levels.oldTp, levels.newSl, levels.newTp); }
    QString t0() const { return newLevelsText(0, 0); }
    QString t2zero() const { return levelsText(levels.oldSl, levels.oldTp, 0, 0); }
    QString t1orig() const { return newLevelsText(levels.oldSl, levels.oldTp); }

    // "at 1.23450 Limit" or "at ... Stop": the stop price of a stop order,
    // else the last price, else the fallback.
    QString orderPriceText(OrderType type, double fallback) const
    {
        // A stop order with stopPx 0 and lastPx 1.20 shows 1.20, still with the word Stop.
        double price = fallback;
        if (type == OrderType::stop && r.stopPx != 0) {
            price = r.stopPx;
        } else if (r.lastPx != 0) {
            price = r.lastPx;
        }
        return QStringLiteral("at ") + p(price) + QLatin1Char(' ') +
               (type == OrderType::stop ? QStringLiteral("Stop") : QStringLiteral("Limit"));
    }

    const ExecutionReport &r;
    const TicketActionLevels levels;
};

// The replacing order of a refused cancel-replace.
const ExecReportOrder *refusedReplacement(const ExecutionReport &r)
{
    // The result points into the report's replaceOrderRef, so it is valid only as long as the
    // report. All three conditions must hold; otherwise callers get nullptr.
    if (r.comment == kRejectCancel && r.refEvent == kReplace && r.replaceOrderRef) {
        return &*r.replaceOrderRef;
    }
    return nullptr;
}

// Works in three stages whose order matters: the order type and levels give a first event and
// text, a fill, allocation or distribution then replaces the text, and a rejected report replaces
// both. The shown flag is set in the first stage alone and survives the others.
TradeInfoTuple ticketTuple(const ExecutionReport &r)
{
    namespace D = MessageEventDefine;
    const Texts texts(r);
    const QString &code = r.execTypeText;
    const bool oldSet = isSet(texts.levels.oldSl, texts.levels.oldTp);
    const bool newSet = isSet(texts.levels.newSl, texts.levels.newTp);
    // This combination hides the message in two of the branches below: a confirmed modification
    // whose original order was no threshold, and a close of a market order without old levels.
    const bool x4 = code == QLatin1String("4") && r.comment == QLatin1String("X");
    const QString refEvent = r.refEvent.toLower();

    TradeInfoTuple tuple;
    if (r.ordType == OrderType::threshold) {
        // A cancelled threshold order can still carry new levels in the report, so the texts here
        // write 0 for them instead of using the report's values.
        if (oldSet && newSet && r.origOrdType == OrderType::threshold &&
            refEvent == QLatin1String("cancel")) {
            tuple.event = D::modifyTicketZeroSettingSLAndTPEventStrByExecType(code);
            tuple.actionText = tuple.event == E::modifyConfirmed ? texts.t0() : texts.t2zero();
        } else if (oldSet && newSet && r.origOrdType == OrderType::threshold) {
            tuple.event = D::modifyTicketInitialExitSLAndTPEventStrByExecType(code);
            if (tuple.event == E::modifyConfirmed) {
                // With a comment present, a confirmed change shows the original levels after the
                // arrow: old 1.10 and 1.30 with new 1.20 and 1.40 gives "-> SL: 1.10 TP: 1.30".
                tuple.actionText = r.comment.isEmpty() ? texts.t1() : texts.t1orig();
            } else {
                tuple.actionText = texts.t2();
            }
        } else if (oldSet && newSet) {
            tuple.event = D::modifyTicketInitialNoSLAndTPEventStrByExecType(code, r.comment);
            const bool confirmed = tuple.event == E::enter || tuple.event == E::modifyConfirmed;
            tuple.actionText = confirmed ? texts.t1() : texts.t2();
            tuple.shown = !(tuple.event == E::modifyConfirmed && x4);
        } else if (oldSet) {
            tuple.event = D::modifyTicketZeroSettingSLAndTPEventStrByExecType(code);
            // newSet is false here, so both new levels are 0 and the part after the arrow shows
            // zeros.
            tuple.actionText = tuple.event == E::modifyConfirmed ? texts.t1() : texts.t2();
        } else if (r.origOrdType == OrderType::market) {
            // No old levels and a market original: worded as a close, whatever new levels the
            // report carries.
            tuple.event = D::closeTicketInitialExitSLAndTPEventStrByExecType(code);
            tuple.actionText = kAtMarket;
            tuple.shown = !x4;
        } else {
            tuple.event = D::modifyTicketInitialNoSLAndTPEventStrByExecType(code, r.comment);
            const bool confirmed = tuple.event == E::enter || tuple.event == E::modifyConfirmed;
            tuple.actionText = confirmed ? texts.t1() : texts.t2();
        }
    } else {
        tuple.event = oldSet ? D::closeTicketInitialExitSLAndTPEventStrByExecType(code)
                             : D::closeTicketInitialNoSLAndTPEventStrByExecType(code);
        // A limit or stop order names its own price only when the report refers to an enter or a
        // replace; other reports read "at Market".
        const bool atOwnPrice = isLimitOrStop(r.ordType) &&
                                (refEvent == QLatin1String("enter") || refEvent == QLatin1String("replace"));
        tuple.actionText = atOwnPrice ? texts.orderPriceText(r.ordType, r.px) : kAtMarket;
    }

    // Fills, allocations and distributions show where they were done.
    const double done = r.lastPx != 0 ? r.lastPx : r.px;
    // Replaces the text chosen above. Old levels are added only when the fill refers to an order,
    // and both are printed as soon as one is above 0.
    if (tuple.event == E::filled && r.refMsgType == QLatin1String("order")) {
        tuple.actionText = QStringLiteral("at ") + texts.p(done);
        if (texts.levels.oldSl > 0 || texts.levels.oldTp > 0) {
            tuple.actionText += QStringLiteral(" SL: ") + texts.p(texts.levels.oldSl) +
                                QStringLiteral(" TP: ") + texts.p(texts.levels.oldTp);
        }
    } else if (tuple.event == E::filled || tuple.event == E::allocated || tuple.event == E::distributed) {
        tuple.actionText = QStringLiteral("at ") + texts.p(done);
    }

    if (r.execType != ExecType::Rejected) {
        return tuple;
    }
    // This needs the comment "Reject Enter" while a replacement needs "Reject Cancel", so the two
    // cases cannot both hold and the branches below do not compete.
    const bool refusedEnter = r.comment == kRejectEnter && r.refEvent == kEnter;
    const ExecReportOrder *replacement = refusedReplacement(r);
    if (refusedEnter && r.ordType == OrderType::threshold) {
        tuple.event = D::modifyTicketInitialNoSLAndTPEventStrByExecType(code, r.comment);
        // For a refused enter the levels asked for are taken from the original fields, hence the
        // old levels in the place of the new.
        tuple.actionText = texts.t1orig();
    } else if (replacement && replacement->ordType == OrderType::market) {
        tuple.event = D::closeTicketInitialExitSLAndTPEventStrByExecType(code);
        tuple.actionText = kAtMarket;
    } else if (replacement && replacement->ordType == OrderType::threshold) {
        // A replacing threshold order holds its levels as px and px2, so the text runs from the
        // report's old levels to those two.
        tuple.event = D::modifyTicketInitialExitSLAndTPEventStrByExecType(code);
        tuple.actionText =
            texts.levelsText(texts.levels.oldSl, texts.levels.oldTp, replacement->px, replacement->px2);
    } else if (replacement && isLimitOrStop(replacement->ordType)) {
        tuple.event = D::closeTicketInitialExitSLAndTPEventStrByExecType(code);
        tuple.actionText = texts.orderPriceText(replacement->ordType, replacement->px);
    } else if (refusedEnter) {
        tuple.event = D::closeTicketInitialNoSLAndTPEventStrByExecType(code);
        tuple.actionText = isLimitOrStop(r.ordType) ? texts.orderPriceText(r.ordType, r.px) : kAtMarket;
    } else {
        // Any other refusal is worded as an attempt to remove the levels, from the old ones to 0.
        tuple.event = D::modifyTicketZeroSettingSLAndTPEventStrByExecType(code);
        tuple.actionText = texts.t2zero();
    }
    return tuple;
}

QString buySell(OrderSide side, const char *buy, const char *sell)
{
    return QString::fromLatin1(side == OrderSide::buy ? buy : sell);
}

} // namespace

// The new and old pairs are decided separately, and px and px2 step in only when both levels of a
// pair are 0. With sl 0, tp 0, px 1.10 and px2 1.30 the new levels are 1.10 and 1.30; with sl 0
// and tp 1.30 they stay 0 and 1.30. The order type is not looked at.
TicketActionLevels ExecutionReportExtend::ticketActionSLTP(const ExecutionReport &r)
{
    TicketActionLevels levels;
    const bool newAsBounds = r.sl == 0 && r.tp == 0;
    levels.newSl = newAsBounds ? r.px : r.sl;
    levels.newTp = newAsBounds ? r.px2 : r.tp;
    const bool oldAsBounds = r.origSl == 0 && r.origTp == 0;
    levels.oldSl = oldAsBounds ? r.origPx : r.origSl;
    levels.oldTp = oldAsBounds ? r.origPx2 : r.origTp;
    return levels;
}

TradeInfoTuple ExecutionReportExtend::tradeInfoTuple(const ExecutionReport &r)
{
    if (r.actionType != ActionType::ticket) {
        return TradeInfoTuple{MessageEventDefine::getOrderEventStrByExecType(r.execTypeText, r.comment),
                              QString(), true};
    }
    return ticketTuple(r);
}

QString ExecutionReportExtend::ticketActionMessage(const ExecutionReport &r)
{
    return tradeInfoTuple(r).actionText;
}

QString ExecutionReportExtend::sideStr(const ExecutionReport &r, ExecutionMode mode)
{
    // The order of the tests decides the word. A fill comes first, so a filled threshold order
    // keeps the report's own side.
    const E event = tradeInfoTuple(r).event;
    if (event == E::filled) {
        return buySell(r.side, "Bought", "Sold");
    }
    if (const ExecReportOrder *replacement = refusedReplacement(r);
        replacement && replacement->ordType == OrderType::market) {
        // The side comes from the replacing market order, not from the report.
        return buySell(replacement->side, "Buy", "Sell");
    }
    // Tested before allocations and distributions, so in ticket mode a threshold order with those
    // events gets the reversed "Sell" or "Buy" rather than "Bought" or "Sold".
    if (r.ordType == OrderType::threshold && mode == ExecutionMode::ticket) {
        return r.side == OrderSide::buy ? QStringLiteral("Sell") : QStringLiteral("Buy");
    }
    if (event == E::distributed || event == E::allocated) {
        return buySell(r.side, "Bought", "Sold");
    }
    return buySell(r.side, "Buy", "Sell");
}

QString ExecutionReportExtend::priceText(const ExecutionReport &r, double value)
{
    // A symbol with 5 decimals uses 5, one with 0 uses 2, and a report without a symbol uses 2.
    const int decimals = r.symbol ? std::max(2, r.symbol->dec) : 2;
    return MessageHistoryValueDoubleFormat::formatValue(value, decimals);
}

QString ExecutionReportExtend::fullId(const ExecutionReport &r, ExecutionMode mode)
{
    const QString orderId = QStringLiteral("Order#") + (r.ordId.isEmpty() ? r.clOrdId : r.ordId);
    // Position mode leaves before the ticket test, so even a fill is named by its order there.
    if (mode == ExecutionMode::position) {
        return orderId;
    }
    if (r.actionType == ActionType::ticket || tradeInfoTuple(r).event == E::filled) {
        return QStringLiteral("Ticket#") + r.tktId;
    }
    return orderId;
}

QString ExecutionReportExtend::orderActionPriceDesc(const ExecutionReport &r)
{
    const double price = r.lastPx != 0 ? r.lastPx : r.px;
    const E event = tradeInfoTuple(r).event;
    const QString at = QStringLiteral("at ");
    // Returns before the order type is looked at, so a filled limit order reads "at" and the price
    // without "Limit".
    if (event == E::filled || event == E::allocated || event == E::distributed) {
        return at + priceText(r, price);
    }
    switch (r.ordType) {
    case OrderType::limit:
        return at + priceText(r, price) + QStringLiteral(" Limit");
    case OrderType::stop:
        // The price falls back from stopPx to lastPx and then to px.
        return at + priceText(r, r.stopPx != 0 ? r.stopPx : price) + QStringLiteral(" Stop");
    case OrderType::threshold:
        // An enter or x event, or a price that is not above 0, leaves the switch and reads "at
        // Market".
        if (event != E::enter && event != E::x && price > 0) {
            return at + priceText(r, price);
        }
        break;
    case OrderType::market:
    case OrderType::na:
        break;
    }
    return kAtMarket;
}

QString ExecutionReportExtend::orderActionMessage(const ExecutionReport &r, ExecutionMode mode)
{
    const E event = tradeInfoTuple(r).event;
    const bool rejected = r.execType == ExecType::Rejected;
    // Only an unfilled threshold order in position mode passes this block, to be worded by its two
    // bounds below.
    if (mode != ExecutionMode::position || event == E::filled || r.ordType != OrderType::threshold) {
        QString text = orderActionPriceDesc(r);
        if (event == E::filled) {
            return text;
        }
        // A refused enter has its levels read from the original fields, as in ticketTuple.
        const bool fromOrigin = rejected && r.refEvent == kEnter;
        const double sl = fromOrigin ? r.origSl : r.sl;
        const double tp = fromOrigin ? r.origTp : r.tp;
        if (sl > 0 || tp > 0) {
            text += QStringLiteral(" SL: ") + priceText(r, sl) + QStringLiteral(" TP: ") + priceText(r, tp);
        }
        return text;
    }
    // Unlike the levels above, the bounds also come from the original fields when a replace was
    // refused.
    const bool fromOrigin = rejected && (r.refEvent == kEnter || r.refEvent == kReplace);
    const double upper = fromOrigin ? r.origPx : r.px;
    const double lower = fromOrigin ? r.origPx2 : r.px2;
    // The empty text makes lastMsg leave out the action together with its space. One bound above 0
    // is enough to print both.
    if (upper <= 0 && lower <= 0) {
        return QString();
    }
    return QStringLiteral("at ") + priceText(r, upper) + QStringLiteral(" Threshold ") + priceText(r, lower);
}

QString ExecutionReportExtend::execFullDst(const ExecutionReport &r)
{
    const QString destination = r.execDst.isEmpty() ? QStringLiteral("DUZO") : r.execDst;
    QString added;
    // A market maker takes the place of the time in force; a fill without one shows the
    // destination alone.
    if (!r.mmid.isEmpty()) {
        added = QLatin1Char(' ') + r.mmid;
    } else if (tradeInfoTuple(r).event != E::filled) {
        // na2 counts as na, and either one falls back to the original order's time in force.
        TimeInForce tif = r.tif == TimeInForce::na2 ? TimeInForce::na : r.tif;
        if (tif == TimeInForce::na) {
            tif = r.origTif;
        }
        const bool refusedReplace = (r.comment == kRejectCancel || r.comment == kRejectEnter) &&
                                    r.refEvent == kReplace && r.replaceOrderRef;
        if (refusedReplace) {
            // A refused replace overrides that fallback: a ticket report takes the replacing
            // order's value, others go back to the report's own. The replaceOrderRef test above
            // makes the dereference valid.
            tif = r.actionType == ActionType::ticket ? r.replaceOrderRef->tif : r.tif;
        }
        const QString name = timeInForceName(tif);
        if (!name.isEmpty()) {
            added = QLatin1Char(' ') + name;
        }
    }
    return QStringLiteral("on ") + destination + added;
}

QString ExecutionReportExtend::lastMsg(const ExecutionReport &r, ExecutionMode mode)
{
    QString text = r.symbol ? r.symbol->sym : r.sym;
    const QString action =
        r.actionType == ActionType::ticket ? ticketActionMessage(r) : orderActionMessage(r, mode);
    // Each added piece brings its own leading space, giving for instance the symbol, then "at 1.25
    // Limit", then "on DUZO GTC".
    if (!action.isEmpty()) {
        text += QLatin1Char(' ') + action;
    }
    const QString destination = execFullDst(r);
    if (!destination.isEmpty()) {
        text += QLatin1Char(' ') + destination;
    }
    const E event = tradeInfoTuple(r).event;
    if (event == E::rejectEnter || event == E::rejectCancel || event == E::rejectReplace ||
        event == E::modifyRejected) {
        // An absent hint becomes an empty string, so absent and empty hints both give way to the
        // description.
        const QString hint = r.errInfo.hint.value_or(QString());
        text += QLatin1Char(' ') + (hint.isEmpty() ? r.errInfo.desc.value_or(QString()) : hint);
    }
    return text;
}
