/*
 * Carries a trader's close, cancel, merge or modify action from the checks to the request. An
 * action first tests what is held and any typed amount, telling the trader when there is nothing
 * to act on; most closes then wait for a yes from the presenter. After that a coroutine runs in
 * the request slot's cycle, gets the facade from the business manager and yields an empty result
 * when there is none. The exception is the batch close of selected tickets, which calls the facade
 * itself and folds the failures into one report. Callbacks work on copies and a guarded slot
 * pointer, because the object may be gone by then.
 */
#include "business/place_orders/order_operate_manager.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_manager.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_notice_presenter.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/place_orders/order_entry_checks.h"
#include "business/place_orders/order_modify_operations.h"
#include "business/place_orders/order_operate_presenter.h"
#include "business/trade/symbol_utils.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/log_utils.h"
#include "zendra_ams/zendra_ams.h"

#include <qcoro/qcorotask.h>

#include <cmath>
#include <vector>

namespace {

// OrderOperateManager has no tr of its own, so the unqualified calls in its members land here, in
// the app's message table, and not in Qt's translation.
QString tr(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

// The filter's two places of the close-all questions.
std::pair<QString, QString> filterWords(std::optional<bool> filter)
{
    // Without a filter the first place stays empty and the second holds just the separator, so the
    // words around it do not run together. With a filter of true the pair is the separator and the
    // word for profitable with a space after it.
    if (!filter) {
        return {QString(), tr("word_separator_space")};
    }
    return {tr("word_separator_space"), (*filter ? tr("profitable") : tr("losing")) + QLatin1Char(' ')};
}

// The notices of `slot`, while it is there.
TradeNoticePresenter *noticesOf(const OrderRequestSlot *slot)
{
    // The pointer is borrowed for immediate use and may be null, so whoever receives it has to
    // cope with that.
    return slot ? slot->notices().get() : nullptr;
}

void showMessageBox(const OrderRequestSlot *slot, const QString &text)
{
    // Without a slot or a presenter the text is dropped silently.
    if (TradeNoticePresenter *presenter = noticesOf(slot)) {
        presenter->showMessageBox(text);
    }
}

// Runs one whole request cycle in `slot` without waiting for it: the slot
// deals with the result; `after` runs once it arrived. Nothing when the slot
// is gone.
void sendRequest(OrderRequestSlot *slot, OrderRequestSlot::Sender request, std::function<void()> after = {})
{
    if (!slot) {
        return;
    }
    // The slot is the context object of the connection: if it is destroyed before the answer
    // comes, the callback does not run.
    QCoro::connect(slot->send(std::move(request)), slot,
                   [after = std::move(after)](const std::optional<OrderRequestResult> &) {
                       // The result is ignored here, so `after` runs on success, on failure and on
                       // an empty result alike. It must not be taken as a sign that the request
                       // succeeded.
                       if (after) {
                           after();
                       }
                   });
}

QString tipWith(const char *key, const QString &argument)
{
    return Message::text(QString::fromLatin1(key), {argument});
}

// The holder of the client the slot's requests go out on; none without the slot.
BusinessManager *businessOf(const OrderRequestSlot *slot)
{
    return slot ? slot->business() : nullptr;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references would dangle after the first suspension.
QCoro::Task<> closeEach(QPointer<OrderRequestSlot> slot, QList<QString> tktIds, QString account)
{
    // A false answer from the loading overlay ends the batch before any close has been sent.
    if (!slot || !slot->showLoadingWillDismissAfterCustomTime()) {
        co_return;
    }
    ZendraAMS *facade = OrderOperateManager::ams(slot->business());
    if (!facade) {
        co_return;
    }
    // Every request goes out before any answer is awaited.
    std::vector<QCoro::Task<std::optional<OrderRequestResult>>> sent;
    // QCoro tasks start running when they are created, so this loop really issues the closes.
    // Awaiting inside it would send them one after another, each waiting for the answer before it.
    for (const QString &tktId : tktIds) {
        sent.push_back(facade->closeTicket(account, tktId));
    }
    QList<std::pair<QString, std::optional<OrderRequestResult>>> results;
    // Task i belongs to ticket id i, so the results keep the order of the selection however the
    // answers arrive. An answer that comes early waits in its task until its turn.
    for (size_t i = 0; i < sent.size(); ++i) {
        results.append({tktIds.at(qsizetype(i)), co_await std::move(sent[i])});
    }
    const std::optional<OrderRequestResult> failure = OrderOperateManager::combineFailures(results);
    // The slot is tested again because it may have been destroyed during the awaits; the QPointer
    // is null then. A batch without a failure reports nothing from here.
    if (failure && slot) {
        slot->dealOrderRestApiCallBack(failure);
    }
}

} // namespace

// The slot is held by a QPointer and tested before use. The configuration, settings and session
// are kept as plain addresses and read when needed, so an action sees their values of that moment
// and not those at construction.
OrderOperateManager::OrderOperateManager(OrderRequestSlot &requests, const AppConfigs &configs,
                                         const SettingsDataManager &settings, const Session &session,
                                         std::shared_ptr<OrderOperatePresenter> presenter)
    : m_requests(&requests)
    , m_configs(&configs)
    , m_settings(&settings)
    , m_session(&session)
    , m_presenter(std::move(presenter))
{}

QString OrderOperateManager::currentAccount(const Session &session)
{
    return session.userInfo().account;
}

ZendraAMS *OrderOperateManager::ams(const BusinessManager *business)
{
    return business ? business->ams() : nullptr;
}

QList<PositionPtr> OrderOperateManager::accountPositions(const BusinessManager *business,
                                                         const Session &session)
{
    ZendraAMS *facade = ams(business);
    // No facade gives an empty list, which the close-all actions then treat like an account with
    // nothing to close.
    return facade ? accountPositions(facade->positionPool(), currentAccount(session)) : QList<PositionPtr>();
}

QList<PositionPtr> OrderOperateManager::accountPositions(const PositionPool &pool, const QString &account)
{
    QList<PositionPtr> list;
    // The pool answers every account's positions for an account it does not
    // hold: keep only this account's.
    for (const PositionPtr &position : pool.getAllPositions(account)) {
        // Null entries are dropped as well, which lets the callers dereference each position
        // without a test.
        if (position && position->acct == account) {
            list.append(position);
        }
    }
    return list;
}

QList<TicketPtr> OrderOperateManager::openTickets(const BusinessManager *business, const Position &position)
{
    QList<TicketPtr> list;
    ZendraAMS *facade = ams(business);
    position.tickets.forEach([&](const QString &, const TicketPtr &held) {
        // The pool must return the very object held here for the same account and id; a ticket
        // that was removed or replaced there no longer counts. Without a facade this test is
        // skipped and the open quantity alone decides.
        if (held && held->opQty > 0 &&
            (!facade || facade->positionPool().getTicket(held->acct, held->tktId) == held)) {
            list.append(held);
        }
    });
    return list;
}

bool OrderOperateManager::passesFilter(double pl, std::optional<bool> filter)
{
    if (!filter) {
        return true;
    }
    // Both comparisons are strict. A P/L of 0 fails for true and for false, and so does NaN; such
    // a ticket is matched only when there is no filter.
    return *filter ? pl > 0 : pl < 0;
}

QString OrderOperateManager::positionNoPositionTip(std::optional<bool> filter)
{
    // `!filter` asks whether the optional is empty, not whether it holds false. A held false means
    // losing and reaches the last branch.
    const char *key = !filter ? "no_all_tickets" : (*filter ? "no_profitable_tickets" : "no_losing_tickets");
    return tipWith(key, tr("positions"));
}

QString OrderOperateManager::positionNoTicketTip(std::optional<bool> filter,
                                                 const std::optional<QString> &sym)
{
    // With a symbol the tip takes the symbol's name as its argument and uses its own set of keys;
    // without one it takes the word for tickets.
    if (sym) {
        const char *key = !filter ? "no_sym_all_tickets"
                                  : (*filter ? "no_sym_profitable_tickets" : "no_sym_losing_tickets");
        return tipWith(key, *sym);
    }
    const char *key = !filter ? "no_all_tickets" : (*filter ? "no_profitable_tickets" : "no_losing_tickets");
    return tipWith(key, tr("tickets"));
}

QString OrderOperateManager::closeAllQuestion(bool ticketMode, std::optional<bool> filter,
                                              const std::optional<QString> &sym)
{
    // The position text has two places and the ticket text four. The two filter words come last in
    // both, so only the symbol part in front of them differs.
    const auto [first, second] = filterWords(filter);
    QString text;
    if (!ticketMode) {
        text = Message::text(QStringLiteral("close_position_tip"), {first, second});
    } else if (sym) {
        text = Message::text(QStringLiteral("close_ticket_position_tip"),
                             {tr("word_separator_space"), *sym, first, second});
    } else {
        // The places for the separator and the symbol are filled with empty strings, so the filter
        // words keep their positions in the template.
        text =
            Message::text(QStringLiteral("close_ticket_position_tip"), {QString(), QString(), first, second});
    }
    // Line breaks are taken out without putting a space in their place, so the words on both sides
    // of a break are joined as they stand.
    return text.remove(QLatin1Char('\n'));
}

namespace {

// Asks the close-all question and, once the trader confirms, closes every
// position of the signed-in account that passes the filter.
void confirmCloseAll(OrderRequestSlot &requests, const SettingsDataManager &settings, const Session &session,
                     OrderOperatePresenter *presenter, const QString &question, std::optional<bool> filter)
{
    // The question may be answered long after this function has returned, so the slot is captured
    // as a guarded pointer and not as a reference.
    const QPointer<OrderRequestSlot> slot(&requests);
    OrderOperatePresenter::confirm(presenter, settings, question, [slot, filter, signedIn = &session] {
        // The account is read after the yes, so the request goes out for the account signed in at
        // that moment.
        const QString account = OrderOperateManager::currentAccount(*signedIn);
        BusinessManager *business = businessOf(slot);
        sendRequest(slot, [account, filter, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
            ZendraAMS *facade = OrderOperateManager::ams(business);
            // The facade is looked up when the request runs. An empty result stands for a request
            // that was never made.
            if (!facade) {
                co_return std::nullopt;
            }
            co_return co_await facade->closeAllPosition(account, filter);
        });
    });
}

} // namespace

void OrderOperateManager::closePositionModeAllPosition(OrderRequestSlot &requests,
                                                       const SettingsDataManager &settings,
                                                       const Session &session,
                                                       OrderOperatePresenter *presenter,
                                                       std::optional<bool> filter)
{
    // The scan only decides whether there is anything to ask about. The positions it finds are not
    // passed on: the request carries the account and the filter, and the facade is given both to
    // make the choice.
    bool found = false;
    for (const PositionPtr &position : accountPositions(requests.business(), session)) {
        if (position->qty > 0 && passesFilter(position->unrealizedPL, filter)) {
            found = true;
            break;
        }
    }
    if (!found) {
        showMessageBox(&requests, positionNoPositionTip(filter));
        return;
    }
    confirmCloseAll(requests, settings, session, presenter, closeAllQuestion(false, filter), filter);
}

void OrderOperateManager::closeTicketModeAllPosition(OrderRequestSlot &requests,
                                                     const SettingsDataManager &settings,
                                                     const Session &session, OrderOperatePresenter *presenter,
                                                     std::optional<bool> filter)
{
    bool found = false;
    for (const PositionPtr &position : accountPositions(requests.business(), session)) {
        for (const TicketPtr &held : openTickets(requests.business(), *position)) {
            // Each ticket is judged by its own P/L, not by the position's total. With tickets at
            // +30 and -50 the position stands at -20, yet a filter of true still finds the first
            // ticket.
            found = found || passesFilter(held->totalPL, filter);
        }
    }
    if (!found) {
        showMessageBox(&requests, positionNoTicketTip(filter));
        return;
    }
    // Ticket mode differs from position mode in its check and its wording; the request sent after
    // the yes is the same.
    confirmCloseAll(requests, settings, session, presenter, closeAllQuestion(true, filter), filter);
}

void OrderOperateManager::closePosition(std::optional<bool> filter) const
{
    if (!position || !position->symbol) {
        return;
    }
    const QString symbolName = position->symbol->sym;
    bool found = false;
    for (const TicketPtr &held : openTickets(businessOf(m_requests), *position)) {
        found = found || passesFilter(held->totalPL, filter);
    }
    if (!found) {
        showMessageBox(m_requests, positionNoTicketTip(filter, symbolName));
        return;
    }
    // The symbol, slot and session pointers are copied into the callback in place of `this`,
    // because this object may be gone when the trader answers.
    const SymbolPtr symbol = position->symbol;
    const QPointer<OrderRequestSlot> slot = m_requests;
    OrderOperatePresenter::confirm(
        m_presenter.get(), *m_settings, closeAllQuestion(true, filter, symbolName),
        [slot, symbol, filter, signedIn = m_session] {
            const QString account = currentAccount(*signedIn);
            BusinessManager *business = businessOf(slot);
            sendRequest(
                slot,
                [account, symbol, filter, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
                    ZendraAMS *facade = ams(business);
                    if (!facade) {
                        co_return std::nullopt;
                    }
                    // The empty options set no amount, slippage or price of their own; the filter
                    // is the only restriction handed over.
                    co_return co_await facade->closePosition(account, symbol, {}, filter);
                });
        });
}

QString OrderOperateManager::cancelQuestion(const std::optional<Order> &order)
{
    // An order without an id, or no order at all, puts the literal word orderId into the question.
    const QString id = order && !order->clOrdId.isEmpty() ? order->clOrdId : QStringLiteral("orderId");
    return tipWith("cancel_order_tip", id);
}

void OrderOperateManager::closeOrder() const
{
    if (!order) {
        // Nothing left to cancel: no question.
        return;
    }
    // The whole object is copied, order included, so the yes cancels the order that was shown in
    // the question even if this object has been refilled or destroyed.
    const OrderOperateManager copy = *this;
    OrderOperatePresenter::confirm(m_presenter.get(), *m_settings, cancelQuestion(order),
                                   [copy] { copy.cancelOrderNow(); });
}

void OrderOperateManager::cancelOrderNow() const
{
    if (!order) {
        return;
    }
    // The coroutine needs its own copy of the order, since it can still be running after this
    // method has returned.
    const Order cancelled = *order;
    BusinessManager *business = businessOf(m_requests);
    sendRequest(m_requests, [cancelled, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
        ZendraAMS *facade = ams(business);
        if (!facade) {
            co_return std::nullopt;
        }
        co_return co_await facade->cancelOrder(cancelled);
    });
}

void OrderOperateManager::mergeTickets(std::function<void()> callback) const
{
    // On this early return nothing is sent and the callback does not run either, so a caller must
    // not rely on it to clean up.
    if (tickets.isEmpty() || !tickets.first().symbol) {
        return;
    }
    // The first ticket's symbol is sent for the whole list, so the selection is expected to hold
    // tickets of one symbol.
    const SymbolPtr symbol = tickets.first().symbol;
    QStringList ids;
    for (const Ticket &held : tickets) {
        ids.append(held.tktId);
    }
    const QString account = currentAccount(*m_session);
    BusinessManager *business = businessOf(m_requests);
    sendRequest(
        m_requests,
        [account, symbol, ids, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
            ZendraAMS *facade = ams(business);
            if (!facade) {
                co_return std::nullopt;
            }
            co_return co_await facade->mergeTickets(account, symbol, ids);
        },
        std::move(callback));
}

std::optional<OrderRequestResult> OrderOperateManager::combineFailures(
    const QList<std::pair<QString, std::optional<OrderRequestResult>>> &results)
{
    QList<std::pair<QString, OrderRequestResult>> failures;
    std::optional<OrderRequestResult> silent;
    for (const auto &[tktId, result] : results) {
        // An empty result counts as no failure here, so a ticket without an answer is left out of
        // the report.
        if (!result || result->success) {
            continue;
        }
        // Silent failures are kept apart so that they add no line to the text. One is returned
        // only when there is no other failure; with several, the last one wins.
        if (result->errorCode == OrderRequestSlot::kSilentErrorCode) {
            silent = result;
            continue;
        }
        failures.append({tktId, *result});
    }
    if (failures.isEmpty()) {
        return silent;
    }
    // The bare text is used only when the batch was a single ticket. One failure out of three
    // still goes through the list below, so the trader can see which ticket it was.
    if (failures.size() == 1 && results.size() == 1) {
        return failures.first().second;
    }
    QStringList lines;
    for (const auto &[tktId, result] : failures) {
        // For example, ticket 7 accepted, 8 failed with "a" and 9 failed with "b" gives two lines,
        // "#8: a" and "#9: b".
        lines.append(QStringLiteral("#") + tktId + QStringLiteral(": ") + result.message);
    }
    return OrderRequestResult::failed(lines.join(QLatin1Char('\n')));
}

void OrderOperateManager::closeTickets() const
{
    if (tickets.isEmpty()) {
        return;
    }
    QList<QString> ids;
    for (const Ticket &held : tickets) {
        ids.append(held.tktId);
    }
    // The slot is also the context object of the connection below, so it has to exist before the
    // batch is started.
    if (!m_requests) {
        return;
    }
    // The completion callback is empty because closeEach reports the failures itself.
    QCoro::connect(closeEach(m_requests, ids, currentAccount(*m_session)), m_requests.data(), [] {});
}

namespace {

// The units of an amount in lots of the symbol: at the symbol's quantity
// decimals, or exact where the gateway closes part of a ticket below its
// minimum lot.
std::optional<Decimal> unitsOf(const SettingsDataManager &settings, const Session &session,
                               const Decimal &lots, const Symbol &symbol, bool exact)
{
    // With a handled lot size of 100000, 0.5 lots makes 50000 units.
    const double units = lots.toDouble() * OrderCommonFunction::handlingLotSize(symbol.lotSize);
    // The exact path keeps what rounding could change: 0.015 lots of 100 is 1.5 units and stays
    // 1.5, while the path below fits it to the decimals the symbol allows.
    if (exact) {
        return Decimal::fromDouble(units);
    }
    const SymbolPtr shared = std::make_shared<Symbol>(symbol);
    return Decimal::fromDouble(
        DoubleFit::precision(units, SymbolUtils::calSizeMaxDecimalBySymbol(shared, settings, session)),
        SymbolUtils::calSizeMaxDecimalBySymbol(shared, settings, session));
}

} // namespace

bool OrderOperateManager::closeTicketWithInputs(const QString &question, const PlaceOrdersItems &items,
                                                std::optional<Decimal> limitPrice,
                                                std::function<void()> closePanel) const
{
    if (!ticket || !ticket->symbol) {
        return false;
    }
    const Symbol &symbol = *ticket->symbol;
    const double lotSize = OrderCommonFunction::handlingLotSize(symbol.lotSize);
    // A quantity that cannot be turned into a Decimal becomes zero and is refused further down as
    // a missing amount.
    const Decimal whole = Decimal::fromDouble(ticket->opQty).value_or(Decimal());
    Decimal closeQuantity = whole;
    // The amount starts as the whole ticket, so a form without a quantity item closes all of it. A
    // quantity item replaces both values, and an empty one makes them zero.
    double lots = ticket->opQty / lotSize;
    std::optional<Decimal> slippage;
    bool belowMinimum = false;
    for (const PlaceOrdersItemPtr &item : items) {
        if (!item) {
            continue;
        }
        if (item->itemType == PlaceOrdersItemType::quantity) {
            const Decimal typed = item->number.value_or(Decimal());
            lots = typed.toDouble();
            // The gateway closes part of a ticket below its minimum lot.
            belowMinimum = m_configs->serverVersion >= 1 && lots > 0 && lots < symbol.minimumLot;
            // The flag is worked out first because it selects the conversion. With a minimum lot
            // of 0.1 and a server version of 1, a typed 0.05 is converted exactly; on version 0 it
            // is rounded and later meets the minimum check.
            closeQuantity = unitsOf(*m_settings, *m_session, typed, symbol, belowMinimum).value_or(Decimal());
        } else if (item->itemType == PlaceOrdersItemType::slippage) {
            // A negative slippage is treated as none given, while zero is kept as a real value.
            slippage = item->number && !item->number->isNegative() ? item->number : std::nullopt;
        }
    }
    const bool byLots = m_settings->isTradeByLots();
    if (closeQuantity.isZero()) {
        OrderEntryChecks::messageBox(noticesOf(m_requests),
                                     InputTipUtils::errorTipText(byLots ? QStringLiteral("lot_size")
                                                                        : QStringLiteral("trading_quantity"),
                                                                 false));
        return false;
    }
    // The comparison is in units, after conversion: 0.02 lots of 100000 is 2000 units and is
    // refused for a ticket of 1000.
    if (closeQuantity > whole) {
        OrderEntryChecks::toast(noticesOf(m_requests), tr("order_size_less_equal_ticket_tip"));
        return false;
    }
    const std::unique_ptr<LotsQtyEditorDataModel> editor =
        LotsQtyEditorDataModel::fromSym(symbol, *m_settings, *m_session);
    // The editor works in the unit the trader types in, so it gets lots or units by the
    // preference. Its input is set and updated before any tip is asked for, as the tips judge that
    // input.
    editor->input = byLots ? lots : closeQuantity.toDouble();
    editor->updateInput();
    // Only the minimum check is lifted for an amount below the minimum lot; the maximum and step
    // checks still follow. The first refusal found is the one shown.
    std::optional<QString> refusal = belowMinimum ? std::nullopt : editor->lessThanMinInputTip();
    if (!refusal) {
        refusal = editor->moreThanMaxInputTip();
    }
    // Closing the whole ticket is never refused for its step.
    if (!refusal && closeQuantity != whole) {
        refusal = editor->inputNotMultipleOfTip();
    }
    if (refusal) {
        OrderEntryChecks::toast(noticesOf(m_requests), *refusal);
        return false;
    }
    const OrderOperateManager copy = *this;
    OrderOperatePresenter::confirm(m_presenter.get(), *m_settings, question,
                                   [copy, closeQuantity, limitPrice, slippage, closePanel] {
                                       // The panel is closed right after the request is handed
                                       // over, without waiting for the answer, so closing it does
                                       // not mean that the server accepted.
                                       copy.closeTicket(closeQuantity, limitPrice, slippage);
                                       if (closePanel) {
                                           closePanel();
                                       }
                                   });
    // True means that the checks passed and the question was handed on, not that the trader agreed
    // or that a request was sent.
    return true;
}

bool OrderOperateManager::closePositionWithInputs(const QString &question, const PlaceOrdersItems &items,
                                                  std::optional<Decimal> slippage,
                                                  std::optional<Decimal> limitPrice,
                                                  std::function<void()> onSuccess) const
{
    if (!position || !position->symbol) {
        return false;
    }
    const SymbolPtr symbol = position->symbol;
    // The sign is dropped so the typed amount can be compared with the full size: a qty of -3000
    // gives 3000.
    const Decimal whole = Decimal::fromDouble(std::abs(position->qty)).value_or(Decimal());
    // Unlike the ticket form, this starts at zero: a form without a quantity item is refused and
    // does not close the whole position.
    Decimal lots;
    for (const PlaceOrdersItemPtr &item : items) {
        if (item && item->itemType == PlaceOrdersItemType::quantity) {
            lots = item->number.value_or(Decimal());
        }
    }
    // The amount is fitted to the symbol's decimals in every case; the exact conversion for
    // amounts below the minimum lot belongs to the ticket form only.
    const Decimal units = unitsOf(*m_settings, *m_session, lots, *symbol, false).value_or(Decimal());
    const bool byLots = m_settings->isTradeByLots();
    // Without an amount a close would go out for nothing (or be read as
    // the whole position): the trader is asked for one, as for a ticket.
    if (!(units > Decimal())) {
        OrderEntryChecks::messageBox(noticesOf(m_requests),
                                     InputTipUtils::errorTipText(byLots ? QStringLiteral("lot_size")
                                                                        : QStringLiteral("trading_quantity"),
                                                                 false));
        return false;
    }
    const std::unique_ptr<LotsQtyEditorDataModel> editor =
        LotsQtyEditorDataModel::fromSym(*symbol, *m_settings, *m_session);
    editor->input = byLots ? lots.toDouble() : units.toDouble();
    editor->updateInput();
    std::optional<QString> refusal = editor->lessThanMinInputTip();
    if (!refusal) {
        refusal = editor->moreThanMaxInputTip();
    }
    // An amount equal to the whole position skips the step check, so a remainder that is no
    // multiple of the step can still be closed.
    if (!refusal && units != whole) {
        refusal = editor->inputNotMultipleOfTip();
    }
    if (refusal) {
        OrderEntryChecks::toast(noticesOf(m_requests), *refusal);
        return false;
    }
    // The account is fixed before the question is asked, so the yes closes in the account that was
    // current when the form was checked.
    const QString account = currentAccount(*m_session);
    // The shared pointer keeps the position alive while the question is open.
    const PositionPtr held = position;
    const QPointer<OrderRequestSlot> slot = m_requests;
    OrderOperatePresenter::confirm(
        m_presenter.get(), *m_settings, question,
        [slot, account, held, units, slippage, limitPrice, onSuccess] {
            // The position is shared and not copied, so its symbol is tested again once the trader
            // has answered.
            if (!held->symbol) {
                return;
            }
            const SymbolPtr sym = held->symbol;
            const CloseOptions options{units, slippage, limitPrice};
            if (!slot) {
                return;
            }
            BusinessManager *business = slot->business();
            // The slot is used directly here because sendRequest hides the result from its
            // callback, and this form has to know whether the close succeeded.
            QCoro::connect(slot->send([account, sym, options,
                                       business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
                ZendraAMS *facade = ams(business);
                if (!facade) {
                    co_return std::nullopt;
                }
                co_return co_await facade->closePosition(account, sym, options);
            }),
                           slot.data(), [onSuccess](const std::optional<OrderRequestResult> &answer) {
                               // A failed or empty answer runs nothing, which leaves the form open
                               // for another try.
                               if (answer && answer->success && onSuccess) {
                                   onSuccess();
                               }
                           });
        });
    return true;
}

// Sends at once, without a question or a check of the amount; closeTicketWithInputs does both
// before it calls this.
void OrderOperateManager::closeTicket(std::optional<Decimal> closeQuantity, std::optional<Decimal> limitPrice,
                                      std::optional<Decimal> slippage) const
{
    if (!ticket) {
        return;
    }
    const QString account = currentAccount(*m_session);
    const QString tktId = ticket->tktId;
    // The options take the slippage before the limit price, the reverse of this method's
    // parameters. Both have the same type, so a swap would compile without a warning.
    const CloseOptions options{closeQuantity, slippage, limitPrice};
    BusinessManager *business = businessOf(m_requests);
    sendRequest(m_requests,
                [account, tktId, options, business]() -> QCoro::Task<std::optional<OrderRequestResult>> {
                    ZendraAMS *facade = ams(business);
                    if (!facade) {
                        co_return std::nullopt;
                    }
                    co_return co_await facade->closeTicket(account, tktId, options);
                });
}

void OrderOperateManager::closeTicketByPanelEntry() const
{
    if (!ticket) {
        return;
    }
    if (m_presenter) {
        // The 1 picks the close tab of the panel.
        m_presenter->showTicketPanel(*ticket, 1);
    }
}

bool OrderOperateManager::modifyOrder() const
{
    if (order && m_requests) {
        // The return value is dropped: a refused check is told to the trader by the modify itself,
        // and the caller here learns nothing of it.
        ModifyOrder::modifyOrder(*m_requests, *m_configs, *m_settings, *m_session, *order);
    }
    return true;
}

bool OrderOperateManager::modifyTicket(double stopLoss, double takeProfit) const
{
    if (!ticket || !m_requests) {
        // With no ticket or no slot nothing is sent, and true keeps the chart from putting its
        // lines back.
        return true;
    }
    // No items are passed, so the two prices are the input. They arrive as set values even when
    // they are 0, which means no stop loss or take profit and is not the same as leaving the
    // argument out.
    return ModifyTicket::modifyTicket(*m_requests, *m_session, *ticket, {}, std::nullopt, stopLoss,
                                      takeProfit);
}
