#include "business/common/buses/account_changed_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"

#include <QtTest>

namespace {

void deliver()
{
    QCoreApplication::processEvents();
}

} // namespace

class TestSettingsBuses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        settingsChangedEventBus().resetForTest();
        accountChangedEventBus().resetForTest();
    }

    // What the preference controller fires after applying fetched preferences:
    // text listeners get the four texts in order, change listeners the one
    // change, and nobody before the firing step is over.
    void settingsBusKeepsTheKindsApartInFiringOrder()
    {
        EventBus &bus = settingsChangedEventBus();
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
        QVERIFY(texts.isEmpty() && changes.isEmpty());

        deliver();
        QCOMPARE(texts, QStringList({"settingsFetchedFromServer", "settingsChartValueChanged",
                                     "settingsOrderEntryValueChanged", "settingsTimeZoneChanged"}));
        QCOMPARE(changes, QList<UserSettingsChange>{UserSettingsChange::tradeByLot});
    }

    void aViewMadeAfterTheFetchDoesNotHearIt()
    {
        EventBus &bus = settingsChangedEventBus();
        bus.fire(SettingsEvent::settingsFetchedFromServer);
        QStringList late;
        bus.on<QString>(QStringLiteral("lateView"), this, [&](const QString &text) { late << text; });
        deliver();
        bus.fire(SettingsEvent::settingsNewsValueChanged);
        deliver();
        QCOMPARE(late, QStringList{"settingsNewsValueChanged"});
    }

    void accountBusReachesEveryPageInOrder()
    {
        EventBus &bus = accountChangedEventBus();
        QStringList history, messages;
        QObject messagesPage;
        bus.on<QString>(QStringLiteral("history"), this, [&](const QString &text) { history << text; });
        bus.on<QString>(QStringLiteral("messages"), &messagesPage,
                        [&](const QString &text) { messages << text; });

        bus.fire(AccountChangedEvent::accountChangedNotification);
        bus.fire(QStringLiteral("second"));
        QVERIFY(history.isEmpty());
        deliver();
        QCOMPARE(history, QStringList({"accountChangedNotification", "second"}));
        QCOMPARE(messages, history);

        // A page that went away stops listening; the buses are separate.
        bus.off(QStringLiteral("messages"));
        bus.fire(AccountChangedEvent::accountChangedNotification);
        settingsChangedEventBus().fire(SettingsEvent::settingsTimeZoneChanged);
        deliver();
        QCOMPARE(history.size(), 3);
        QCOMPARE(messages.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettingsBuses)
#include "tst_settings_buses.moc"
