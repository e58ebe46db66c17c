/*
 * Feeds the positions table from the account's position pool and decides how much of it each event
 * redraws. A net-position list rereads the pool, replaces the model's positions and builds every
 * row anew. A ticket list does the same only when the pooled positions differ from the listed
 * ones, and otherwise rewrites the existing rows. Timer ticks and widget upgrades go through the
 * same setPositionValues with quoteUpdate set, so they touch live cells alone.
 */
#include "business/books/position_page_data_manager.h"

#include "bridge/mds/business_client_port.h"
#include "bridge/mds/business_event_bus.h"
#include "business/books/book_cell_texts.h"
#include "business/books/ticket_page_model.h"
#include "business/common/order_request_slot.h"
#include "business/place_orders/order_operate_manager.h"
#include "core/storage/session.h"

#include <QSet>

PositionPageDataManager::PositionPageDataManager(GlobalDataManager &global, OrderRequestSlot &requests,
                                                 QuoteHub &quotes, EventBus &events,
                                                 const AppConfigs &configs,
                                                 const SettingsDataManager &settings, Session &session,
                                                 std::shared_ptr<BookActionHooks> hooks, QObject *parent)
    : OrderCommonDataManager(global, requests, quotes, events, configs, settings, session, std::move(hooks),
                             BookPanelTitleType::position, parent)
    , m_model(std::make_shared<PositionPageModel>(settings, session))
{}

PositionPageDataManager::~PositionPageDataManager()
{
    // The key has to be built exactly as in init and clear, or the handlers that capture this
    // object would not be found under it.
    events().off(listenerKey() + QStringLiteral("/positions"));
}

void PositionPageDataManager::init(std::shared_ptr<TicketPageModel> ticketModel)
{
    // A second call leaves the first tickets model in place and subscribes nothing twice.
    if (m_initialised) {
        return;
    }
    m_initialised = true;
    m_ticketModel = std::move(ticketModel);
    initMethod();
    const QString key = listenerKey() + QStringLiteral("/positions");
    events().on<QList<Ticket>>(key, this, [this](const QList<Ticket> &) { onTickets(); });
    events().on<QList<NetPosition>>(key, this, [this](const QList<NetPosition> &) { onNetPositions(); });
    // Held weakly so that a pending timeout neither keeps the model alive nor touches a destroyed
    // one.
    const std::weak_ptr<PositionPageModel> model = m_model;
    completeTimeout([model] {
        if (const auto held = model.lock()) {
            held->notify();
        }
    });
}

// The list carried by the event is not read, so the pool must already hold the new state when this
// runs.
void PositionPageDataManager::onNetPositions()
{
    onListReceived();
    rebuildFromPool();
}

void PositionPageDataManager::rebuildFromPool()
{
    QList<PositionPtr> open;
    QList<PositionPtr> flat;
    // A position with signedQty 0 still goes among the open ones when hasOpenQty is set. The model
    // sorts the joined list afterwards, so open-first is only the order the sort starts from.
    for (const PositionPtr &position :
         OrderOperateManager::accountPositions(requests().business(), session())) {
        (position->signedQty != 0 || position->hasOpenQty ? open : flat).append(position);
    }
    m_model->positionsChanged(open + flat);
    QSet<QString> symbols;
    for (const PositionPtr &position : m_model->positions()) {
        symbols.insert(PositionPageModel::rowSymbol(*position));
    }
    setWatchedSymbols(symbols);
    // Needs the full rebuild: a quote update with an unchanged row count would leave the symbol
    // and price cells of the former positions.
    setPositionValues();
    m_model->notify();
}

void PositionPageDataManager::onTickets()
{
    // A ticket of a symbol the book does not list yet (or the last ticket of
    // a listed one gone) changes the positions themselves: the server sends
    // no net-position list for that in ticket mode.
    QSet<const Position *> pooled;
    // Compared by address and as sets, so a different order alone is no change, while a replaced
    // position object is one even for the same symbol.
    for (const PositionPtr &position :
         OrderOperateManager::accountPositions(requests().business(), session())) {
        pooled.insert(position.get());
    }
    QSet<const Position *> listed;
    for (const PositionPtr &position : m_model->positions()) {
        listed.insert(position.get());
    }
    if (pooled != listed) {
        rebuildFromPool();
        return;
    }
    if (!m_model->positions().isEmpty()) {
        // No notify here; the model's rowsRefreshed signal reports rows rewritten in place.
        setPositionValues(true, true);
    }
}

void PositionPageDataManager::setPositionValues(bool quoteUpdate, bool ticketUpdate)
{
    PositionPageModel::PositionRefresh refresh;
    refresh.quoteUpdate = quoteUpdate;
    refresh.ticketUpdate = ticketUpdate;
    refresh.languageChanged = languageChanged();
    refresh.lotsChanged = lotsChanged();
    refresh.ticketModel = m_ticketModel.get();
    m_model->setPositionValues(refresh);
    // A rebuild writes the language and quantity cells whatever the flags say, and leaves the
    // flags set for the next in-place refresh.
    if (quoteUpdate) {
        clearChangeFlags();
    }
}

void PositionPageDataManager::sortBy(int column)
{
    // The model reorders its positions but not its rows, so the rows must be built again before
    // both lists match by index.
    m_model->selectTitleSortMethod(column);
    setPositionValues();
    m_model->notify();
}

bool PositionPageDataManager::isPositionCloseButtonDisabled() const
{
    return m_model->isPositionCloseButtonDisabled(BookCells::ticketExecutionMode(session()));
}

void PositionPageDataManager::timerAction()
{
    // A page that is not current skips the tick; upgradeDataAndUpdateWidget refreshes without this
    // test.
    if (!isCurrentPage()) {
        return;
    }
    setPositionValues(true);
    m_model->notify();
}

void PositionPageDataManager::upgradeDataAndUpdateWidget()
{
    setPositionValues(true);
    m_model->notify();
}

void PositionPageDataManager::requery()
{
    const std::shared_ptr<BusinessClientPort> port = BusinessClientPort::over(requests().business());
    if (port && port->hasClient()) {
        port->queryNetPosition(session().userInfo().account);
    }
}

void PositionPageDataManager::clear()
{
    // Unsubscribes first, so that no later list event fills the emptied model again.
    events().off(listenerKey() + QStringLiteral("/positions"));
    m_model->clear();
    OrderCommonDataManager::clear();
}
