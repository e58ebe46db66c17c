/*
 * Coalesces market updates between two turns of the event loop. A post finds or makes the slot of
 * its symbol record and kind, stores the update there, marks the slot dirty and queues one flush.
 * The flush empties the dirty list, turns each slot back into a full update for the matching
 * listeners, and then runs the settled listeners. The dirty list, the key table and the hints hold
 * indices into the slot array, so they are filled and cleared together with it.
 */
#include "bridge/mds/quote_hub.h"

#include <QMetaObject>

#include <algorithm>
#include <cstdint>
#include <utility>

void QuoteHub::on(const QString &key, QObject *context, Listener listener)
{
    on(key, QString(), context, std::move(listener));
}

void QuoteHub::on(const QString &key, const QString &symbol, QObject *context, Listener listener)
{
    // The key alone identifies a subscription, so subscribing under it for another symbol replaces
    // the first. The same pass sweeps out entries whose context has died; hasContext tells those
    // from entries made without a context, which stay until off.
    m_subscriptions.removeIf(
        [&key](const Subscription &s) { return s.key == key || (s.hasContext && !s.context); });
    m_subscriptions.append({key, symbol, context, context != nullptr, std::move(listener)});
}

void QuoteHub::onSettled(const QString &key, QObject *context, std::function<void()> listener)
{
    m_settled.removeIf([&key](const Settled &s) { return s.key == key || (s.hasContext && !s.context); });
    m_settled.append({key, context, context != nullptr, std::move(listener)});
}

void QuoteHub::off(const QString &key)
{
    m_subscriptions.removeIf([&key](const Subscription &s) { return s.key == key; });
    m_settled.removeIf([&key](const Settled &s) { return s.key == key; });
}

void QuoteHub::post(const MarketData &data)
{
    if (!data.symbol) {
        return;
    }
    ++m_posted;
    // Records are aligned, so the low bit of the address is free for the kind.
    const bool depth = data.type == MarketDataType::L2;
    const int place = data.symbol->index;
    // Dictionaries hold thousands of symbols; a larger place goes without a hint.
    constexpr int kHintedPlaces = 1 << 16;
    // Place 5 gives hint 10 for level 1 and 11 for depth. SIZE_MAX is never below the hint count,
    // so an unhinted place goes straight to the key table.
    const size_t hintAt =
        place >= 0 && place < kHintedPlaces ? size_t(place) * 2 + (depth ? 1 : 0) : SIZE_MAX;
    int index = -1;
    if (hintAt < m_slotHint.size()) {
        const int hinted = m_slotHint[hintAt] - 1;
        if (hinted >= 0 && m_slots[size_t(hinted)].symbol == data.symbol) {
            index = hinted;
        }
    }
    if (index < 0) {
        const quintptr slotKey = quintptr(data.symbol.get()) | (depth ? 1 : 0);
        index = slotOf(slotKey);
        if (index < 0) {
            index = int(m_slots.size());
            // The slot is appended before its key is added, because addSlot sizes the table by the
            // slot count including the new one.
            m_slots.emplace_back();
            addSlot(slotKey, index);
        }
        if (hintAt != SIZE_MAX) {
            if (hintAt >= m_slotHint.size()) {
                m_slotHint.resize(std::max(hintAt + 1, m_slotHint.size() * 2));
            }
            m_slotHint[hintAt] = index + 1;
        }
    }
    // The reference is taken only now, since appending a slot may move the array.
    Slot &slot = m_slots[size_t(index)];
    // A clean slot still holds values that were already delivered; merging is limited to a dirty
    // one so that they do not reach a later turn.
    if (slot.dirty) {
        keep(slot, data, true);
    } else {
        keep(slot, data, false);
        slot.dirty = true;
        m_dirty.push_back(index);
    }
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &QuoteHub::flush, Qt::QueuedConnection);
    }
}

namespace {

// A level-1 quote of one plain price a side: what the compact form of a slot holds.
bool plainQuote(const MarketData &data)
{
    // Size 0 and a null m are exactly what sideOf and takeLatest put back, so a level that passes
    // this test loses nothing in the compact form.
    const auto plain = [](const MDEntries &side) {
        return side.isEmpty() || (side.size() == 1 && side.first().s == 0 && side.first().m.isNull());
    };
    return data.type == MarketDataType::L1 && plain(data.bids) && plain(data.asks);
}

} // namespace

MDEntries QuoteHub::sideOf(const Slot &slot, bool bids)
{
    if (slot.whole) {
        return bids ? slot.full->bids : slot.full->asks;
    }
    MDEntries side;
    if (bids ? slot.hasBid : slot.hasAsk) {
        side.append(MDEntry{bids ? slot.bid : slot.ask, 0, QString()});
    }
    return side;
}

void QuoteHub::keep(Slot &slot, const MarketData &data, bool merge)
{
    // A quote of one side leaves the other side of the earlier quote of this
    // turn standing: servers send a bid-only and an ask-only quote when only
    // one side moved, and both must reach the listeners. The merged copy
    // stays on the stack (the levels live inside the record): no allocation.
    if (merge && data.type == MarketDataType::L1 && (data.bids.isEmpty() || data.asks.isEmpty())) {
        // With 1.10/1.12 held, a bid-only 1.11 becomes 1.11/1.12. An update with neither side,
        // such as one of day values only, keeps both.
        const bool keepBids = data.bids.isEmpty() && (slot.whole ? !slot.full->bids.isEmpty() : slot.hasBid);
        const bool keepAsks = data.asks.isEmpty() && (slot.whole ? !slot.full->asks.isEmpty() : slot.hasAsk);
        if (keepBids || keepAsks) {
            MarketData both = data;
            if (keepBids) {
                both.bids = sideOf(slot, true);
            }
            if (keepAsks) {
                both.asks = sideOf(slot, false);
            }
            // The call ends after one more level: a side just filled in is no longer empty, and a
            // side still empty has nothing held to fill it.
            keep(slot, both, true);
            return;
        }
    }
    // The order h, l, o, c is shared by the day array, the bits of dayHeld (1, 2, 4, 8) and the
    // pointer lists here and in takeLatest; change them together.
    const std::optional<double> given[4] = {data.h, data.l, data.o, data.c};
    // The day values of the earlier update of this turn, for those the new one leaves out.
    double day[4];
    // Stays 0 without a merge, and then the uninitialised day array is never read. The earlier
    // values are copied out before the slot is overwritten, so they survive a change between the
    // whole and the compact form.
    quint8 held = 0;
    if (merge && slot.whole) {
        const std::optional<double> earlier[4] = {slot.full->h, slot.full->l, slot.full->o, slot.full->c};
        for (int i = 0; i < 4; ++i) {
            held |= earlier[i] ? quint8(1 << i) : 0;
            day[i] = earlier[i].value_or(0);
        }
    } else if (merge) {
        held = slot.dayHeld;
        std::copy(std::begin(slot.day), std::end(slot.day), std::begin(day));
    }
    // Held by the slot, so its address (the slot's key) is never another symbol's.
    if (slot.symbol != data.symbol) {
        slot.symbol = data.symbol;
    }
    if (!plainQuote(data)) {
        if (!slot.full) {
            slot.full = std::make_unique<MarketData>(data);
        } else {
            *slot.full = data;
        }
        slot.whole = true;
        std::optional<double> *values[4] = {&slot.full->h, &slot.full->l, &slot.full->o, &slot.full->c};
        for (int i = 0; i < 4; ++i) {
            if (!given[i] && (held & (1 << i))) {
                *values[i] = day[i];
            }
        }
        return;
    }
    // The record in full stays allocated for the next update that needs it, but is not read while
    // whole is false.
    slot.whole = false;
    slot.stMs = data.stMs;
    slot.rtMs = data.rtMs;
    slot.hasBid = !data.bids.isEmpty();
    slot.bid = slot.hasBid ? data.bids.first().p : 0;
    slot.hasAsk = !data.asks.isEmpty();
    slot.ask = slot.hasAsk ? data.asks.first().p : 0;
    // Rebuilt from nothing: with high 1.3 and low 1.1 held, an update giving only high 1.4 leaves
    // 1.4 and 1.1, and dayHeld 3.
    slot.dayHeld = 0;
    for (int i = 0; i < 4; ++i) {
        if (given[i]) {
            slot.day[i] = *given[i];
            slot.dayHeld |= quint8(1 << i);
        } else if (held & (1 << i)) {
            slot.day[i] = day[i];
            slot.dayHeld |= quint8(1 << i);
        }
    }
}

MarketData QuoteHub::takeLatest(Slot &slot)
{
    if (slot.whole) {
        // Leaves a moved-from record behind with whole still set, so the slot must already be
        // marked clean: the next keep then overwrites the record without merging from it.
        return std::move(*slot.full);
    }
    MarketData data(slot.rtMs);
    data.type = MarketDataType::L1;
    data.symbol = slot.symbol;
    data.stMs = slot.stMs;
    if (slot.hasBid) {
        data.bids.append(MDEntry{slot.bid, 0, QString()});
    }
    if (slot.hasAsk) {
        data.asks.append(MDEntry{slot.ask, 0, QString()});
    }
    std::optional<double> *values[4] = {&data.h, &data.l, &data.o, &data.c};
    for (int i = 0; i < 4; ++i) {
        if (slot.dayHeld & (1 << i)) {
            *values[i] = slot.day[i];
        }
    }
    return data;
}

namespace {

// The table uses only the low bits of the hash, and those of aligned addresses hardly differ; the
// multiplication and shift bring the influence of the other bits down there.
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
    // The table size is 64 doubled some number of times, so the mask works as a remainder. The
    // probe ends because at least half of the entries are free.
    const size_t mask = m_slotOf.size() - 1;
    for (size_t i = keyHash(key) & mask;; i = (i + 1) & mask) {
        if (m_slotOf[i].key == key) {
            return m_slotOf[i].index;
        }
        if (m_slotOf[i].key == 0) {
            return -1;
        }
    }
}

void QuoteHub::addSlot(quintptr key, int index)
{
    // The 33rd slot makes 66 exceed 64, so the table grows to 128. Old entries are placed anew
    // because their position depends on the mask; the nested calls find enough room and do not
    // grow it again.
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
    // Reset before any listener runs, so that a post made by one queues another flush.
    m_scheduled = false;
    if (m_dirty.empty()) {
        return;
    }
    // Listeners may post, subscribe or unsubscribe while they hear an update.
    const std::vector<int> dirty = std::exchange(m_dirty, {});
    for (const int index : dirty) {
        // A listener may have called clearPending, leaving the index past the end, or flush, which
        // has already delivered the slot.
        if (size_t(index) >= m_slots.size() || !m_slots[size_t(index)].dirty) {
            continue;
        }
        Slot &slot = m_slots[size_t(index)];
        slot.dirty = false;
        // Taken out: a listener that posts for the same symbol fills the slot anew.
        const MarketData data = takeLatest(slot);
        deliver(data);
    }
    // Copied after the deliveries, so a settled listener added during them is already heard this
    // turn. A turn with nothing pending returns earlier and calls none.
    const QList<Settled> settled = m_settled;
    for (const Settled &each : settled) {
        if (!each.hasContext || each.context) {
            each.listener();
        }
    }
}

void QuoteHub::deliver(const MarketData &data)
{
    ++m_delivered;
    // Iterating a copy lets listeners change the subscriptions; one added meanwhile first hears
    // the next update. Contexts are checked at each step, as an earlier listener may destroy a
    // later one's.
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
    // Subscriptions stay, and so does m_scheduled: a flush already queued still runs and delivers
    // whatever has been posted since.
    m_dirty.clear();
    m_slotOf.clear();
    m_slotHint.clear();
    m_slots.clear();
}
