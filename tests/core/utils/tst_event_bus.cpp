/*
 * Exercises the event bus by firing payloads of several types and comparing what the listeners
 * recorded. Each test builds its own bus, subscribes lambdas that append to local containers,
 * fires, and then runs the event loop through deliver(), because a fire merely queues. The rule
 * behind most expectations is that a listener gets an event if it was subscribed when the event
 * was fired and still is when the event is handed out. Assertions placed before deliver()
 * therefore check the queueing, and those after it check the audience and the order.
 */
#include "core/utils/event_bus.h"

#include <QThread>
#include <QtTest>

#include <stdexcept>
#include <utility>

namespace {

// An enum payload shows that listeners can be chosen by a type that is neither a Qt class nor a
// struct.
enum class Signal { login, logout };

// Stand-ins for the business objects the business bus carries.
struct Quote
{
    // The struct has no equality operator, so the tests compare list sizes and single fields
    // instead of whole quotes.
    QString symbol;
    double bid = 0;
};

struct ErrInfo
{
    int code = 0;
};

// Hands out queued events on the calling thread. It needs the application object that the test
// main creates, and it must run on the thread the bus lives on.
void deliver()
{
    QCoreApplication::processEvents();
}

} // namespace

class TestEventBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fireReturnsAtOnceAndListenersGetEventsInFiringOrder()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList first, second;
        bus.on<QString>(QStringLiteral("first"), this, [&](const QString &text) { first << text; });
        bus.on<QString>(QStringLiteral("second"), this, [&](const QString &text) { second << text; });

        bus.fire(QStringLiteral("a"));
        // A plain string literal has to reach the QString listeners too, and the QVariant on the
        // next line must be taken as its content, not as a variant inside a variant.
        bus.fire("b");
        bus.fire(QVariant(QStringLiteral("c")));
        // Both lists are still empty here, which shows that fire() did not call the listeners
        // itself.
        QVERIFY(first.isEmpty());
        QVERIFY(second.isEmpty());

        deliver();
        QCOMPARE(first, QStringList({"a", "b", "c"}));
        QCOMPARE(second, first);
    }

    // Every payload form a bus carries reaches only the listeners of its type;
    // a listener without a type sees them all, in firing order.
    void typedListenersSeeOnlyTheirType()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList texts;
        QList<Signal> signalsSeen;
        QList<QVariantMap> maps;
        QList<QList<Quote>> quoteLists;
        QList<std::pair<Signal, ErrInfo>> pairs;
        QList<QVariant> everything;
        // Five listeners share the key "k" and differ in payload type, so a key identifies a
        // subscription only together with its type.
        bus.on<QString>(QStringLiteral("k"), this, [&](const QString &text) { texts << text; });
        bus.on<Signal>(QStringLiteral("k"), this, [&](Signal s) { signalsSeen << s; });
        bus.on<QVariantMap>(QStringLiteral("k"), this, [&](const QVariantMap &map) { maps << map; });
        bus.on<QList<Quote>>(QStringLiteral("k"), this,
                             [&](const QList<Quote> &list) { quoteLists << list; });
        bus.on<std::pair<Signal, ErrInfo>>(QStringLiteral("k"), this,
                                           [&](const std::pair<Signal, ErrInfo> &pair) { pairs << pair; });
        bus.onAny(QStringLiteral("all"), this, [&](const QVariant &event) { everything << event; });

        bus.fire(QStringLiteral("orderHistoryRefreshData"));
        bus.fire(Signal::logout);
        bus.fire(QVariantMap{{QStringLiteral("type"), QStringLiteral("GlobalNotifyExitPage")}});
        bus.fire(Quote{QStringLiteral("EURUSD"), 1.1}); // nobody but "all" listens for a single quote
        // A list of quotes is a different type from a single quote: this one reaches the
        // QList<Quote> listener, while the quote fired before it did not.
        bus.fire(QList<Quote>{{QStringLiteral("XAUUSD"), 2300.5}});
        bus.fire(std::pair<Signal, ErrInfo>{Signal::login, ErrInfo{7}});
        deliver();

        QCOMPARE(texts, QStringList{"orderHistoryRefreshData"});
        QCOMPARE(signalsSeen, QList<Signal>{Signal::logout});
        QCOMPARE(maps.size(), 1);
        QCOMPARE(maps.first().value(QStringLiteral("type")).toString(),
                 QStringLiteral("GlobalNotifyExitPage"));
        QCOMPARE(quoteLists.size(), 1);
        QCOMPARE(quoteLists.first().first().bid, 2300.5);
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().second.code, 7);
        // Six fires give six entries, so the positions follow the firing order: index 3 is the
        // single quote and index 5 the pair.
        QCOMPARE(everything.size(), 6);
        QCOMPARE(everything.at(3).value<Quote>().symbol, QStringLiteral("EURUSD"));
        // The extra parentheses keep the comma inside the template arguments from being read by
        // the macro as a separator.
        QCOMPARE(everything.at(5).metaType(), (QMetaType::fromType<std::pair<Signal, ErrInfo>>()));
    }

    void nothingIsReplayed()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList late, beforeDelivery;
        bus.fire(QStringLiteral("nobody listens"));
        bus.on<QString>(QStringLiteral("late"), this, [&](const QString &text) { late << text; });
        deliver();
        QVERIFY(late.isEmpty());

        // Subscribed between the fire and the delivery: still too late.
        bus.fire(QStringLiteral("fetched"));
        bus.on<QString>(QStringLiteral("beforeDelivery"), this,
                        [&](const QString &text) { beforeDelivery << text; });
        bus.fire(QStringLiteral("after"));
        deliver();
        // The audience is settled at the fire: "late" was subscribed before "fetched" and gets
        // both texts, "beforeDelivery" came after it and gets just "after".
        QCOMPARE(late, QStringList({"fetched", "after"}));
        QCOMPARE(beforeDelivery, QStringList{"after"});
    }

    void offAndReplacedKeysGetNothingMore()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList gone, replaced, replacement, otherType;
        bus.on<QString>(QStringLiteral("gone"), this, [&](const QString &text) { gone << text; });
        bus.on<QString>(QStringLiteral("view"), this, [&](const QString &text) { replaced << text; });
        bus.on<Signal>(QStringLiteral("view"), this, [&](Signal) { otherType << QStringLiteral("signal"); });

        // "one" is queued while "gone" and the first "view" listener are subscribed. Both are
        // removed before deliver(), so the event must be dropped for them and must not pass to the
        // replacement either.
        bus.fire(QStringLiteral("one"));
        bus.fire(Signal::login);
        bus.off(QStringLiteral("gone"));
        // The same key and type again replaces; the key's other types stay.
        bus.on<QString>(QStringLiteral("view"), this, [&](const QString &text) { replacement << text; });
        bus.fire(QStringLiteral("two"));
        deliver();

        QVERIFY(gone.isEmpty());
        QVERIFY(replaced.isEmpty());
        QCOMPARE(replacement, QStringList{"two"});
        QCOMPARE(otherType, QStringList{"signal"});
        QVERIFY(!bus.hasListener(QStringLiteral("gone")));

        // The typed off() takes away the Signal listener alone, so the QString one still answers
        // for "view". The untyped off() then clears the rest of the key and the count drops to 0.
        bus.off<Signal>(QStringLiteral("view"));
        QVERIFY(bus.hasListener(QStringLiteral("view")));
        bus.off(QStringLiteral("view"));
        QCOMPARE(bus.listenerCount(), 0);
    }

    void aDestroyedContextEndsItsSubscription()
    {
        EventBus bus(QStringLiteral("test"));
        int calls = 0;
        // The context is on the heap so that it can be destroyed while an event for it is still
        // queued.
        auto *view = new QObject;
        bus.on<QString>(QStringLiteral("view"), view, [&](const QString &) { ++calls; });
        bus.fire(QStringLiteral("pending"));
        delete view;
        // The count is already 0 before the event loop runs, so the subscription ends with the
        // object and not at the next delivery.
        QCOMPARE(bus.listenerCount(), 0);
        deliver();
        QCOMPARE(calls, 0);
    }

    // A listener that fires, unsubscribes or subscribes while an event is
    // handed out changes nothing for the events already on their way.
    void listenersMayChangeTheBusDuringDelivery()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList log;
        // While "1" is handed out, this listener removes "b", adds "c" and fires a reply. The
        // condition on the text keeps that to one round; without it each reply would fire another.
        bus.on<QString>(QStringLiteral("a"), this, [&](const QString &text) {
            log << QStringLiteral("a:") + text;
            if (text == QLatin1String("1")) {
                bus.off(QStringLiteral("b"));
                bus.on<QString>(QStringLiteral("c"), this,
                                [&](const QString &later) { log << QStringLiteral("c:") + later; });
                bus.fire(QStringLiteral("reply"));
            }
        });
        bus.on<QString>(QStringLiteral("b"), this,
                        [&](const QString &text) { log << QStringLiteral("b:") + text; });
        bus.fire(QStringLiteral("1"));
        bus.fire(QStringLiteral("2"));

        deliver();
        // "b" left before its events arrived, "c" came after "2" was fired, and
        // the reply waits for the next turn of the event loop.
        QCOMPARE(log, QStringList({"a:1", "a:2"}));
        // "c" was subscribed before the reply was fired, so it gets the reply although it missed
        // "1" and "2".
        deliver();
        QCOMPARE(log, QStringList({"a:1", "a:2", "a:reply", "c:reply"}));
    }

    // A listener that opens a modal dialog runs a nested event loop; the
    // others still receive every event in firing order, each exactly once.
    void aNestedEventLoopKeepsEachListenersOrder()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList modal, other;
        // Limits the nesting to the first call, so that the listener does not fire "3" again for
        // the events that follow.
        bool nested = false;
        bus.on<QString>(QStringLiteral("modal"), this, [&](const QString &text) {
            modal << text;
            if (!nested) {
                nested = true;
                // "3" is queued behind "2" while "1" is still being handled. The nested loop may
                // then reach "2" and "3" before this call returns, yet both lists must read 1, 2,
                // 3 with no gap or repeat.
                bus.fire(QStringLiteral("3"));
                QCoreApplication::processEvents();
            }
        });
        bus.on<QString>(QStringLiteral("other"), this, [&](const QString &text) { other << text; });
        bus.fire(QStringLiteral("1"));
        bus.fire(QStringLiteral("2"));
        deliver();
        deliver();
        QCOMPARE(modal, QStringList({"1", "2", "3"}));
        QCOMPARE(other, QStringList({"1", "2", "3"}));
    }

    void aThrowingListenerDoesNotStopTheOthers()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList seen;
        // The throwing listener is subscribed ahead of the good one and throws on both events, so
        // "x" and "y" arrive only if the bus catches the exception per listener.
        bus.on<QString>(QStringLiteral("bad"), this,
                        [](const QString &) { throw std::runtime_error("bad data"); });
        bus.on<QString>(QStringLiteral("good"), this, [&](const QString &text) { seen << text; });
        bus.fire(QStringLiteral("x"));
        bus.fire(QStringLiteral("y"));
        deliver();
        QCOMPARE(seen, QStringList({"x", "y"}));
    }

    void eventsFiredOnAnotherThreadArriveOnTheBusThread()
    {
        EventBus bus(QStringLiteral("test"));
        QStringList seen;
        bool onBusThread = true;
        bus.on<QString>(QStringLiteral("k"), this, [&](const QString &text) {
            seen << text;
            // The result is gathered in a flag and checked at the end, since a failing QVERIFY in
            // the lambda would return from the lambda and not from the test.
            onBusThread = onBusThread && QThread::currentThread() == bus.thread();
        });
        std::unique_ptr<QThread> worker(QThread::create([&bus] {
            for (int i = 0; i < 50; ++i) {
                bus.fire(QString::number(i));
            }
        }));
        worker->start();
        // Waiting blocks the bus thread without running its event loop, so the 50 events pile up.
        // QTRY_COMPARE then processes events until they have arrived or its timeout ends.
        QVERIFY(worker->wait(10000));
        QTRY_COMPARE(seen.size(), 50);
        QVERIFY(onBusThread);
        // The numbers must come out as 0 to 49, so firing from another thread keeps the order as
        // well.
        for (int i = 0; i < 50; ++i) {
            QCOMPARE(seen.at(i), QString::number(i));
        }
    }
};

// The main without a GUI still creates a QCoreApplication, which processEvents() relies on. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEventBus)
#include "tst_event_bus.moc"
