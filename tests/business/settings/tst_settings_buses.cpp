/*
 * Checks how events travel over the buses of the account preferences and the signed-in state. An
 * event that is fired waits until the event loop turns, then goes to the listeners registered for
 * its type, in firing order. The cases follow one pattern: register listeners that append to a
 * local list, fire, call deliver(), compare the list. The session and the preferences are rebuilt
 * for each case, so no listener carries over.
 */
#include "app/global/app_configs.h"
#include "business/common/buses/account_changed_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "support/session_store_fixture.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Turns the event loop so that the buses hand over what has been fired; until this runs, the
// listeners' lists stay as they were.
void deliver()
{
    QCoreApplication::processEvents();
}

} // namespace

class TestSettingsBuses : public QObject
{
    Q_OBJECT

    // Each case's own signed-in state and account preferences, with their buses.
    std::unique_ptr<SessionStoreFixture> m_store;
    AppConfigs m_configs;
    // Optional so that init() can build it after the session it refers to and cleanup() can drop
    // it first.
    std::optional<SettingsDataManager> m_accountSettings;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<SessionStoreFixture>();
        m_accountSettings.emplace(m_configs, m_store->session());
    }

    void cleanup()
    {
        m_accountSettings.reset();
        m_store.reset();
    }

    // What the preference controller fires after applying fetched preferences:
    // text listeners get the four texts in order, change listeners the one
    // change, and nobody before the firing step is over.
    void settingsBusKeepsTheKindsApartInFiringOrder()
    {
        EventBus &bus = m_accountSettings->changes();
        // The listeners hold these lists by reference, so every deliver() must happen while the
        // lists are in scope.
        QStringList texts;
        QList<UserSettingsChange> changes;
        bus.on<QString>(QStringLiteral("accountPage"), this, [&](const QString &text) { texts << text; });
        bus.on<UserSettingsChange>(QStringLiteral("lotsEditor"), this,
                                   [&](UserSettingsChange change) { changes << change; });

        bus.fire(SettingsEvent::settingsFetchedFromServer);
        bus.fire(SettingsEvent::settingsChartValueChanged);
        bus.fire(SettingsEvent::settingsOrderEntryValueChanged);
        bus.fire(SettingsEvent::settingsTimeZoneChanged);
        bus.fire(UserSettingsChange::tradeByLot);
        // Fails if the bus calls its listeners directly from fire().
        QVERIFY(texts.isEmpty() && changes.isEmpty());

        deliver();
        QCOMPARE(texts, QStringList({"settingsFetchedFromServer", "settingsChartValueChanged",
                                     "settingsOrderEntryValueChanged", "settingsTimeZoneChanged"}));
        QCOMPARE(changes, QList<UserSettingsChange>{UserSettingsChange::tradeByLot});
    }

    void aViewMadeAfterTheFetchDoesNotHearIt()
    {
        EventBus &bus = m_accountSettings->changes();
        bus.fire(SettingsEvent::settingsFetchedFromServer);
        QStringList late;
        // Registered while the first event is still waiting: who hears an event is settled when it
        // is fired, not when it is delivered.
        bus.on<QString>(QStringLiteral("lateView"), this, [&](const QString &text) { late << text; });
        deliver();
        // A second event shows that the late listener does work, so the missing first one is not
        // just a dead registration.
        bus.fire(SettingsEvent::settingsNewsValueChanged);
        deliver();
        QCOMPARE(late, QStringList{"settingsNewsValueChanged"});
    }

    void accountBusReachesEveryPageInOrder()
    {
        EventBus &bus = m_store->session().accountChanges();
        QStringList history, messages;
        QObject messagesPage;
        bus.on<QString>(QStringLiteral("history"), this, [&](const QString &text) { history << text; });
        bus.on<QString>(QStringLiteral("messages"), &messagesPage,
                        [&](const QString &text) { messages << text; });

        bus.fire(AccountChangedEvent::accountChangedNotification);
        // A plain text travels the same way as a named event and keeps its place behind it.
        bus.fire(QStringLiteral("second"));
        QVERIFY(history.isEmpty());
        deliver();
        QCOMPARE(history, QStringList({"accountChangedNotification", "second"}));
        QCOMPARE(messages, history);

        // A page that went away stops listening; the buses are separate.
        bus.off(QStringLiteral("messages"));
        bus.fire(AccountChangedEvent::accountChangedNotification);
        m_accountSettings->changes().fire(SettingsEvent::settingsTimeZoneChanged);
        deliver();
        // History had two texts and gains one from the account bus, making 3; a fourth would mean
        // the preferences event had crossed over. Messages stays at 2 after off().
        QCOMPARE(history.size(), 3);
        QCOMPARE(messages.size(), 2);
    }

    // The preferences are emptied at log-out by assigning a fresh record: the
    // views listening on their bus must still hear the next account's changes.
    void aLogoutKeepsThePreferencesListeners()
    {
        EventBus &before = m_accountSettings->changes();
        QStringList texts;
        before.on<QString>(QStringLiteral("orderEntry"), this, [&](const QString &text) { texts << text; });
        m_accountSettings->timeZone = QStringLiteral("JST");

        m_accountSettings->resetForLogout();
        QVERIFY(!m_accountSettings->timeZone);
        // The same bus object must survive the reset; a replaced one would leave the listener
        // registered where nothing is fired any more.
        QCOMPARE(&m_accountSettings->changes(), &before);
        m_accountSettings->changes().fire(SettingsEvent::settingsFetchedFromServer);
        deliver();
        QCOMPARE(texts, QStringList{"settingsFetchedFromServer"});
    }

    // Each run's preferences and signed-in state announce on their own buses:
    // a second set's changes reach none of the first's listeners.
    void twoSessionsDoNotHearEachOther()
    {
        // Shares the store with the first session, so the separation shown here comes from the
        // session objects and not from separate storage.
        Session otherSession(m_store->store());
        SettingsDataManager other(m_configs, otherSession);
        QStringList heard;
        m_accountSettings->changes().on<QString>(QStringLiteral("first"), this,
                                                 [&](const QString &text) { heard << text; });
        m_store->session().accountChanges().on<QString>(QStringLiteral("first"), this,
                                                        [&](const QString &text) { heard << text; });

        other.changes().fire(SettingsEvent::settingsTimeZoneChanged);
        otherSession.accountChanges().fire(AccountChangedEvent::accountChangedNotification);
        deliver();
        QVERIFY(heard.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsBuses)
#include "tst_settings_buses.moc"
