#include "common/mds/quote_hub.h"

#include <QMetaObject>

namespace {

QuoteHub *&hubInstance()
{
    static QuoteHub *hub = nullptr;
    return hub;
}

// A later update without a day value keeps the one an earlier update of the turn had.
void carryDayValues(const MarketData &earlier, MarketData &later)
{
    if (!later.h) {
        later.h = earlier.h;
    }
    if (!later.l) {
        later.l = earlier.l;
    }
    if (!later.o) {
        later.o = earlier.o;
    }
    if (!later.c) {
        later.c = earlier.c;
    }
}

} // namespace

QuoteHub &QuoteHub::instance()
{
    QuoteHub *&hub = hubInstance();
    if (!hub) {
        hub = new QuoteHub;
    }
    return *hub;
}

void QuoteHub::resetForTest()
{
    delete hubInstance();
    hubInstance() = nullptr;
}

void QuoteHub::on(const QString &key, QObject *context, Listener listener)
{
    on(key, QString(), context, std::move(listener));
}

void QuoteHub::on(const QString &key, const QString &symbol, QObject *context, Listener listener)
{
    off(key);
    m_subscriptions.removeIf([](const Subscription &s) { return s.hasContext && !s.context; });
    m_subscriptions.append({key, symbol, context, context != nullptr, std::move(listener)});
}

void QuoteHub::off(const QString &key)
{
    m_subscriptions.removeIf([&key](const Subscription &s) { return s.key == key; });
}

void QuoteHub::post(const MarketData &data)
{
    if (!data.symbol) {
        return;
    }
    ++m_posted;
    const std::pair<const Symbol *, bool> slotKey{data.symbol.get(), data.type == MarketDataType::L2};
    auto found = m_slotOf.constFind(slotKey);
    int index = 0;
    if (found == m_slotOf.cend()) {
        index = int(m_slots.size());
        m_slots.emplace_back();
        m_slotOf.insert(slotKey, index);
    } else {
        index = *found;
    }
    Slot &slot = m_slots[size_t(index)];
    if (slot.dirty) {
        MarketData earlier = std::move(slot.latest);
        slot.latest = data;
        carryDayValues(earlier, slot.latest);
    } else {
        slot.latest = data;
        slot.dirty = true;
        m_dirty.push_back(index);
    }
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &QuoteHub::flush, Qt::QueuedConnection);
    }
}

void QuoteHub::flush()
{
    m_scheduled = false;
    if (m_dirty.empty()) {
        return;
    }
    // Listeners may post, subscribe or unsubscribe while they hear an update.
    const std::vector<int> dirty = std::exchange(m_dirty, {});
    for (const int index : dirty) {
        if (size_t(index) >= m_slots.size() || !m_slots[size_t(index)].dirty) {
            continue;
        }
        Slot &slot = m_slots[size_t(index)];
        slot.dirty = false;
        // Moved out: a listener that posts for the same symbol fills the slot anew.
        const MarketData data = std::move(slot.latest);
        deliver(data);
    }
}

void QuoteHub::deliver(const MarketData &data)
{
    ++m_delivered;
    const QList<Subscription> subscriptions = m_subscriptions;
    for (const Subscription &subscription : subscriptions) {
        if (subscription.hasContext && !subscription.context) {
            continue;
        }
        if (!subscription.symbol.isEmpty() && subscription.symbol != data.symbol->sym) {
            continue;
        }
        subscription.listener(data);
    }
}

void QuoteHub::clearPending()
{
    m_dirty.clear();
    m_slotOf.clear();
    m_slots.clear();
}
