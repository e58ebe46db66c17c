/*
 * Keeps the tickets table in step with the account's ticket lists, quote ticks and chart drags. A
 * list arriving on the event bus is resolved to held tickets, sorted newest first, given to the
 * model, turned into rows, sent to the chart and announced after a short delay. Quote ticks take a
 * lighter path that rewrites live cells in existing rows. Actions on chart lines arrive on a
 * separate bus and go out through an order manager built for the single request. The model and the
 * action manager share one selection object, so merge and close read the flags the table edits.
 */
#include "business/books/ticket_page_data_manager.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/book_action_hooks.h"
#include "business/books/book_cell_texts.h"
#include "business/common/order_common_function.h"
#include "business/common/order_request_slot.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_notice_presenter.h"
#include "business/place_orders/chart_panel_books.h"
#include "business/place_orders/order_operate_manager.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/event_bus.h"
#include "core/utils/time_utils.h"
#include "zendra_ams/zendra_ams.h"

#include <QSet>

// The result has the length and order of the input and holds no null pointer, which the model's
// sort and row building depend on. Without a facade each entry is a clone, and a clone does not
// follow later changes in the pool.
QList<TicketPtr> heldTickets(const BusinessManager *business, const QList<Ticket> &tickets)
{
    ZendraAMS *facade = OrderOperateManager::ams(business);
    QList<TicketPtr> list;
    list.reserve(tickets.size());
    for (const Ticket &ticket : tickets) {
        TicketPtr held = facade ? facade->positionPool().getTicket(ticket.acct, ticket.tktId) : nullptr;
        list.append(held ? held : std::make_shared<Ticket>(ticket.getClone()));
    }
    return list;
}

TicketPageDataManager::TicketPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests,
                                             QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                                             const SettingsDataManager &settings, Session &session,
                                             std::shared_ptr<BookActionHooks> hooks, EventBus &chartLines,
                                             QObject *parent)
    : OrderCommonDataManager(global, requests, quotes, events, configs, settings, session, std::move(hooks),
                             BookPanelTitleType::ticket, parent)
    , m_chartLines(chartLines)
    , m_model(std::make_shared<TicketPageModel>(settings, BookCells::nativeServer(configs)))
{
    m_actionManager.bind(m_model->selection());
    // Outside ticket execution mode the model exists but the constructor registers no listeners,
    // so no ticket list reaches it.
    if (BookCells::ticketExecutionMode(session)) {
        subscribe();
    }
}

TicketPageDataManager::~TicketPageDataManager()
{
    // The suffix has to match the key used in subscribe(), or the handler would stay registered
    // after this object is gone.
    events().off(listenerKey() + QStringLiteral("/tickets"));
    m_chartLines.off(listenerKey());
}

void TicketPageDataManager::subscribe()
{
    initMethod();
    m_chartLines.on<ChartPanelTicket>(listenerKey(), this,
                                      [this](const ChartPanelTicket &line) { onChartPanelTicket(line); });
    events().on<QList<Ticket>>(listenerKey() + QStringLiteral("/tickets"), this,
                               [this](const QList<Ticket> &tickets) { onTickets(tickets); });
    // The callback holds the model weakly: it does not keep it alive, and it does nothing if the
    // model has gone by the time it runs.
    const std::weak_ptr<TicketPageModel> model = m_model;
    completeTimeout([model] {
        if (const auto held = model.lock()) {
            held->notify();
        }
    });
}

// The order of steps matters. The model must take the list before its tickets are read for the
// watched symbols, and the rows must be rebuilt before the notification, because rows and tickets
// are matched by index.
void TicketPageDataManager::onTickets(const QList<Ticket> &tickets)
{
    onListReceived();
    QList<TicketPtr> listed = heldTickets(requests().business(), tickets);
    // Newest open time first. The sort is stable, so tickets opened at the same time keep the
    // order they were received in; the model then applies the sort column the trader chose.
    std::stable_sort(listed.begin(), listed.end(), [](const TicketPtr &a, const TicketPtr &b) {
        return TimeUtils::getSpecialTimeStampByDateString(a->opTm) >
               TimeUtils::getSpecialTimeStampByDateString(b->opTm);
    });
    m_model->ticketsChanged(listed);
    QSet<QString> symbols;
    for (const TicketPtr &ticket : m_model->tickets()) {
        symbols.insert(BookCells::symbolName(ticket->symbol, ticket->sym));
    }
    setWatchedSymbols(symbols);
    // Not a quote update, so the rows are rebuilt even if the new list is as long as the old one.
    // Pending language and lots flags stay set for the next quote pass.
    updateTicketValues(false, false);
    m_model->resetSelection();
    updateChartPanel();
    m_actionManager.bind(m_model->selection());
    const std::weak_ptr<TicketPageModel> model = m_model;
    AppClock::singleShot(kNotifyDelayMs, this, [model] {
        if (const auto held = model.lock()) {
            held->notify();
        }
    });
}

// With withWindow the refresh is limited to the rows on screen; otherwise the area keeps its
// default.
void TicketPageDataManager::updateTicketValues(bool quoteUpdate, bool updateShowValue, bool withWindow)
{
    TicketPageModel::TicketRefresh refresh;
    refresh.options.quoteUpdate = quoteUpdate;
    refresh.options.updateShowValue = updateShowValue;
    if (withWindow) {
        refresh.options.area = visibleArea();
    }
    refresh.options.languageChanged = languageChanged();
    refresh.options.lotsChanged = lotsChanged();
    // On a rebuild the number of shown rows is worked out afresh; on a quote pass the model may
    // keep the number it has.
    m_model->setShowValues(showCount(), !quoteUpdate);
    m_model->updateTicketValues(refresh);
    // The flags are cleared only after the model has used them, since a set flag makes the quote
    // pass cover every row.
    if (quoteUpdate) {
        clearChangeFlags();
    }
}

void TicketPageDataManager::timerAction()
{
    // Returning here leaves the change flags set, so a language or lots change made while the page
    // is hidden is still applied on the first tick after it shows.
    if (!isCurrentPage()) {
        return;
    }
    updateTicketValues(true, true, true);
    clearChangeFlags();
    m_model->notify();
}

void TicketPageDataManager::upgradeDataAndUpdateWidget()
{
    updateTicketValues(true);
    m_model->notify();
}

// Asks for the account's tickets with today's date taken from the app clock. Without a connected
// client nothing is sent.
void TicketPageDataManager::requery()
{
    const std::shared_ptr<BusinessClientPort> port = BusinessClientPort::over(requests().business());
    if (port && port->hasClient()) {
        port->queryTickets(
            session().userInfo().account,
            TimeUtils::getFormatDate(AppClock::current().currentDateTime(), QStringLiteral("yyyy/MM/dd")));
    }
}

void TicketPageDataManager::updateChartPanel()
{
    if (!accountSettings().showTradeLevelsOrDefault()) {
        return;
    }
    const std::shared_ptr<MainDataManager> main = global().mainDataManager();
    if (main && main->dataModel()) {
        QList<Ticket> tickets;
        for (const TicketPtr &ticket : m_model->tickets()) {
            // The chart gets ticket values in the table's sorted order, not the shared pointers.
            tickets.append(*ticket);
        }
        main->dataModel()->onTicketsDataChanged(tickets);
    }
}

// Index 0 is the select-all box, so rows start at 1: index 3 reads flag 2. Index 0 or one past the
// last row gives false.
bool TicketPageDataManager::isSelect(int index) const
{
    const QList<bool> &flags = m_model->selectFlags();
    return index >= 1 && index <= flags.size() && flags.at(index - 1);
}

bool TicketPageDataManager::isShowMerge() const
{
    return BookCells::nativeServer(configs()) && m_actionManager.isShowMerge();
}

void TicketPageDataManager::orderReqConfirmAction(const ReqConfirmInfo &confirmation)
{
    // A missing type counts as -1 and is dropped like any type other than 202. The order check
    // guards the dereference below.
    if (confirmation.trade.type.value_or(-1) != 202 || !confirmation.trade.order) {
        return;
    }
    // Ticket ids are text, so order 1234 is looked up as "1234". A confirmation for a ticket that
    // is not in the table shows nothing.
    if (const std::optional<Ticket> ticket = m_model->getTicket(QString::number(*confirmation.trade.order))) {
        OrderCommonFunction::mtMsgTicketModify(requests().notices().get(), accountSettings(), session(),
                                               confirmation,
                                               BookCells::symbolName(ticket->symbol, ticket->sym), *ticket);
    }
}

void TicketPageDataManager::onChartPanelTicket(const ChartPanelTicket &line)
{
    switch (line.action) {
    case ChartPanelBooksAction::modifyTicket:
        // A refused or failed change redraws the levels, so the dragged line returns to the
        // ticket's real price. The permission test comes first and keeps the change from being
        // tried at all.
        if (!BookActionHooks::tradeAllowed(actionHooks().get()) || !chartPanelModifyAction(line)) {
            redrawTradeLevels();
        }
        break;
    case ChartPanelBooksAction::closeTicket:
        if (!BookActionHooks::buttonPressTaken(actionHooks().get()) ||
            !BookActionHooks::tradeAllowed(actionHooks().get())) {
            return;
        }
        chartPanelRemoveAction(line);
        break;
    default:
        break;
    }
}

// False tells the caller to redraw the line. An action of another kind returns true, as there is
// no drag to undo.
bool TicketPageDataManager::chartPanelModifyAction(const ChartPanelTicket &line)
{
    if (line.action != ChartPanelBooksAction::modifyTicket) {
        return true;
    }
    if (line.lineType == QStringLiteral("INVALID")) {
        if (const std::shared_ptr<TradeNoticePresenter> &presenter = requests().notices()) {
            presenter->showMessageBox(Message::text(QStringLiteral("invalid_sl_or_tp")));
        }
        return false;
    }
    const bool takeProfitLine = line.lineType == QStringLiteral("TP");
    if (!takeProfitLine && line.lineType != QStringLiteral("SL")) {
        return false;
    }
    // A ticket that has gone, or a line without a price: nothing to send,
    // and the dragged line goes back.
    const std::optional<Ticket> ticket = m_model->getTicket(line.id);
    // Written as a negated comparison so that NaN is rejected along with zero and negative prices.
    if (!ticket || !(line.price > 0)) {
        return false;
    }
    ChartPanelTicket rounded = line;
    rounded.setPriceWithPx(ticket->symbol ? std::optional<int>(ticket->symbol->dec) : std::nullopt,
                           line.price);
    // Checked again because the price was set anew with the symbol's decimals.
    if (!(rounded.price > 0)) {
        return false;
    }
    // Both levels are sent, so the one not dragged must carry the ticket's present value. Dragging
    // TP to 1.25 on a ticket with sl 1.10 sends 1.10 and 1.25.
    const double stopLoss = takeProfitLine ? ticket->sl : rounded.price;
    const double takeProfit = takeProfitLine ? rounded.price : ticket->tp;
    OrderOperateManager manager(requests(), configs(), accountSettings(), session(), actionHooks());
    manager.ticket = ticket;
    return manager.modifyTicket(stopLoss, takeProfit);
}

void TicketPageDataManager::chartPanelRemoveAction(const ChartPanelTicket &line)
{
    if (line.action != ChartPanelBooksAction::closeTicket) {
        return;
    }
    OrderOperateManager manager(requests(), configs(), accountSettings(), session(), actionHooks());
    manager.ticket = m_model->getTicket(line.id);
    // The ticket may have closed since the chart drew its line; redrawing brings the chart back in
    // step.
    if (!manager.ticket) {
        redrawTradeLevels();
        return;
    }
    manager.closeTicketByPanelEntry();
}

// Drops both listeners before emptying the model, so no list or chart action refills it. Updates
// resume only after subscribe() is called again.
void TicketPageDataManager::clear()
{
    m_actionManager.clear();
    events().off(listenerKey() + QStringLiteral("/tickets"));
    m_chartLines.off(listenerKey());
    m_model->clear();
    OrderCommonDataManager::clear();
}
