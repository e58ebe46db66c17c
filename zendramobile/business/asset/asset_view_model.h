#pragma once

#include "bridge/mds/business_client_port.h"
#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class EventBus;
class QuoteHub;
class Session;
class SettingsDataManager;
class ViewModelRegistry;
struct MtTradeHistory;

// Turns the trading server's events into one refresh signal for the account page:
// whenever the account, its quotes, orders, tickets, positions, the symbol
// list or the trade settings change, it calls the update callback with the
// current account's information. On MT servers it also totals the closed
// profit and loss of the trade history into the account values, which MT
// account values do not carry.
//
//     auto model = std::make_shared<AssetViewModel>(global.pageModels, context.quotes,
//                                                   context.serverEvents, port,
//                                                   *context.configs, *context.accountSettings,
//                                                   *context.session);
//     model->subscribe();
//     model->setUpdateCallback([](AccountInfoPtr info, auto secTypes, bool isQuote) { ... });
//     model->unsubscribe();   // the account page's clear()
class AssetViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString accountCurrency READ accountCurrency NOTIFY accountCurrencyChanged)
public:
    // (current account or none, the symbol list's security types or none, quote flag)
    using UpdateCallback =
        std::function<void(AccountInfoPtr info, std::optional<QList<SecurityType>> secTypes, bool isQuote)>;

    // port: the held client (tests give a fake).
    // pageModels: the session's (GlobalDataManager::pageModels), where the
    // trade-history view model is put for the history page to find.
    // quotes: the session's, whose quotes refresh the page; it outlives the model.
    // events: the session's trading-server events (account values, lists,
    // symbol lists, trade-setting texts, MT history); it outlives the model.
    // configs, accountSettings: the run's configuration (the server version)
    // and the account's preferences (the trade unit); both outlive the model.
    // session: the signed-in state whose account is the current one; it
    // outlives the model.
    // makeHistoryModel: makes that trade-history view model on MT servers
    // (none: MT history replies wait for the history page).
    AssetViewModel(ViewModelRegistry &pageModels, QuoteHub &quotes, EventBus &events,
                   std::shared_ptr<BusinessClientPort> port, const AppConfigs &configs,
                   const SettingsDataManager &accountSettings, const Session &session,
                   std::function<std::shared_ptr<QObject>()> makeHistoryModel = {},
                   QObject *parent = nullptr);
    ~AssetViewModel() override;

    void subscribe();
    void unsubscribe();

    void setUpdateCallback(UpdateCallback callback) { m_updateCallback = std::move(callback); }

    // The current account's settlement currency; "USD" while no account is known.
    QString accountCurrency() const { return m_accountCurrency; }
    // The closed profit and loss of the MT trade history; none before the first reply.
    std::optional<double> mtClosedTotal() const { return m_mtClosedTotal; }

Q_SIGNALS:
    void accountCurrencyChanged(const QString &currency);
    // The views that read this model should refresh (the trade settings changed).
    void changed();

private:
    AccountInfoPtr currentAccountInfo() const;
    void setAccountCurrency(const QString &currency);
    void update(std::optional<QList<SecurityType>> secTypes = std::nullopt, bool isQuote = false);
    void onAccountInfoEvent();
    void onSymbolList(const QList<SymbolPtr> &symbols);
    void onTradeSettingText(const QString &text);
    void onMtTradeHistory(const MtTradeHistory &history);

    ViewModelRegistry &m_pageModels;
    QuoteHub &m_quotes;
    EventBus &m_events;
    std::shared_ptr<BusinessClientPort> m_port;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_accountSettings;
    const Session &m_session;
    std::function<std::shared_ptr<QObject>()> m_makeHistoryModel;
    // One key for every subscription of this instance on the bus.
    QString m_busKey;
    std::optional<double> m_mtClosedTotal;
    QString m_accountCurrency = QStringLiteral("USD");
    UpdateCallback m_updateCallback;
};
