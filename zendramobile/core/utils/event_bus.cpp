/*
 * Queues fired events and hands them out later from a queued call on the bus's own thread.
 * Subscriptions and events are numbered in rising order. Each pending event stores the newest
 * subscription at its firing and the one served last, and these two numbers pick the next listener
 * from the ordered map. No iterator is kept across a handler call, so handlers may change the
 * subscriptions freely.
 */
#include "core/utils/event_bus.h"

#include "core/utils/log_utils.h"

#include <QThread>

#include <exception>

namespace {

bool accepts(QMetaType listenerType, const QVariant &event)
{
    // Types must be identical, with no conversion: an int event does not reach a qint64 listener.
    return !listenerType.isValid() || listenerType == event.metaType();
}

} // namespace

EventBus::EventBus(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{}

EventBus::~EventBus() = default;

void EventBus::fire(const QVariant &event)
{
    // The map and the queue have no lock, so an event from another thread is copied into a queued
    // call and starts over there. Who hears it is decided when that call runs.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, event] { fire(event); }, Qt::QueuedConnection);
        return;
    }
    bool heard = false;
    for (const auto &[serial, listener] : m_listeners) {
        if (accepts(listener.type, event)) {
            heard = true;
            break;
        }
    }
    if (!heard) {
        return;
    }
    // m_nextSerial - 1 is the last serial given out. After three subscriptions it is 3, so a later
    // listener with serial 4 is out of range. The cursor starts at 0, below the first serial.
    m_pending.push_back(Pending{event, m_nextSequence++, m_nextSerial - 1, 0});
    scheduleDelivery();
}

void EventBus::onAny(const QString &key, QObject *context, Handler handler)
{
    subscribe(key, QMetaType(), context, std::move(handler));
}

void EventBus::subscribe(const QString &key, QMetaType type, QObject *context, Handler handler)
{
    // A replacement takes a new serial, so it moves to the end of the order and gets none of the
    // events already pending.
    unsubscribe(key, type);
    const quint64 serial = m_nextSerial++;
    Listener listener;
    listener.key = key;
    listener.type = type;
    listener.handler = std::make_shared<const Handler>(std::move(handler));
    if (context) {
        listener.context = context;
        listener.guarded = true;
        // The serial is captured, not an iterator, because the subscription may be gone by then;
        // serials are not reused, so a stale one finds nothing.
        listener.contextConnection = connect(context, &QObject::destroyed, this, [this, serial] {
            if (const auto it = m_listeners.find(serial); it != m_listeners.end()) {
                erase(it);
            }
        });
    }
    m_listeners.emplace(serial, std::move(listener));
}

void EventBus::unsubscribe(const QString &key, QMetaType type)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        // Erasing invalidates only the erased element's iterator, so the next one is taken
        // beforehand.
        const auto next = std::next(it);
        if (it->second.key == key && it->second.type == type) {
            erase(it);
        }
        it = next;
    }
}

void EventBus::off(const QString &key)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        const auto next = std::next(it);
        if (it->second.key == key) {
            erase(it);
        }
        it = next;
    }
}

bool EventBus::hasListener(const QString &key) const
{
    for (const auto &[serial, listener] : m_listeners) {
        if (listener.key == key) {
            return true;
        }
    }
    return false;
}

void EventBus::resetForTest()
{
    while (!m_listeners.empty()) {
        erase(m_listeners.begin());
    }
    m_pending.clear();
}

void EventBus::erase(std::map<quint64, Listener>::iterator it)
{
    // Without this, a long-lived context would gather a dead connection for each subscription
    // dropped. For a listener without context the connection is empty and nothing happens.
    disconnect(it->second.contextConnection);
    m_listeners.erase(it);
}

void EventBus::scheduleDelivery()
{
    // One queued call serves however many events are waiting.
    if (m_deliveryScheduled) {
        return;
    }
    m_deliveryScheduled = true;
    QMetaObject::invokeMethod(this, &EventBus::deliverPending, Qt::QueuedConnection);
}

// Hands each pending event to its listeners one at a time and re-reads the
// queue after every call: a listener may fire, subscribe, unsubscribe or run a
// nested event loop (a modal dialog) that delivers further on, and every
// listener must still see its events in firing order. Events fired during
// this turn wait for the next one so a listener that fires in reply cannot
// keep the event loop from running.
void EventBus::deliverPending()
{
    // Cleared before any handler runs, so that a fire() from a handler or a nested event loop can
    // schedule its own delivery.
    m_deliveryScheduled = false;
    const quint64 lastSequence = m_nextSequence - 1;
    while (!m_pending.empty() && m_pending.front().sequence <= lastSequence) {
        Pending &pending = m_pending.front();
        // With serials 1, 2 and 4 and the cursor at 2, this finds 4; if lastListener is 3, the
        // event is finished and removed. The lookup works even when the listener served last has
        // been erased.
        auto it = m_listeners.upper_bound(pending.cursor);
        while (it != m_listeners.end() && it->first <= pending.lastListener &&
               !accepts(it->second.type, pending.event)) {
            ++it;
        }
        if (it == m_listeners.end() || it->first > pending.lastListener) {
            m_pending.pop_front();
            continue;
        }
        // Moved before the call, so neither a nested delivery nor a throwing handler makes this
        // listener get the event twice.
        pending.cursor = it->first;
        if (it->second.guarded && !it->second.context) {
            erase(it);
            continue;
        }
        // The handler may unsubscribe itself or let a nested loop remove the event from the queue.
        // The shared pointer and the two copies keep alive what the call and the log line use.
        const std::shared_ptr<const Handler> handler = it->second.handler;
        const QString key = it->second.key;
        const QVariant event = pending.event;
        // A std::exception from one listener is logged, and the remaining ones still get the
        // event.
        try {
            (*handler)(event);
        } catch (const std::exception &error) {
            Log::e(m_name + QStringLiteral(": listener ") + key + QStringLiteral(" failed on ") +
                       QString::fromLatin1(event.metaType().name()),
                   QString::fromUtf8(error.what()));
        }
    }
    if (!m_pending.empty()) {
        scheduleDelivery();
    }
}
