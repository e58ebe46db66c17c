/*
 * Builds tickets from native messages and from MT position or deal records, and revalues them as
 * quotes arrive. Both readers look the symbol up in the dictionary by name, so the symbol list has
 * to be loaded first for the link to be set. The MT reader maps command numbers to a side and puts
 * profit in a different field for deals than for positions. onQuote then recomputes the live
 * amounts from the opening price, quantity and conversion rate that the readers stored.
 */
#include "zendra_mds/business/ticket.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_number.h"

#include <cmath>

namespace {

QString textFormOr(const JsonObject &object, std::string_view key, const char *fallback)
{
    return object.has(key) ? object.textForm(key) : QString::fromLatin1(fallback);
}

QString secondsText(const JsonObject &record, std::string_view key)
{
    return Util::formatTime(Util::fromEpochSeconds(record.requiredNumber(key)), false);
}

} // namespace

Ticket Ticket::from(const JsonObject &m, const SymbolDict &dict)
{
    Ticket ticket;
    ticket.method = methodFrom(m.text("method"));
    ticket.sym = m.requiredText("sym");
    // Null when the dictionary does not know the name; the ticket is still returned, so users of
    // the pointer must check it.
    ticket.symbol = dict.findSymByName(ticket.sym);
    ticket.side = orderSideFrom(m.text("side"));
    ticket.acct = m.text("acct");
    ticket.user = m.text("user");
    ticket.dealCcy = m.text("dealCcy");
    ticket.tktId = m.text("tktId");
    ticket.subId = m.text("subId");
    ticket.opTm = m.text("opTm");
    if (const auto summary = m.optObject("TicketSummary")) {
        ticket.ticketSummary = TicketSummary::from(*summary);
    }
    ticket.status = ticketStatusFrom(m.optInteger("status"));
    ticket.opPx = m.number("opPx");
    ticket.opQty = m.number("opQty");
    ticket.opCnvRt = m.number("opCnvRt");
    ticket.clsPx = m.number("clsPx");
    ticket.clsPL = m.number("clsPL");
    ticket.clsQty = m.number("clsQty");
    ticket.opCmsn = m.number("opCmsn");
    return ticket;
}

const char *Ticket::listKey(const JsonObject &envelope)
{
    // Peers rely on "NetTicketAry" winning whenever the key is there.
    return envelope.containsKey("NetTicketAry") ? "NetTicketAry" : "TicketAry";
}

QList<Ticket> Ticket::fromList(const JsonObject &envelope, const SymbolDict &dict)
{
    const char *key = listKey(envelope);
    return envelope.array(key).mapObjects(key, [&dict](const JsonObject &item) { return from(item, dict); });
}

Ticket Ticket::fromMT(const JsonObject &m, Method method, int mtVer, const SymbolDict &dict,
                      MtTradeRecordType recordType, const std::optional<JsonObject> &posCommissions)
{
    Ticket ticket;
    ticket.mtVer = mtVer;
    ticket.method = method;
    ticket.recordType = recordType;
    ticket.sym = m.text("symbol");
    ticket.symbol = dict.findSymByName(ticket.sym);

    // The default is -1 because 0 means buy; a record without a command keeps side na.
    const qint64 cmd = m.integer("cmd", -1);
    if (recordType == MtTradeRecordType::position) {
        ticket.tktId = textFormOr(m, "position", "0");
        if (cmd == 0 || cmd == 2 || cmd == 4) {
            ticket.side = OrderSide::buy;
        } else if (cmd == 1 || cmd == 3 || cmd == 5) {
            ticket.side = OrderSide::sell;
        }
    } else if (recordType == MtTradeRecordType::deal) {
        ticket.dealAction = mtDealActionFrom(cmd);
        const bool trade = ticket.dealAction == MtDealAction::buy || ticket.dealAction == MtDealAction::sell;
        // A buy or sell deal takes its position number as ticket id, the same id the position
        // record gets. Other actions are identified by their own deal number.
        ticket.tktId = textFormOr(m, trade ? "position" : "deal", "0");
        if (cmd == 0) {
            ticket.side = OrderSide::buy;
        } else if (cmd == 1) {
            ticket.side = OrderSide::sell;
        }
    }

    ticket.acct = textFormOr(m, "login", "0");
    ticket.user = ticket.acct;
    ticket.opTm = secondsText(m, "open_time");
    ticket.clsTm = secondsText(m, "close_time");
    ticket.status = ticketStatusFrom(m.optInteger("status"));
    ticket.opPx = m.number("open_price");
    // 0.5 lots with a contract size of 100000 give 50000. With an unknown symbol the factor is 1
    // and the quantity stays in lots.
    ticket.opQty = m.number("volume") * (ticket.symbol ? ticket.symbol->contractSz : 1.0);
    ticket.opCnvRt = m.number("conv_rates1");
    ticket.clsPx = m.number("close_price");
    ticket.comment = m.text("comment");
    // A deal's profit goes to clsPL, which onQuote only adds in; a position's is floating and goes
    // to pl, which the next quote overwrites.
    if (recordType == MtTradeRecordType::deal) {
        ticket.clsPL = m.number("profit");
    } else if (recordType == MtTradeRecordType::position) {
        ticket.pl = m.number("profit");
    }
    ticket.opCmsn = m.number("commission");
    ticket.sl = m.number("sl");
    ticket.tp = m.number("tp");
    ticket.storage = m.number("storage");
    ticket.position = m.number("position");
    // The bound keeps the cast to qint64 in range, and NaN fails the comparison too. Position
    // 123456 is looked up under the key "123456".
    if (posCommissions && std::fabs(ticket.position) < 9.0e15) {
        const QByteArray key = WireNumber::formatInteger(qint64(ticket.position));
        ticket.posCommission = posCommissions->number(std::string_view(key.constData(), size_t(key.size())));
    }
    return ticket;
}

Ticket Ticket::getClone() const
{
    Ticket copy = *this;
    if (closeOrder) {
        // The copy above duplicates only the pointer; without a new Order, a change to the clone's
        // closing order would show in the original.
        copy.closeOrder = std::make_shared<Order>(closeOrder->getClone());
    }
    return copy;
}

// Worked example for a buy of 100000 opened at 1.1000, bid 1.1020, rate 1: pl is 200, openValue
// 110000 and value 110200. For a sell at an ask of 1.1020 the signs turn: -200, -110000 and
// -110200.
void Ticket::onQuote(double bid, double ask, double rate)
{
    const bool buy = side == OrderSide::buy;
    // The price is the one the trade would close at: a buy is sold at the bid, a sell is bought
    // back at the ask.
    price = buy ? bid : ask;
    // No rate yet means no valuation, not an infinite one (as positions do).
    pl = rate == 0 ? 0 : (price - opPx) * opQty / rate;
    if (!buy) {
        pl = -pl;
    }
    totalPL = clsPL + pl + (ticketSummary ? ticketSummary->commission + ticketSummary->swap : 0.0);
    // The first nonzero rate is kept as the opening rate when none was sent, so openValue stays
    // fixed while later rates move only pl.
    if (opCnvRt == 0) {
        opCnvRt = rate;
    }
    openValue = opCnvRt == 0 ? 0 : opPx * opQty / opCnvRt;
    if (!buy) {
        openValue = -openValue;
    }
    value = openValue + pl;
}
