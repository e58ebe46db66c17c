/*
 * Turns what message handling does into lists of text that a test can compare. Six doubles take
 * the calls meant for order messages, trade messages, the account page, the chart server, sign-in
 * and certificate dialogs; BusRecorder listens to the event bus and words each delivered event
 * through describe(). A direct call shows up in its double at once, while bus events wait for the
 * event loop, so tests read them through take(), which runs the loop first. Two doubles also steer
 * the flow: the sign-in double returns a prepared answer, and the dialog double keeps the
 * completion callback until the test runs it.
 */
#pragma once

#include "bridge/mds/access_server_sign_in_link.h"
#include "bridge/mds/account_page_indicators_interface.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/pfx_import_dialog_interface.h"
#include "bridge/mds/place_orders_msg_manager_interface.h"
#include "bridge/mds/trade_message_manager_interface.h"
#include "business/shell/global_data_manager_item.h"
#include "core/utils/number_format.h"
#include "ui_kit/helpers/chart_server_link.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Fakes of the subsystems the bridge hands work to, each recording what it
// was asked in one text per call.

class FakePlaceOrdersMsgManager final : public PlaceOrdersMsgManagerInterface
{
public:
    // Keeps the login and nothing else of the execution, so a test learns who it was for but not
    // what it contained.
    void onExecutionDataHandle(const ExecutionAllData &data) override
    {
        calls << QStringLiteral("execution:") + data.login;
    }
    void onExecutionOrdRejectData(const KorrinErrInfo &errInfo, const std::optional<KorrinOrdRejInfo> &reject,
                                  const std::optional<ReqConfirmInfo> &confirmation) override
    {
        // One arg() call with all values fills the markers in a single pass, so a percent sign
        // inside an order id is not taken for a marker. Code 48 with order id C42 and no
        // confirmation gives reject:48:C42:none.
        calls << QStringLiteral("reject:%1:%2:%3")
                     .arg(NumberFormat::integer(errInfo.code),
                          reject ? reject->clOrdId : QStringLiteral("none"),
                          confirmation ? QStringLiteral("confirmation") : QStringLiteral("none"));
    }
    QStringList calls;
};

class FakeTradeMessageManager final : public TradeMessageManagerInterface
{
public:
    void refreshData(bool isLoadMore) override
    {
        calls << (isLoadMore ? QStringLiteral("refreshData:more") : QStringLiteral("refreshData"));
    }
    void dealDepositedWithdrawn(const QString &currency, const QString &txTime, const QString &account,
                                int type, double value) override
    {
        // Whole values keep a decimal in this text: the tests expect -20 as -20.0 and 250.5 as
        // 250.5.
        calls << QStringLiteral("deposit:%1:%2:%3:%4:%5")
                     .arg(currency, txTime, account, NumberFormat::integer(type),
                          NumberFormat::shortest(value));
    }
    void clearHeldBackTexts() override { calls << QStringLiteral("clearHeldBackTexts"); }
    QStringList calls;
};

class FakeAccountPage final : public GlobalDataManagerItem, public AccountPageIndicatorsInterface
{
public:
    void clear() override {}
    void setViewOnlyIndicator(bool viewOnly) override { indicator = viewOnly; }
    // Holds the last value set and no history. Empty means the indicator was not touched since the
    // last reset, which a plain bool could not tell from being set to false.
    std::optional<bool> indicator;
};

class FakeChartServer final : public ChartServerLink
{
public:
    // The co_return makes this a coroutine that finishes at once with an empty text; starting the
    // server is not recorded.
    QCoro::Task<QString> start() override { co_return QString(); }
    void checkWebServer(const QString &reason, bool forceRestart, bool isOptional) override
    {
        // Both flags are written as words, so a failed comparison shows which one differs: no
        // force and optional gives check:<reason>:noForce:optional.
        calls << QStringLiteral("check:%1:%2:%3")
                     .arg(reason, forceRestart ? "force" : "noForce", isOptional ? "optional" : "required");
    }
    QStringList calls;
};

class FakeBoSignIn final : public AccessServerSignInLink
{
public:
    QCoro::Task<AccessServerLoginResult> login(QString, QString) override
    {
        co_return AccessServerLoginResult{};
    }
    QCoro::Task<> loginSuccessAndInitWS(AccessServerLoginResult) override { co_return; }
    // The texts are taken by value, so the coroutine owns its copies however long it lives. A
    // QCoro task starts running when called, so the call is recorded and the answer copied without
    // waiting for an await.
    QCoro::Task<AccessServerBoSignInResult> signInToBO(QString login, QString host, QString password) override
    {
        calls << QStringLiteral("signInToBO:%1:%2:%3").arg(login, host, password);
        co_return answer;
    }
    // Has to be set before signInToBO() is called; a later change does not reach a result already
    // returned.
    AccessServerBoSignInResult answer;
    QStringList calls;
};

class FakePfxDialogs final : public PfxImportDialogInterface
{
public:
    // Opens no window and imports nothing. The import stays pending until the test runs
    // finishImport, which lets a test change things in between, such as destroying the handler.
    void showImportCertFromLocalDialog(QWidget *context, SpUtils &store, const QString &account,
                                       std::function<void()> done, const QString &host) override
    {
        calls << QStringLiteral("importDialog:%1:%2").arg(account, host);
        // Keeps just the address, for a test to compare with the store it expects; the store is
        // not owned here.
        importStore = &store;
        finishImport = std::move(done);
    }
    // Empty until an import is requested, and calling it then throws std::bad_function_call.
    // Running it does not clear it; the next request replaces it.
    std::function<void()> finishImport;
    // The preferences store the import was to write to.
    SpUtils *importStore = nullptr;
    QStringList calls;
};

// Everything fired on `bus`, in delivery order, one text each; the bus
// outlives the recorder.
class BusRecorder : public QObject
{
public:
    explicit BusRecorder(EventBus &bus)
        : m_bus(bus)
    {
        // The name given here is the key the destructor unsubscribes with, so the two have to stay
        // equal. Payload and text are appended together, which keeps events and texts the same
        // length with matching indexes.
        m_bus.onAny(QStringLiteral("BusRecorder"), this, [this](const QVariant &event) {
            events << event;
            texts << describe(event);
        });
    }
    ~BusRecorder() override { m_bus.off(QStringLiteral("BusRecorder")); }

    // Lets every queued delivery run.
    static void drain()
    {
        // Several passes give deliveries that queue further events a chance to be followed
        // through. The count is a fixed bound, not a wait until the queue is empty.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Returns what arrived since the previous call and starts a new collection, so each step of a
    // test compares its own events alone. The payloads move to lastEvents, replacing the earlier
    // ones even when nothing arrived.
    QStringList take()
    {
        drain();
        const QStringList taken = texts;
        lastEvents = events;
        texts.clear();
        events.clear();
        return taken;
    }

    // Compares exact meta types and converts nothing, so an event is worded by the type it was
    // fired with and the order of the branches does not matter.
    static QString describe(const QVariant &event)
    {
        const QMetaType type = event.metaType();
        if (type == QMetaType::fromType<QString>()) {
            return QStringLiteral("text:") + event.toString();
        }
        if (type == QMetaType::fromType<WSMsgType>()) {
            return enumText(event.value<WSMsgType>());
        }
        if (type == QMetaType::fromType<ConnectionStatus>()) {
            return enumText(event.value<ConnectionStatus>());
        }
        if (type == QMetaType::fromType<LoginInitSequences>()) {
            return enumText(event.value<LoginInitSequences>());
        }
        // The pair holds the kind of ending and the error behind it; a deletion with code 14 reads
        // end:forceLogout:14.
        if (type == QMetaType::fromType<SessionEndEvent>()) {
            const SessionEndEvent end = event.value<SessionEndEvent>();
            return QStringLiteral("end:") + enumName(end.first) + QLatin1Char(':') +
                   NumberFormat::integer(end.second.code);
        }
        // No error means the change succeeded, worded as none; a refusal shows its code, as in
        // password:16.
        if (type == QMetaType::fromType<PasswordChangeAnswer>()) {
            const PasswordChangeAnswer answer = event.value<PasswordChangeAnswer>();
            return QStringLiteral("password:") +
                   (answer.error ? NumberFormat::integer(answer.error->code) : QStringLiteral("none"));
        }
        if (type == QMetaType::fromType<EventsReply>()) {
            const EventsReply reply = event.value<EventsReply>();
            return (reply.depositWithdraw ? QStringLiteral("events:deposit_withdraw:")
                                          : QStringLiteral("events:all:")) +
                   NumberFormat::integer(reply.events.size());
        }
        // Success adds nothing to the text, so ticket T7 reads ticketModified:T7, and with :failed
        // appended otherwise.
        if (type == QMetaType::fromType<TicketModifyAction>()) {
            const TicketModifyAction action = event.value<TicketModifyAction>();
            return QStringLiteral("ticketModified:") + action.tickId +
                   (action.success ? QString() : QStringLiteral(":failed"));
        }
        if (type == QMetaType::fromType<OrdersModifiedByServer>()) {
            return QStringLiteral("ordersModified:") +
                   NumberFormat::integer(event.value<OrdersModifiedByServer>().orders.size());
        }
        if (type == QMetaType::fromType<NewsCallBack>()) {
            return QStringLiteral("news:") + event.value<NewsCallBack>().headline;
        }
        // A map with a type entry is worded by that entry alone. For others the keys are listed in
        // the sorted order of QVariantMap, so the text does not depend on the order of insertion.
        if (type == QMetaType::fromType<QVariantMap>()) {
            const QVariantMap map = event.toMap();
            if (map.contains(QStringLiteral("type"))) {
                return QStringLiteral("map:type=") + map.value(QStringLiteral("type")).toString();
            }
            return QStringLiteral("map:") + map.keys().join(QLatin1Char(','));
        }
        if (type == QMetaType::fromType<AccountInfoPtr>()) {
            const AccountInfoPtr info = event.value<AccountInfoPtr>();
            return QStringLiteral("AccountInfo:") + (info ? info->login : QStringLiteral("none"));
        }
        if (type == QMetaType::fromType<QList<Order>>()) {
            return QStringLiteral("orders:") + NumberFormat::integer(event.value<QList<Order>>().size());
        }
        if (type == QMetaType::fromType<QList<Ticket>>()) {
            return QStringLiteral("tickets:") + NumberFormat::integer(event.value<QList<Ticket>>().size());
        }
        if (type == QMetaType::fromType<QList<NetPosition>>()) {
            return QStringLiteral("positions:") +
                   NumberFormat::integer(event.value<QList<NetPosition>>().size());
        }
        if (type == QMetaType::fromType<QList<SymbolPtr>>()) {
            return QStringLiteral("symbols:") + NumberFormat::integer(event.value<QList<SymbolPtr>>().size());
        }
        if (type == QMetaType::fromType<MarketData>()) {
            const MarketData data = event.value<MarketData>();
            return QStringLiteral("MarketData:") + (data.symbol ? data.symbol->sym : QStringLiteral("none"));
        }
        if (type == QMetaType::fromType<MtTradeHistory>()) {
            return QStringLiteral("MtTradeHistory:") +
                   NumberFormat::integer(event.value<MtTradeHistory>().deals.size());
        }
        if (type == QMetaType::fromType<TradeHistoryRecord>()) {
            return QStringLiteral("TradeHistory:") +
                   NumberFormat::integer(event.value<TradeHistoryRecord>().trdHis.size());
        }
        // An event type without a branch above still yields a text, its registered name such as
        // ServerInfo, so an unexpected event makes a comparison fail instead of passing unseen.
        return QString::fromLatin1(type.name());
    }

    // Payloads since the last take(), index by index the events worded in texts.
    QList<QVariant> events;
    QStringList texts;
    // The payloads of the last take(), in the same order.
    QList<QVariant> lastEvents;

private:
    EventBus &m_bus;
};
