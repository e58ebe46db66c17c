/*
 * Turns working orders and open tickets into chart price lines, and the page's line messages back
 * into records. On the way out, from() copies the book record, rounds its prices to the symbol's
 * digits and formats its size, and toJson() writes the result. On the way in, fromPageMessage()
 * fills only what the message carries and leaves the action at na, so the caller has to set it.
 */
#include "business/place_orders/chart_panel_books.h"

#include "business/common/order_common_function.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "core/utils/double_fit.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"

#include <QMetaEnum>

namespace {

// Used both for rounding and for the written "digit", so the two agree when a line has no digits.
constexpr int kDigitsWhenNone = 6;

template<class E>
const char *memberName(E value)
{
    // valueToKey gives null for a value the enum does not declare, and the writer needs a real
    // string.
    const char *name = QMetaEnum::fromType<E>().valueToKey(int(value));
    return name ? name : "na";
}

// The size shown on a line: in lots when the trader trades by lots, else in units.
QString quantityText(const SettingsDataManager &settings, const SymbolPtr &symbol, double quantity)
{
    return OrderCommonFunction::setQuantityValueByTradeLotSet(symbol ? std::optional<double>(symbol->lotSize)
                                                                     : std::nullopt,
                                                              quantity, true, settings.isTradeByLots());
}

// None is not the same as 0: a symbol with dec 0 rounds 1.6 to 2, while a missing symbol keeps it
// at 1.6.
std::optional<int> digitsOf(const SymbolPtr &symbol)
{
    return symbol ? std::optional<int>(symbol->dec) : std::nullopt;
}

// Adds members to an object the caller has already begun and must end.
void writeShared(JsonWriter &w, const ChartPanelBooks &line)
{
    w.key("side").string(memberName(line.side));
    w.key("price").number(line.price);
    w.key("digit").integer(line.digit.value_or(kDigitsWhenNone));
    w.key("quantity").string(line.quantity);
}

// The id of a line action: a text member, required.
QString requiredId(const JsonObject &value, std::string_view key)
{
    return value.requiredText(key);
}

} // namespace

void ChartPanelBooks::setPriceWithPx(std::optional<int> digits, double px)
{
    digit = digits;
    price = DoubleFit::precision(px, digits.value_or(kDigitsWhenNone));
}

QVariantMap ChartPanelBooks::toMap() const
{
    return {
        {QStringLiteral("side"), QString::fromLatin1(memberName(side))},
        {QStringLiteral("price"), price},
        {QStringLiteral("digit"), digit.value_or(kDigitsWhenNone)},
        {QStringLiteral("quantity"), quantity},
    };
}

ChartPanelOrder ChartPanelOrder::from(const SettingsDataManager &settings, const Order &order)
{
    ChartPanelOrder line;
    line.id = order.clOrdId;
    line.side = order.side;
    line.orderType = order.ordType;
    // Only the plain stop type reads stopPx; every other order type is drawn at px.
    line.setPriceWithPx(digitsOf(order.symbol), order.ordType == OrderType::stop ? order.stopPx : order.px);
    line.quantity = quantityText(settings, order.symbol, order.ordQty);
    return line;
}

ChartPanelOrder ChartPanelOrder::fromPageMessage(const JsonObject &value)
{
    ChartPanelOrder line;
    line.id = requiredId(value, "orderId");
    // Taken as sent, without rounding: the message gives no digits, so digit stays empty.
    line.price = value.number("price");
    return line;
}

QByteArray ChartPanelOrder::toJson() const
{
    JsonWriter w;
    w.beginObject();
    writeShared(w, *this);
    w.key("orderId").string(id);
    w.key("type").string(memberName(orderType));
    w.endObject();
    return w.finish().text;
}

ChartPanelTicket ChartPanelTicket::from(const SettingsDataManager &settings, const Ticket &ticket)
{
    ChartPanelTicket line;
    line.id = ticket.tktId;
    line.side = ticket.side;
    line.setPriceWithPx(digitsOf(ticket.symbol), ticket.opPx);
    line.quantity = quantityText(settings, ticket.symbol, ticket.opQty);
    // The summary wins even when its value is 0; the ticket's own levels count only when there is
    // no summary.
    const double sl = ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
    const double tp = ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
    // Reads the digits setPriceWithPx stored above, so that call must come first.
    line.stopLoss = DoubleFit::precision(sl, line.digit.value_or(kDigitsWhenNone));
    line.takeProfit = DoubleFit::precision(tp, line.digit.value_or(kDigitsWhenNone));
    return line;
}

ChartPanelTicket ChartPanelTicket::fromPageMessage(const JsonObject &value)
{
    ChartPanelTicket line;
    line.id = requiredId(value, "ticketId");
    line.price = value.number("price");
    // Any text is kept as it is, so readers must handle unknown types.
    line.lineType = value.optText("type").value_or(kDefaultLineType);
    return line;
}

QByteArray ChartPanelTicket::toJson() const
{
    JsonWriter w;
    w.beginObject();
    writeShared(w, *this);
    w.key("ticketId").string(id);
    w.key("sl").number(stopLoss);
    w.key("tp").number(takeProfit);
    w.endObject();
    return w.finish().text;
}
