/*
 * Keeps one order book subscribed at the trading server, turns its depth updates into the shown
 * book, remembers recent order messages for a short time and empties the trade state at sign-out.
 * A depth request looks its symbol up in the symbol map, records symbol and stamp in the
 * controller and subscribes through the port. Incoming depth data is matched against that recorded
 * symbol. A failed subscribe raises a flag that monitoringL2MarketData turns into a retry, and
 * resubscribeAfterLogin repeats the request from the recorded symbol and stamp. The requests are
 * coroutines, so they check after a wait that the manager still exists and, before subscribing
 * again, that no sign-out came between.
 */
#include "business/trade/trade_manager.h"

#include "business/trade/symbol_list_back_office.h"
#include "business/trade/trade_client_port.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QPointer>

TradeManager::TradeManager(std::shared_ptr<TradeClientPort> port, HttpUtils &http, Session &session,
                           SpUtils &preferences, NetWorkUtils *network)
    : m_port(std::move(port))
    , m_network(network)
    , m_http(http)
    , m_session(session)
    , m_preferences(preferences)
    , m_orderLatestMessageTimer(new AppTimer(this))
{
    m_orderLatestMessageTimer->setSingleShot(true);
    // One timer serves the whole memory: its timeout forgets all the messages together, not one by
    // one.
    connect(m_orderLatestMessageTimer, &AppTimer::timeout, this, [this] { m_orderLatestMessages.clear(); });
}

TradeManager::~TradeManager() = default;

void TradeManager::setClientPort(std::shared_ptr<TradeClientPort> port)
{
    m_port = std::move(port);
}

void TradeManager::setBackOffice(std::shared_ptr<SymbolListBackOffice> backOffice)
{
    m_backOffice = std::move(backOffice);
}

// The port must not be null, since it is dereferenced without a check.
TradeClientPort &TradeManager::port() const
{
    return *m_port;
}

// ---- depth subscription --------------------------------------------------------------

QCoro::Task<> TradeManager::subscribeMarketDataForDesktop(QString name, qint64 timeStamp, bool force)
{
    m_l2SubscribeFailed = false;
    const SymbolModelPtr model = m_symbols.value(name);
    const SymbolPtr symbol = model ? model->symbol() : nullptr;
    // A name without a model or symbol in the map ends the request here, and the book held so far
    // stays subscribed.
    if (!symbol) {
        co_return;
    }
    const QString stamp = NumberFormat::integer(timeStamp);
    QPointer<TradeManager> self(this);
    // A sign-out during the pause ends the sequence: no controller outlives it.
    const quint64 clears = m_clears;
    if (m_marketController && m_marketController->symbol == name) {
        if (!force && m_marketController->timeStamp == stamp) {
            co_return;
        }
        co_await unSubscribeMarketDataForDesktop();
        if (!self || clears != m_clears) {
            co_return;
        }
        co_await AppClock::delay(kResubscribePauseMs, this);
        if (!self || clears != m_clears) {
            co_return;
        }
        // Until this call the controller still carries the old stamp; here it takes the new one,
        // which also empties the book if the stamp differs.
        co_await addMarketController(name, stamp, symbol);
        co_return;
    }
    if (m_marketController) {
        // Not awaited: the new book must not wait for the old unsubscribe.
        [](TradeManager *manager) -> QCoro::Task<> {
            // A QCoro task runs at once up to its first suspension, so the old symbol is read from
            // the controller before addMarketController below overwrites it. The manager is passed
            // as a parameter because a capture would die with the temporary lambda.
            co_await manager->unSubscribeMarketDataForDesktop();
        }(this);
    }
    co_await addMarketController(name, stamp, symbol);
}

QCoro::Task<> TradeManager::unSubscribeMarketDataForDesktop()
{
    if (!m_marketController || !m_marketController->symbol) {
        co_return;
    }
    const SymbolModelPtr model = m_symbols.value(*m_marketController->symbol);
    const SymbolPtr symbol = model ? model->symbol() : nullptr;
    if (!symbol) {
        co_return;
    }
    TradeClientPort &client = port();
    if (client.hasClient()) {
        client.clearSubscriptionCntL2(*symbol);
    }
    if (client.canExecuteCommands()) {
        // The answer is not examined: with the count at 0 the client sends the unsubscribe.
        co_await client.subscribeMarketData(symbol, true);
    }
}

QCoro::Task<> TradeManager::addMarketController(QString name, QString stamp, SymbolPtr symbol)
{
    if (!m_marketController) {
        m_marketController = new MarketController(this);
        m_marketController->symbol = name;
        m_marketController->timeStamp = stamp;
        Q_EMIT marketControllerChanged();
    } else {
        // A forced repeat with the same symbol and stamp keeps the present book on show while the
        // subscription is renewed.
        if (m_marketController->timeStamp != stamp || m_marketController->symbol != name) {
            m_marketController->clear();
        }
        m_marketController->symbol = name;
        m_marketController->timeStamp = stamp;
    }
    TradeClientPort &client = port();
    // The controller is filled before this check, so a request made while disconnected is
    // remembered and resubscribeAfterLogin can send it.
    if (!client.canExecuteCommands() || !client.hasClient()) {
        co_return;
    }
    const quint64 serial = ++m_subscribeSerial;
    QPointer<TradeManager> self(this);
    const BizApiRet3 answer = co_await client.subscribeMarketData(symbol, false);
    if (!self) {
        co_return;
    }
    Log::d(QStringLiteral("=========subscribeMarketData(") + name + QStringLiteral("): ") + answer.message);
    // Only the latest request marks the failure; an older answer says nothing of the book shown now.
    if (!answer.success && serial == m_subscribeSerial) {
        m_l2SubscribeFailed = true;
    }
}

void TradeManager::monitoringL2MarketData()
{
    if (!m_l2SubscribeFailed || !m_marketController || !port().canExecuteCommands()) {
        return;
    }
    // Lowered before the request, so quotes that arrive while it is under way don't start another;
    // a new failure raises it again.
    m_l2SubscribeFailed = false;
    const QString name = m_marketController->symbol.value_or(QString());
    Log::d(QStringLiteral("=========reSubscribeMarketData: ") + name);
    // Forced, because the stamp passed is the one already held and an unforced call would return
    // without sending.
    subscribeMarketDataForDesktop(
        name, NumberFormat::parseInteger(m_marketController->timeStamp.value_or(QString())).value_or(0),
        true);
}

void TradeManager::resubscribeAfterLogin()
{
    TradeClientPort &client = port();
    if (!client.canExecuteCommands() || client.isSymbolListEmpty() || !m_marketController) {
        return;
    }
    subscribeMarketDataForDesktop(
        m_marketController->symbol.value_or(QString()),
        NumberFormat::parseInteger(m_marketController->timeStamp.value_or(QString())).value_or(0), true);
}

void TradeManager::updateSubscribe(const MarketData &data)
{
    // Drops depth of another symbol, such as a late update of the book shown before.
    if (!m_marketController || !data.symbol || m_marketController->symbol != data.symbol->sym) {
        return;
    }
    const Symbol &symbol = *data.symbol;
    Market market;
    market.asks.reserve(data.asks.size());
    for (const MDEntry &entry : data.asks) {
        market.asks.append(DepthModel::fromSym(entry, symbol.dec, symbol.qtyDec));
    }
    market.bids.reserve(data.bids.size());
    for (const MDEntry &entry : data.bids) {
        market.bids.append(DepthModel::fromSym(entry, symbol.dec, symbol.qtyDec));
    }
    market.time = data.rt();
    // Both sides and the time are gathered first and handed over in one piece, replacing the
    // previous book rather than merging into it.
    m_marketController->setMarket(std::move(market));
}

// ---- order-toast memory ---------------------------------------------------------------

void TradeManager::orderLatestMessageAdd(const QString &message, const std::optional<QVariantMap> &extra)
{
    // Makes room before adding: with five messages held, a sixth pushes out the oldest.
    while (m_orderLatestMessages.size() >= kOrderToastMemory) {
        m_orderLatestMessages.removeFirst();
    }
    m_orderLatestMessages.append({message, extra});
    m_orderLatestMessageTimer->start(kOrderToastWindowMs);
}

bool TradeManager::orderLatestMessageContain(const QString &message,
                                             const std::optional<QVariantMap> &extra) const
{
    for (const auto &[text, remembered] : m_orderLatestMessages) {
        if (text == message) {
            return areMapsEqual(remembered, extra);
        }
    }
    return false;
}

// Two absent maps are equal, but an absent one and an empty one are not. Since the sizes match,
// finding each entry of `a` in `b` is enough: {x: 1} and {y: 1} pass the size check and fail at
// the lookup of x.
bool TradeManager::areMapsEqual(const std::optional<QVariantMap> &a, const std::optional<QVariantMap> &b)
{
    if (!a && !b) {
        return true;
    }
    if (!a || !b || a->size() != b->size()) {
        return false;
    }
    for (auto it = a->cbegin(); it != a->cend(); ++it) {
        const auto other = b->constFind(it.key());
        if (other == b->cend() || *other != it.value()) {
            return false;
        }
    }
    return true;
}

// ---- sign-out --------------------------------------------------------------------------

void TradeManager::clear()
{
    // A depth request waiting in its pause compares this count when it resumes and stops, so it
    // can't make a new controller after the sign-out.
    ++m_clears;
    for (const TradeListModelPtr &tab : std::as_const(tradeLists)) {
        tab->symbols.clear();
    }
    tradeLists = {};
    m_symbolJsonCache.reset();
    m_favoritesCache.reset();
    m_remoteListKnown = false;
    m_heldEdits.clear();
    // The held and queued uploads are dropped without their callbacks being called.
    m_heldUploads.clear();
    m_replayChangedList = false;
    m_uploadQueue.clear();
    if (m_marketController) {
        m_marketController->clear();
        // Deletion waits for the event loop, while the pointer is nulled before the signal, so a
        // receiver that asks for the controller gets null and not the dying one.
        m_marketController->deleteLater();
        m_marketController = nullptr;
        Q_EMIT marketControllerChanged();
    }
}
