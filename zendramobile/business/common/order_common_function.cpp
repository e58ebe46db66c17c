/*
 * Builds the texts for order types, sides, quantities and MT gateway requests, and asks again for
 * open orders or tickets. The confirmation builders check that a reply belongs to the signed-in
 * account and is of the expected kind, then return a line or nothing; the mtMsgOrder and
 * mtMsgTicketModify wrappers hand a line to showMsg, which shows it if the settings allow.
 * Refusals have their own builder, which falls back on a general failure text. No state is kept
 * here: session, settings and client holder come in as arguments.
 */
#include "business/common/order_common_function.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/ticket_action_type.h"
#include "business/common/trade_notice_presenter.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "core/utils/time_utils.h"
#include "zendra_ams/zendra_ams.h"

#include <cmath>

namespace {

QString tr(const char *key)
{
    // The keys passed in here are ASCII literals, so the Latin-1 conversion loses nothing.
    return Message::text(QString::fromLatin1(key));
}

QString quantityText(double value)
{
    return StringUtils::getDecimalPriceWithoutZeroNum(6, value);
}

QString priceText(const SymbolPtr &symbol, std::optional<double> value)
{
    // A missing price is written as 0; without a symbol, getDecimalPrice gets no number of
    // decimals and settles the format itself.
    return StringUtils::getDecimalPrice(symbol ? std::optional<int>(symbol->dec) : std::nullopt,
                                        value.value_or(0));
}

// "1.5 lots " when trading by lots, else nothing.
QString lotsPart(double lots, bool tradeByLots)
{
    if (!tradeByLots) {
        return QString();
    }
    // The plural starts above 1, so 0.5 and 1 both take "lot". The space at the end lets callers
    // append the quantity directly.
    return quantityText(lots) + QLatin1Char(' ') +
           (lots > 1 ? QStringLiteral("lots") : QStringLiteral("lot")) + QLatin1Char(' ');
}

// The held ticket of the refused request's account.
TicketPtr refusedTicket(const BusinessManager *business, const ReqConfirmInfo &request)
{
    ZendraAMS *ams = business ? business->ams() : nullptr;
    // Without a client, a login or an order number there is nothing to look up; callers answer the
    // null with refusalText.
    if (!ams || !request.login || !request.trade.order) {
        return nullptr;
    }
    // The pool is asked by text, so both numbers are written out as integers first.
    return ams->positionPool().getTicket(NumberFormat::integer(*request.login),
                                         NumberFormat::integer(*request.trade.order));
}

QString symbolNameOf(const Ticket &ticket)
{
    // The name of the held symbol wins; the ticket's own text serves when no symbol is attached.
    return ticket.symbol ? ticket.symbol->sym : ticket.sym;
}

// A refusal the texts below do not cover (the gateway echoes the request
// type as it was sent, or the symbol or ticket is not held) still tells the
// trader that the request failed, and why.
QString refusalText(const KorrinErrInfo &errInfo, const Trade &trade)
{
    // Type 140 with the reason "Market closed" and code 5 gives "Failed request 140 Market closed
    // (code 5)". A missing type or an empty reason drops out together with its space, while the
    // code is written in every case.
    QString text = QStringLiteral("Failed request");
    if (trade.type) {
        text += QLatin1Char(' ') + NumberFormat::integer(*trade.type);
    }
    const QString reason = errInfo.descInfo();
    if (!reason.isEmpty()) {
        text += QLatin1Char(' ') + reason;
    }
    return text + QStringLiteral(" (code ") + NumberFormat::integer(errInfo.code) + QLatin1Char(')');
}

} // namespace

QString OrderCommonFunction::getOrderType(OrderType type)
{
    // There is no default label, so a compiler can warn when a new enumerator is not handled;
    // market and na leave the switch for the return below it.
    switch (type) {
    case OrderType::stop:
        return tr("stop");
    case OrderType::limit:
        return tr("limit");
    case OrderType::threshold:
        return tr("behavior_type_threshold");
    case OrderType::market:
    case OrderType::na:
        break;
    }
    return tr("behavior_type_market");
}

QString OrderCommonFunction::getTicketTag(OrderSide side)
{
    switch (side) {
    case OrderSide::buy:
        return tr("buy");
    case OrderSide::sell:
        return tr("sell");
    case OrderSide::na:
        break;
    }
    return LanguageUtils::upperEngLan(QStringLiteral("flat"));
}

QString OrderCommonFunction::getTicketTagDesktop(OrderSide side)
{
    switch (side) {
    case OrderSide::buy:
        return tr("buy_first_upper");
    case OrderSide::sell:
        return tr("sell_first_upper");
    case OrderSide::na:
        break;
    }
    return tr("flat");
}

QString OrderCommonFunction::getPositionTagDesktop(OrderSide side)
{
    switch (side) {
    case OrderSide::buy:
        return tr("long");
    case OrderSide::sell:
        return tr("short");
    case OrderSide::na:
        break;
    }
    return tr("flat");
}

double OrderCommonFunction::handlingLotSize(std::optional<double> lotSize)
{
    // The presence test comes first because an empty optional must not be read. The result is
    // never 0, so callers can divide by it; a negative size passes through unchanged.
    return !lotSize || *lotSize == 0 ? 1.0 : *lotSize;
}

QString OrderCommonFunction::setQuantityValueByTradeLotSet(std::optional<double> lotSize, double quantity,
                                                           bool needShowLots, bool tradeByLots)
{
    // The sign goes before anything else: -50000 with a lot size of 100000 gives 0.5 lots, and so
    // the singular word.
    quantity = std::abs(quantity);
    // A lot size of 0 counts as known and is divided as 1, so a quantity of 3 reads as 3 lots;
    // only a missing one falls back to units.
    if (!tradeByLots || !lotSize) {
        return quantityText(quantity);
    }
    const double lots = quantity / handlingLotSize(lotSize);
    QString text = quantityText(lots);
    if (needShowLots) {
        text += QLatin1Char(' ') + (lots > 1 ? tr("lots") : tr("lot"));
    }
    return text;
}

std::optional<QString> OrderCommonFunction::mtMsgTicketRejectRequest(const BusinessManager *business,
                                                                     const KorrinErrInfo &errInfo,
                                                                     const ReqConfirmInfo &request,
                                                                     bool tradeByLots)
{
    const Trade &trade = request.trade;
    // The error text and the time in force carry their own leading space, so the cases below can
    // append them directly; a time in force without a name adds nothing.
    const QString error = QLatin1Char(' ') + errInfo.descInfo();
    const QString tifName = timeInForceName(trade.tif);
    const QString tif = tifName.isEmpty() ? QString() : QStringLiteral(" on ") + tifName;
    const double volume = double(trade.volume.value_or(0));
    // A missing type becomes -1, which matches no case and ends in the general refusal text.
    switch (trade.type.value_or(-1)) {
    case 132:
    case 134: {
        const SymbolPtr symbol = business ? business->findSymByFullName(trade.symbol) : nullptr;
        if (!symbol) {
            return refusalText(errInfo, trade);
        }
        // The gateway counts volume units of the symbol, not lots.
        const double quantity = volume * symbol->qtyPerVolume;
        // Within 0 to 5, odd commands are sells and even ones buys; 2 and 3 are limit orders, 4
        // and 5 stop orders. So 3 gives "Sell Limit" and 4 "Buy Stop", while 0 and 1 have no type
        // word. A missing command counts as 0, a plain buy.
        const qint64 cmd = trade.cmd.value_or(0);
        const QString side =
            cmd % 2 == 1 && cmd >= 0 && cmd <= 5 ? QStringLiteral("Sell") : QStringLiteral("Buy");
        QString typeWord;
        if (cmd >= 2) {
            typeWord = QLatin1Char(' ');
            if (cmd == 2 || cmd == 3) {
                typeWord += QStringLiteral("Limit");
            } else if (cmd == 4 || cmd == 5) {
                typeWord += QStringLiteral("Stop");
            }
        }
        // With a volume of 10, 1000 units per volume and a lot size of 100000, the quantity is
        // 10000 and the lots are 0.1, which reads "0.1 lot 10000" when trading by lots and "10000"
        // otherwise.
        const double lots = quantity / handlingLotSize(symbol->lotSize);
        return QStringLiteral("Failed ") + side + typeWord + QLatin1Char(' ') + lotsPart(lots, tradeByLots) +
               quantityText(quantity) + QLatin1Char(' ') + symbol->sym + QStringLiteral(" SL:") +
               priceText(symbol, trade.sl) + QStringLiteral(" TP:") + priceText(symbol, trade.tp) + tif +
               error;
    }
    case 140:
    case 146: {
        const TicketPtr ticket = refusedTicket(business, request);
        if (!ticket) {
            return refusalText(errInfo, trade);
        }
        // The reference stays valid because the local ticket pointer keeps its ticket alive until
        // the text is built.
        const SymbolPtr &symbol = ticket->symbol;
        // A ticket can be held without its symbol. The volume then counts as units and the lot
        // size as 1, so a volume of 3 gives 3 lots.
        const double lots = volume * (symbol ? symbol->qtyPerVolume : 1.0) /
                            handlingLotSize(symbol ? std::optional<double>(symbol->lotSize) : std::nullopt);
        return QStringLiteral("Ticket#") + ticket->tktId + QStringLiteral(" Failed Close ") +
               lotsPart(lots, tradeByLots) + quantityText(ticket->opQty) + QLatin1Char(' ') +
               symbolNameOf(*ticket) + QStringLiteral(" SL:") + priceText(symbol, ticket->sl) +
               QStringLiteral(" TP:") + priceText(symbol, ticket->tp) + tif + error;
    }
    case 142: {
        const TicketPtr ticket = refusedTicket(business, request);
        if (!ticket) {
            return refusalText(errInfo, trade);
        }
        const SymbolPtr &symbol = ticket->symbol;
        // The size comes from the ticket and not from the request's volume: an opQty of 50000 with
        // a lot size of 100000 gives 0.5 lots.
        const double lots =
            ticket->opQty / handlingLotSize(symbol ? std::optional<double>(symbol->lotSize) : std::nullopt);
        // The prices before the arrow are those the held ticket has, the ones after it those the
        // request asked for; a price the request left out is written as 0.
        return QStringLiteral("Ticket#") + ticket->tktId + QStringLiteral(" Failed Modify SL/TP ") +
               (ticket->side == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
               QLatin1Char(' ') + lotsPart(lots, tradeByLots) + quantityText(ticket->opQty) +
               QLatin1Char(' ') + symbolNameOf(*ticket) + QStringLiteral(" SL:") +
               priceText(symbol, ticket->sl) + QStringLiteral(" TP:") + priceText(symbol, ticket->tp) +
               QStringLiteral(" -> SL:") + priceText(symbol, trade.sl) + QStringLiteral(" TP:") +
               priceText(symbol, trade.tp) + tif + error;
    }
    default:
        // With this return every path yields a text, so the optional result always holds a value.
        return refusalText(errInfo, trade);
    }
}

void OrderCommonFunction::showMsg(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                  const QString &text)
{
    // Callers are not told whether the text was shown: messages switched off and a missing
    // presenter both drop it quietly.
    if (!settings.showOrderEntryMessageOrDefault()) {
        return;
    }
    if (notices) {
        notices->showTradeMessage(text);
    }
}

namespace {

// The parts shared by the MT confirmation texts: " lots quantity symbol at
// price type", stop-loss and take-profit when either is set, and " on GTC".
QString mtOrderTail(const Trade &trade, const SymbolPtr &symbol, const QString &symbolName, bool tradeByLots)
{
    // A volume of 150 at 1000 units each gives 150000, or 1.5 lots with a lot size of 100000.
    // Without a symbol both factors are 1, so volume, quantity and lots are the same number.
    const double quantity = double(trade.volume.value_or(0)) * (symbol ? symbol->qtyPerVolume : 1.0);
    const double lots = quantity / OrderCommonFunction::handlingLotSize(
                                       symbol ? std::optional<double>(symbol->lotSize) : std::nullopt);
    QString typeWord;
    // A missing command becomes -1 and, like one outside 0 to 5, leaves the type word empty.
    switch (trade.cmd.value_or(-1)) {
    case 0:
    case 1:
        typeWord = QStringLiteral("Market");
        break;
    case 2:
    case 3:
        typeWord = QStringLiteral("Limit");
        break;
    case 4:
    case 5:
        typeWord = QStringLiteral("Stop");
        break;
    default:
        break;
    }
    // The text starts with a space because callers put it straight after the side word: " 1.5 lots
    // 150000 EURUSD at 1.10000 Limit" for a symbol with five decimals.
    QString text = QLatin1Char(' ') + lotsPart(lots, tradeByLots) + quantityText(quantity) +
                   QLatin1Char(' ') + symbolName + QStringLiteral(" at ") + priceText(symbol, trade.price) +
                   QLatin1Char(' ') + typeWord;
    // One price above 0 is enough to print both, so a take-profit set alone comes with a stop-loss
    // of 0.
    if (trade.sl.value_or(0) > 0 || trade.tp.value_or(0) > 0) {
        text += QStringLiteral(" SL:") + priceText(symbol, trade.sl) + QStringLiteral(" TP:") +
                priceText(symbol, trade.tp);
    }
    // Only GTC is named in confirmations, whereas refusals write whichever time in force has a
    // name.
    if (trade.tif == TimeInForce::GTC) {
        text += QStringLiteral(" on GTC");
    }
    return text;
}

bool isCurrentAccount(const Session &session, const ReqConfirmInfo &confirmation)
{
    // The session keeps the account as text, so the login is compared in that form. A confirmation
    // without a login matches no account.
    return confirmation.login && NumberFormat::integer(*confirmation.login) == session.userInfo().account;
}

} // namespace

std::optional<QString> OrderCommonFunction::mtOrderModifyText(const Session &session,
                                                              const ReqConfirmInfo &confirmation,
                                                              const Order &order, const QString &symbolName,
                                                              bool tradeByLots)
{
    const Trade &trade = confirmation.trade;
    // The missing-order test must stand before the number is read. Any mismatch gives no text, so
    // a confirmation meant for another order can be passed in and simply shows nothing.
    if (!isCurrentAccount(session, confirmation) || trade.symbol.value_or(QString()) != symbolName ||
        trade.type.value_or(-1) != 203 || !trade.order ||
        NumberFormat::integer(*trade.order) != order.clOrdId) {
        return std::nullopt;
    }
    // The side and the symbol's units come from the given order; price, volume, stop-loss and
    // take-profit come from the confirmation. A side other than buy reads as "Sell".
    return QStringLiteral("Order#") + NumberFormat::integer(*trade.order) + QStringLiteral(" Replace ") +
           (order.side == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
           mtOrderTail(trade, order.symbol, symbolName, tradeByLots);
}

std::optional<QString> OrderCommonFunction::mtOrderCancelText(const Session &session,
                                                              const BusinessManager *business,
                                                              const ReqConfirmInfo &confirmation,
                                                              bool tradeByLots)
{
    const Trade &trade = confirmation.trade;
    // No order is handed in to compare with, so account and kind are the only conditions.
    if (!isCurrentAccount(session, confirmation) || trade.type.value_or(-1) != 204) {
        return std::nullopt;
    }
    const QString symbolName = trade.symbol.value_or(QString());
    // A symbol that is not found does not suppress the line: mtOrderTail then writes the plain
    // volume under the name from the confirmation.
    const SymbolPtr symbol = business ? business->findSymByName(symbolName) : nullptr;
    // The side is read from the command's parity, so 2 is a buy and 3 a sell.
    const QString side = trade.cmd.value_or(0) % 2 != 0 ? QStringLiteral("Sell") : QStringLiteral("Buy");
    return QStringLiteral("Order#") + NumberFormat::integer(trade.order.value_or(0)) +
           QStringLiteral(" Cancel ") + side + mtOrderTail(trade, symbol, symbolName, tradeByLots);
}

std::optional<QString> OrderCommonFunction::mtTicketModifyText(const Session &session,
                                                               const ReqConfirmInfo &confirmation,
                                                               const QString &symbolName,
                                                               const Ticket &ticket, bool tradeByLots)
{
    const Trade &trade = confirmation.trade;
    // The same checks as for a working order, made against the ticket's number and kind 202.
    if (!isCurrentAccount(session, confirmation) || trade.symbol.value_or(QString()) != symbolName ||
        trade.type.value_or(-1) != 202 || !trade.order ||
        NumberFormat::integer(*trade.order) != ticket.tktId) {
        return std::nullopt;
    }
    const SymbolPtr &symbol = ticket.symbol;
    const double lots =
        ticket.opQty / handlingLotSize(symbol ? std::optional<double>(symbol->lotSize) : std::nullopt);
    // When the ticket has a summary, its stop-loss and take-profit stand for the current values
    // before the arrow; the ticket's own fields are used only without one.
    const double currentSl = ticket.ticketSummary ? ticket.ticketSummary->SL : ticket.sl;
    const double currentTp = ticket.ticketSummary ? ticket.ticketSummary->TP : ticket.tp;
    QString text = QStringLiteral("Ticket#") + ticket.tktId + QStringLiteral(" Modify SL/TP ") +
                   (ticket.side == OrderSide::buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) +
                   QLatin1Char(' ') + lotsPart(lots, tradeByLots) + quantityText(ticket.opQty) +
                   QLatin1Char(' ') + symbolName + QStringLiteral(" SL:") + priceText(symbol, currentSl) +
                   QStringLiteral(" TP:") + priceText(symbol, currentTp) + QStringLiteral(" -> SL:") +
                   priceText(symbol, trade.sl) + QStringLiteral(" TP:") + priceText(symbol, trade.tp);
    if (trade.tif == TimeInForce::GTC) {
        text += QStringLiteral(" on GTC");
    }
    return text;
}

void OrderCommonFunction::mtMsgOrderModify(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                           const Session &session, const ReqConfirmInfo &confirmation,
                                           const Order &order, const QString &symbolName)
{
    // The lots switch is read for each message, so a changed setting shows from the next one on.
    if (const std::optional<QString> text =
            mtOrderModifyText(session, confirmation, order, symbolName, settings.isTradeByLots())) {
        showMsg(notices, settings, *text);
    }
}

void OrderCommonFunction::mtMsgOrderCancel(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                           const Session &session, const BusinessManager *business,
                                           const ReqConfirmInfo &confirmation)
{
    if (const std::optional<QString> text =
            mtOrderCancelText(session, business, confirmation, settings.isTradeByLots())) {
        showMsg(notices, settings, *text);
    }
}

void OrderCommonFunction::mtMsgTicketModify(TradeNoticePresenter *notices,
                                            const SettingsDataManager &settings, const Session &session,
                                            const ReqConfirmInfo &confirmation, const QString &symbolName,
                                            const Ticket &ticket)
{
    if (const std::optional<QString> text =
            mtTicketModifyText(session, confirmation, symbolName, ticket, settings.isTradeByLots())) {
        showMsg(notices, settings, *text);
    }
}

bool OrderCommonFunction::requestOpenOrd(const AppConfigs &configs, const Session &session,
                                         const BusinessManager *business)
{
    const std::shared_ptr<BusinessClientPort> port = BusinessClientPort::over(business);
    // Both the port and the client behind it are needed before a query can be made. True means
    // only that the query was issued, as its outcome is not looked at here.
    if (!port || !port->hasClient()) {
        return false;
    }
    const QString account = session.userInfo().account;
    // Version 0 asks for open orders by account alone; from version 1 on, tickets are asked for
    // with the current date from AppClock, written as year, month and day with slashes.
    if (configs.serverVersion < 1) {
        port->queryOpenOrders(account);
    } else {
        port->queryTickets(account, TimeUtils::getFormatDate(AppClock::current().currentDateTime(),
                                                             QStringLiteral("yyyy/MM/dd")));
    }
    return true;
}
