#pragma once

#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/req_confirm_info.h"
#include "zendra_mds/business/ticket.h"

#include <QString>

#include <optional>

class AppConfigs;
class BusinessManager;
class Session;
class SettingsDataManager;
class TradeNoticePresenter;

// Texts and conversions shared by order entry, the books and their panels:
// order-type and side words, quantities in lots or units, and the one-line
// message of a request the MT gateway refused. The request cycle itself is
// OrderRequestSlot.
class OrderCommonFunction
{
public:
    // Translated order-type word ("Stop", "Limit", "Threshold"; "Market" for the rest).
    static QString getOrderType(OrderType type);
    // Translated side tag in capitals ("BUY", "SELL", "FLAT").
    static QString getTicketTag(OrderSide side);
    // Translated side tag as a word ("Buy", "Sell", "Flat").
    static QString getTicketTagDesktop(OrderSide side);
    // Translated position side ("Long", "Short", "Flat").
    static QString getPositionTagDesktop(OrderSide side);

    // The quantity (its absolute value) in lots when trading by lots and a
    // lot size is known, else in units; at most 6 decimals, no trailing
    // zeros. In lots with `needShowLots`, followed by "Lot" or "Lots".
    static QString setQuantityValueByTradeLotSet(std::optional<double> lotSize, double quantity,
                                                 bool needShowLots, bool tradeByLots);
    // The lot size to divide or multiply by: 1 for none or 0.
    static double handlingLotSize(std::optional<double> lotSize);

    // The message of a request the MT gateway refused: opening an order
    // (types 132, 134), closing a ticket (140, 146) or changing a ticket's
    // stop-loss/take-profit (142), ending in the error text; for other types
    // or when the symbol or ticket is unknown, "Failed request", the type,
    // the error text and "(code N)". Never none: a refusal always shows.
    // Symbols and tickets are those of the client `business` holds.
    // Amounts in lots or units as the lots switch says.
    static std::optional<QString> mtMsgTicketRejectRequest(const BusinessManager *business,
                                                           const KorrinErrInfo &errInfo,
                                                           const ReqConfirmInfo &request, bool tradeByLots);
    // Puts the text on the trade-message stack of `notices` (none: nowhere)
    // unless the trader turned the order-entry messages off (in the account's
    // preferences `settings`).
    static void showMsg(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                        const QString &text);

    // The one-line texts of MT request confirmations of the current account
    // (the one signed in to `session`):
    // a working-order modify (kind 203) of the given order, a working-order
    // cancel (204), a ticket stop-loss/take-profit modify (202) of the given
    // ticket. None for another account, kind, symbol, order or ticket. The
    // cancel reads the symbol of the client `business` holds.
    static std::optional<QString> mtOrderModifyText(const Session &session,
                                                    const ReqConfirmInfo &confirmation, const Order &order,
                                                    const QString &symbolName, bool tradeByLots);
    static std::optional<QString> mtOrderCancelText(const Session &session, const BusinessManager *business,
                                                    const ReqConfirmInfo &confirmation, bool tradeByLots);
    static std::optional<QString> mtTicketModifyText(const Session &session,
                                                     const ReqConfirmInfo &confirmation,
                                                     const QString &symbolName, const Ticket &ticket,
                                                     bool tradeByLots);
    // The same texts shown through showMsg on `notices`, in lots or units as
    // the lots switch of `settings` says.
    static void mtMsgOrderModify(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                 const Session &session, const ReqConfirmInfo &confirmation,
                                 const Order &order, const QString &symbolName);
    static void mtMsgOrderCancel(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                 const Session &session, const BusinessManager *business,
                                 const ReqConfirmInfo &confirmation);
    static void mtMsgTicketModify(TradeNoticePresenter *notices, const SettingsDataManager &settings,
                                  const Session &session, const ReqConfirmInfo &confirmation,
                                  const QString &symbolName, const Ticket &ticket);
    // Asks again for the current account's (of `session`) open orders (own server) or
    // today's tickets (MT gateway, a server version of `configs` above 0) on
    // the client `business` holds; false without one.
    static bool requestOpenOrd(const AppConfigs &configs, const Session &session,
                               const BusinessManager *business);
};
