/*
 * Merges bursts of market data before listeners hear them. post writes into one slot per symbol
 * record and kind, marks it dirty and queues a flush; flush passes the dirty slots to deliver,
 * which calls the matching subscriptions. m_slotOf is a hash table from slot key to index in
 * m_slots, so the two must be cleared together. Nothing here locks, so calls belong on the hub's
 * own thread.
 */
#include "common/mds/quote_hub.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace {

QuoteHub *&hubInstance()
{
    static QuoteHub *hub = nullptr;
    return hub;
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
    // A key holds one subscription, so subscribing again replaces the earlier listener.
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
    // Records are aligned, so the low bit of the address is free for the kind.
    const quintptr slotKey = quintptr(data.symbol.get()) | (data.type == MarketDataType::L2 ? 1 : 0);
    int index = slotOf(slotKey);
    if (index < 0) {
        index = int(m_slots.size());
        m_slots.emplace_back();
        addSlot(slotKey, index);
    }
    Slot &slot = m_slots[size_t(index)];
    if (slot.dirty) {
        // Only the day values of the earlier update are needed, not a copy of it.
        MarketData &latest = slot.latest;
        const std::optional<double> h = latest.h;
        const std::optional<double> l = latest.l;
        const std::optional<double> o = latest.o;
        const std::optional<double> c = latest.c;
        latest = data;
        // A new value wins, a missing one keeps the waiting one: with h 1.2 waiting and an update
        // that has only l 1.1, listeners hear h 1.2 and l 1.1.
        latest.h = latest.h ? latest.h : h;
        latest.l = latest.l ? latest.l : l;
        latest.o = latest.o ? latest.o : o;
        latest.c = latest.c ? latest.c : c;
    } else {
        slot.latest = data;
        slot.dirty = true;
        m_dirty.push_back(index);
    }
    if (!m_scheduled) {
        m_scheduled = true;
        // Queued, so no listener runs inside post; m_scheduled lets later posts share this call.
        QMetaObject::invokeMethod(this, &QuoteHub::flush, Qt::QueuedConnection);
    }
}

namespace {

size_t keyHash(quintptr key)
{
    return size_t((quint64(key) * 0x9E3779B97F4A7C15ull) >> 20);
}

} // namespace

int QuoteHub::slotOf(quintptr key) const
{
    if (m_slotOf.empty()) {
        return -1;
    }
    const size_t mask = m_slotOf.size() - 1;
    for (size_t i = keyHash(key) & mask;; i = (i + 1) & mask) {
        if (m_slotOf[i].key == key) {
            return m_slotOf[i].index;
        }
        // Key 0 marks a free entry. The table is at most half full, so the search meets one and
        // ends.
        if (m_slotOf[i].key == 0) {
            return -1;
        }
    }
}

void QuoteHub::addSlot(quintptr key, int index)
{
    // With 33 slots, 66 exceeds a table of 64, so it grows to 128. Entries are placed anew because
    // their position depends on the mask.
    if (m_slots.size() * 2 > m_slotOf.size()) {
        std::vector<SlotKey> old =
            std::exchange(m_slotOf, std::vector<SlotKey>(std::max<size_t>(64, m_slotOf.size() * 2)));
        for (const SlotKey &entry : old) {
            if (entry.key) {
                addSlot(entry.key, entry.index);
            }
        }
    }
    const size_t mask = m_slotOf.size() - 1;
    size_t i = keyHash(key) & mask;
    while (m_slotOf[i].key != 0) {
        i = (i + 1) & mask;
    }
    m_slotOf[i] = {key, index};
}

void QuoteHub::flush()
{
    // Cleared first, so a post made by a listener queues a flush of its own.
    m_scheduled = false;
    if (m_dirty.empty()) {
        return;
    }
    // Listeners may post, subscribe or unsubscribe while they hear an update.
    const std::vector<int> dirty = std::exchange(m_dirty, {});
    for (const int index : dirty) {
        // If a listener called clearPending, this index may have no slot or one with nothing
        // waiting.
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
    // Listeners may change the list during the loop. One removed meanwhile still hears this
    // update, unless its context is gone.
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
    // m_scheduled is left alone: a flush already queued returns at once if nothing was posted
    // since.
    m_dirty.clear();
    m_slotOf.clear();
    m_slots.clear();
}
