#pragma once

#include "zendra_mds/business/biz_obj_def.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

class JsonObject;
class SettingsDataManager;
struct Order;
struct Ticket;

// What the chart page asks of a line; na in records made for drawing.
enum class ChartPanelBooksAction { na = 0, modifyOrder, cancelOrder, modifyTicket, closeTicket };

// One working order or open ticket as a price line on the chart. The program
// makes these to draw the lines; the page's line actions (drag, cancel,
// close) come back as these records with their action set, and the
// chart-panel bus carries them to the orders and tickets books.
struct ChartPanelBooks
{
    QString id;                     // the order's client order id, or the ticket id
    OrderSide side = OrderSide::na; // na in records made from page messages
    double price = 0;
    std::optional<int> digit; // the symbol's price digits; none without a symbol record
    QString quantity;         // the size shown on the line
    ChartPanelBooksAction action = ChartPanelBooksAction::na;

    // Keeps the digits and the price rounded to them (6 decimals when none).
    void setPriceWithPx(std::optional<int> digits, double px);
    // "side", "price", "digit" (6 when none), "quantity".
    QVariantMap toMap() const;
};

struct ChartPanelOrder : ChartPanelBooks
{
    OrderType orderType = OrderType::na;

    // The line of a working order: at its stop price for a stop order, else at
    // its price; its size in lots or units as the account's preferences say.
    static ChartPanelOrder from(const SettingsDataManager &settings, const Order &order);
    // The record of an "ORDER_MODIFY" or "ORDER_CANCEL" value: "orderId" (a
    // text, required) and "price" (0 when absent). Fails (WireFormatError)
    // on a missing or non-text id.
    static ChartPanelOrder fromPageMessage(const JsonObject &value);

    // {"side","price","digit","quantity","orderId","type"}
    QByteArray toJson() const;
};

struct ChartPanelTicket : ChartPanelBooks
{
    static inline const QString kDefaultLineType = QStringLiteral("TP");

    double stopLoss = 0;
    double takeProfit = 0;
    QString lineType = kDefaultLineType; // "TP", "SL" or "INVALID"

    // The line of an open ticket at its open price; stop-loss and take-profit
    // from its summary when it has one, else from the ticket; its size in
    // lots or units as the account's preferences say.
    static ChartPanelTicket from(const SettingsDataManager &settings, const Ticket &ticket);
    // The record of a "TICKET_MODIFY" or "TICKET_CLOSE" value: "ticketId"
    // (text, required), "price" (0 when absent), "type" ("TP" when absent).
    static ChartPanelTicket fromPageMessage(const JsonObject &value);

    // {"side","price","digit","quantity","ticketId","sl","tp"}
    QByteArray toJson() const;
};

Q_DECLARE_METATYPE(ChartPanelOrder)
Q_DECLARE_METATYPE(ChartPanelTicket)

// The session's chart-panel bus (SessionContext::chartPanelLines) carries the
// chart page's line actions to the books: the orders book listens for
// ChartPanelOrder, the tickets book for ChartPanelTicket.
//
//     lines.on<ChartPanelOrder>(key, this, [](const ChartPanelOrder &line) { ... });
