#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

// A broadcast bus, held by its owner for the session: the trading server's
// events (SessionContext::serverEvents), the account preferences' changes
// (SettingsDataManager::changes()), the switch to another account
// (Session::accountChanges()) and the chart's line actions
// (SessionContext::chartPanelLines). fire() returns at once; every listener
// subscribed at that moment receives the event later on the bus's event loop,
// each listener in firing order. Nothing is replayed: an event fired while
// nobody of its type listens is lost, and a listener subscribed after a fire
// does not get it.
//
// Events travel as QVariant. A listener subscribes for one payload type and
// gets only events of exactly that type (a text, an enum, a business object,
// a list of them, a QVariantMap with a "type" member, a std::pair), or for
// every event with onAny(). Listeners are kept by a string key (the
// listener's identity) so a view drops its own subscriptions when it goes
// away; a context object, when given, ends them by itself on destruction.
//
//     bus.on<QString>(key, this, [this](const QString &text) { ... });
//     bus.on<UserSettingsChange>(key, this, [this](UserSettingsChange c) { ... });
//     bus.fire(QStringLiteral("settingsTimeZoneChanged"));
//     bus.off(key);   // in the view's destructor or dispose
class EventBus : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant &)>;

    explicit EventBus(QString name, QObject *parent = nullptr);
    ~EventBus() override;

    const QString &name() const { return m_name; }

    // Puts an event on the bus. Safe from any thread: an event fired on
    // another thread is handed to the bus's own thread first.
    void fire(const QVariant &event);
    // Texts are QString events, also when given as a literal.
    void fire(const char *text) { fire(QVariant(QString::fromUtf8(text))); }
    template<class T>
    requires(!std::is_same_v<std::decay_t<T>, QVariant>) void fire(const T &event)
    {
        fire(QVariant::fromValue(event));
    }

    // Subscribes handler(const T &) under key for events of type T. The same
    // key and type again replaces the earlier subscription (which then gets
    // nothing more, not even events already fired).
    template<class T, class F>
    void on(const QString &key, QObject *context, F &&handler)
    {
        subscribe(key, QMetaType::fromType<T>(), context,
                  [handler = std::forward<F>(handler)](const QVariant &event) {
                      handler(*static_cast<const T *>(event.constData()));
                  });
    }
    // Subscribes for every event; the listener tells them apart by type or value.
    void onAny(const QString &key, QObject *context, Handler handler);

    // Cancels every subscription under key; pending events no longer reach them.
    void off(const QString &key);
    template<class T>
    void off(const QString &key)
    {
        unsubscribe(key, QMetaType::fromType<T>());
    }

    bool hasListener(const QString &key) const;
    int listenerCount() const { return int(m_listeners.size()); }

    // Tests only: drops every listener and every event not yet delivered.
    void resetForTest();

private:
    struct Listener
    {
        QString key;
        QMetaType type; // invalid: every event
        QPointer<QObject> context;
        bool guarded = false;
        QMetaObject::Connection contextConnection;
        std::shared_ptr<const Handler> handler;
    };
    struct Pending
    {
        QVariant event;
        quint64 sequence = 0;
        // Only listeners subscribed when the event was fired receive it.
        quint64 lastListener = 0;
        // The listener the event was last handed to; delivery resumes after it.
        quint64 cursor = 0;
    };

    void subscribe(const QString &key, QMetaType type, QObject *context, Handler handler);
    void unsubscribe(const QString &key, QMetaType type);
    void erase(std::map<quint64, Listener>::iterator it);
    void scheduleDelivery();
    void deliverPending();

    QString m_name;
    // Keyed by subscription serial, so iteration follows subscription order.
    std::map<quint64, Listener> m_listeners;
    std::deque<Pending> m_pending;
    quint64 m_nextSerial = 1;
    quint64 m_nextSequence = 1;
    bool m_deliveryScheduled = false;
};
