#pragma once

#include "bridge/mds/account_page_indicators_interface.h"
#include "business/asset/account_cell_data_obj.h"
#include "business/books/book_common_function.h"
#include "business/shell/account_page_header_flags_interface.h"
#include "business/shell/global_data_manager_item.h"
#include "zendra_mds/business/account_info.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppConfigs;
class AssetViewModel;
class BusinessClientPort;
class EventBus;
class GlobalDataManager;
class QuoteHub;
class Session;
class SettingsDataManager;
class Throttle;

// The current account's values as the texts, colours and gauge fill of the
// Account tab and of the title bar's account strip. It computes no account
// value: the account pool keeps them in AccountInfo; this turns them into
// cells on every account, order, ticket, position, symbol-list and history
// event, at most once per 30 ms (a call inside the 30 ms is not lost: the
// latest one runs when the interval ends, so the last values of a burst
// always reach the cells), and at once on the quotes of each turn (the
// Account tab's cells only while it is current), in the turn the books and
// their strip take the same quotes.
//
// The session's GlobalDataManager::accountPageDataManager() makes it
// (AssetRegistration installs the factory) and calls onInit; the views read
// it from there.
class AccountPageDataManager final : public GlobalDataManagerItem,
                                     public AccountPageHeaderFlagsInterface,
                                     public AccountPageIndicatorsInterface
{
    Q_OBJECT
public:
    // global: the session's, which holds this manager and outlives it (the
    // book tab on show, the settings to save to). port: the trading-server
    // client's port (tests give a fake).
    // quotes, events: the session's quotes and trading-server events, handed
    // to the page's asset model (the title bar's MT strip follows the
    // account on `events` too); both outlive this.
    // configs, accountSettings: the run's configuration and the account's
    // preferences (the summary header's switch is kept there); both outlive
    // this and are handed to the page's asset model.
    // session: the signed-in state, whose account is shown with its
    // switches and value decimals; it outlives this and is handed to the
    // page's asset model. makeHistoryModel: handed to the page's asset model,
    // which makes the trade-history view model with it on MT servers.
    AccountPageDataManager(GlobalDataManager &global, QuoteHub &quotes, EventBus &events,
                           std::shared_ptr<BusinessClientPort> port, const AppConfigs &configs,
                           SettingsDataManager &accountSettings, const Session &session,
                           std::function<std::shared_ptr<QObject>()> makeHistoryModel = {},
                           QObject *parent = nullptr);
    ~AccountPageDataManager() override;

    // The manager the given one holds, made on first use; nullptr when none
    // can be made.
    static std::shared_ptr<AccountPageDataManager> of(GlobalDataManager &global);

    void onInit();
    void clear() override;

    // ---- cells --------------------------------------------------------------------
    const QList<AccountTableTitleType> &sections() const { return m_sections; }
    const QList<AccountCellDataObj *> &summaryCells() const { return m_summaryCells; }
    const QList<AccountCellDataObj *> &marginCells() const { return m_marginCells; }
    const QList<AccountCellDataObj *> &profitLossCells() const { return m_profitLossCells; }
    const QList<AccountCellDataObj *> &statisticsCells() const { return m_statisticsCells; }
    const QList<AccountCellDataObj *> &headerCells() const { return m_headerCells; }
    // The cell of a text key in the four sections, or nullptr.
    AccountCellDataObj *cell(const QString &titleKey) const;

    // Always the text of the margin section's available-margin cell ("0.00" at first).
    QString availableMarginText() const { return m_availableMarginText; }
    // The filled part of the margin gauge, 0 to 1 (1 at first), and its colour
    // (none while no account is held).
    double marginGaugeFill() const { return m_marginGaugeFill; }
    std::optional<QColor> marginGaugeColor() const { return m_marginGaugeColor; }

    // The account whose values the cells show; none until the first one.
    AccountInfoPtr accountInfo() const { return m_accountInfo; }
    // The trading-server client's port this manager reads.
    const std::shared_ptr<BusinessClientPort> &port() const { return m_port; }
    // The session's trading-server events this manager's asset model hears.
    EventBus &events() const { return m_events; }
    // The settlement currency of the held account, "USD" while none is held.
    QString accountCurrency() const;

    // Writes the four sections, the available margin and the gauge from the
    // held account; nothing while none is held. The Account tab calls it
    // whenever it becomes the shown tab.
    void updateAccountDataInfo();
    // Writes the header cells from the held account; nothing while none is held.
    void updateAccountHeaderInfo();
    // Shows statistics cells 2 to 6 by whether the classes hold FOR, Metals,
    // CFD, Stock and Crypto.
    void updateSecTypeList(const QList<SecurityType> &classes);

    // The "wallet_show_summary_header" check box: writes the header cells
    // first when the flag goes on, inverts it, keeps it as the desktop
    // preference and saves the preference record to the back office.
    void toggleSummaryHeader();

    // What AssetViewModel calls on every business event, and once a turn for
    // the turn's quotes (isQuote).
    void onAccountUpdate(AccountInfoPtr info, std::optional<QList<SecurityType>> classes, bool isQuote);

    // ---- AccountPageHeaderFlagsInterface, AccountPageIndicatorsInterface --------------
    bool showSummaryHeader() const override { return m_showSummaryHeader; }
    bool tradingLocked() const override { return m_tradingDisabled; }
    void setTradingLocked(bool locked) override;
    bool viewOnly() const override { return m_viewOnly; }
    void addHeaderFlagsListener(const QString &key, std::function<void()> listener) override;
    void removeHeaderFlagsListener(const QString &key) override;
    void setViewOnlyIndicator(bool viewOnly) override;

Q_SIGNALS:
    void availableMarginTextChanged();
    void marginGaugeChanged();
    void showSummaryHeaderChanged();
    // The visibility of a statistics cell changed.
    void statisticsVisibilityChanged();

private:
    void setShowSummaryHeader(bool on);
    void notifyHeaderFlags();
    void run();
    // Writes the header (when shown) and, for a change other than a quote or
    // while the Account tab is current, the tab's cells from the held account.
    void apply(bool nonQuote);
    QString amount(double value) const;

    QuoteHub &m_quotes;
    EventBus &m_events;
    std::shared_ptr<BusinessClientPort> m_port;
    GlobalDataManager &m_global;
    const AppConfigs &m_configs;
    SettingsDataManager &m_accountSettings;
    const Session &m_session;
    // Handed to the asset view model (SessionContext::makeHistoryRequestViewModel).
    std::function<std::shared_ptr<QObject>()> m_makeHistoryModel;
    QString m_busKey;
    bool m_showSummaryHeader = false;
    bool m_tradingDisabled = false;
    bool m_viewOnly = false;
    QList<AccountTableTitleType> m_sections;
    QList<AccountCellDataObj *> m_summaryCells;
    QList<AccountCellDataObj *> m_marginCells;
    QList<AccountCellDataObj *> m_profitLossCells;
    QList<AccountCellDataObj *> m_statisticsCells;
    QList<AccountCellDataObj *> m_headerCells;
    QString m_availableMarginText = QStringLiteral("0.00");
    double m_marginGaugeFill = 1;
    std::optional<QColor> m_marginGaugeColor;
    AccountInfoPtr m_accountInfo;
    std::shared_ptr<AssetViewModel> m_assetViewModel;
    Throttle *m_throttle;
    // What the waiting run will apply: the latest account, and whether any
    // call it stands for was not a quote.
    AccountInfoPtr m_pendingInfo;
    bool m_pendingNonQuote = false;
    // In the order their keys were first added.
    QList<std::pair<QString, std::function<void()>>> m_headerFlagsListeners;
    bool m_mt = false;
};
