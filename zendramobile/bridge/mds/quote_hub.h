#pragma once

#include "zendra_mds/business/market_data.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The quotes and depth updates of the trading connection, handed to the
// views coalesced. The latest level-1 quote and the latest depth update of
// each symbol are kept; once per turn of the event loop every listener hears
// the latest of each symbol that changed since the last turn, however fast
// the server sends. A day high, low, open or close, or the side of a quote,
// that a later update of the same turn leaves out is carried over from the
// earlier one, so nothing a listener shows is lost. Listeners are typed (no QVariant per quote) and
// subscribe to one symbol or to all.
//
// Start-up makes the one the trading connection posts to and hands it to the
// listeners; a test makes its own.
//
//   quotes.on("tradeList", this, [](const MarketData &quote) {...});
//   quotes.on("chart", QStringLiteral("EUR/USD"), this, ...);
//   quotes.off("tradeList");
class QuoteHub : public QObject
{
    Q_OBJECT
public:
    using Listener = std::function<void(const MarketData &)>;

    QuoteHub() = default;

    // Every symbol's updates, until off(key) or until `context` is destroyed.
    // Subscribing under a key again replaces the earlier subscription.
    void on(const QString &key, QObject *context, Listener listener);
    // Only the updates of the symbol named `symbol` (its "sym").
    void on(const QString &key, const QString &symbol, QObject *context, Listener listener);
    // Once after each delivery of a turn's updates, when every listener
    // above has heard its own, until off(key) or until `context` is
    // destroyed. What shows figures that several symbols' quotes move (the
    // books, their summary strip, the title bar's account values) refreshes
    // here, so that all of it shows the quotes the market watch just got.
    // Subscribing under a key again replaces the earlier one of this kind.
    void onSettled(const QString &key, QObject *context, std::function<void()> listener);
    // Ends both kinds of subscription of the key.
    void off(const QString &key);

    // Keeps the update as the latest of its symbol and schedules a delivery
    // for the end of this turn. Updates without a symbol are ignored.
    void post(const MarketData &data);
    // Delivers what is pending now (the scheduled delivery calls it).
    void flush();
    // Drops what is pending (a new session).
    void clearPending();

    int pendingSymbols() const { return int(m_dirty.size()); }
    // Counters for tests and the benchmark.
    qint64 postedCount() const { return m_posted; }
    qint64 deliveredCount() const { return m_delivered; }

private:
    struct Subscription
    {
        QString key;
        QString symbol; // empty: every symbol
        QPointer<QObject> context;
        bool hasContext = false;
        Listener listener;
    };
    // The latest update of a slot. A level-1 quote with one plain price a
    // side (what the trading server sends) is kept in these few fields, so
    // the slots of a thousand symbols stay small enough for the cache;
    // anything else is kept whole in `full`.
    struct Slot
    {
        SymbolPtr symbol;
        qint64 stMs = 0;
        qint64 rtMs = 0;
        double bid = 0;
        double ask = 0;
        double day[4] = {}; // h, l, o, c
        quint8 dayHeld = 0; // a bit per value of `day`
        bool hasBid = false;
        bool hasAsk = false;
        bool dirty = false;
        // Set while the latest update is kept whole.
        bool whole = false;
        std::unique_ptr<MarketData> full;
    };

    void deliver(const MarketData &data);
    // Keeps `data` in the slot; `merge` keeps the day values and the side of
    // a level-1 quote that it leaves out.
    static void keep(Slot &slot, const MarketData &data, bool merge);
    // The bid (`bids`) or ask levels the slot holds.
    static MDEntries sideOf(const Slot &slot, bool bids);
    static MarketData takeLatest(Slot &slot);

    // The slot of a symbol record and kind (level 1, depth), -1 when it has none.
    int slotOf(quintptr key) const;
    void addSlot(quintptr key, int index);

    // One slot per symbol record and kind; a slot keeps its symbol record
    // alive, so a key is never reused for another symbol. The keys (record
    // address, low bit: depth) are found in one array by open addressing, at
    // most half full, so a quote's lookup reads one entry or a neighbour.
    struct SlotKey
    {
        quintptr key = 0; // 0: free
        int index = 0;
    };
    std::vector<SlotKey> m_slotOf;
    std::vector<Slot> m_slots;
    // A hint in front of that array, by the record's place in its dictionary
    // (twice, plus one for depth): slot index + 1, 0 for none. It is small
    // enough to stay in the cache while frames stream through, and is
    // trusted only when the slot holds the very record.
    std::vector<int> m_slotHint;
    // Slots with something new, in the order their first update of the turn came.
    std::vector<int> m_dirty;
    QList<Subscription> m_subscriptions;
    struct Settled
    {
        QString key;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> listener;
    };
    QList<Settled> m_settled;
    bool m_scheduled = false;
    qint64 m_posted = 0;
    qint64 m_delivered = 0;
};
