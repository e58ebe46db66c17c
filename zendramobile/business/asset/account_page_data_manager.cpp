/*
 * Turns the held account into cell texts, colours and a gauge fill, and tells listeners when a
 * header flag changes. The asset model made in onInit feeds onAccountUpdate: a quote is applied at
 * once, while other events wait in the pending members until the throttle calls run. Both ways end
 * in apply, which picks the header cells, the tab's cells or both. Cells are addressed by
 * position, so the order in which the constructor makes them must match the writers. clear()
 * empties the cell lists, which is why the writers check them before indexing.
 */
#include "business/asset/account_page_data_manager.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_client_port.h"
#include "business/asset/asset_account_info.h"
#include "business/asset/asset_account_value_format.h"
#include "business/asset/asset_info_value_color.h"
#include "business/asset/asset_view_model.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "core/models/throttle.h"
#include "core/storage/session.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"

#include <algorithm>

namespace {

// The object's own address makes the key, so two managers alive at the same time subscribe under
// different keys and neither's off() removes the other's subscription.
QString busKeyOf(const AccountPageDataManager *manager)
{
    return QStringLiteral("AccountPageDataManager@") + QString::number(quintptr(manager), 16);
}

// Statistics cells 2 to 6 and the class each one stands for.
constexpr std::array<std::pair<int, SecurityType>, 5> kClassCells{{
    {1, SecurityType::FOR},
    {2, SecurityType::Metals},
    {3, SecurityType::CFD},
    {4, SecurityType::Stock},
    {5, SecurityType::Crypto},
}};

} // namespace

// Only members and empty cells are set up here; no event is followed and no account is read until
// onInit.
AccountPageDataManager::AccountPageDataManager(GlobalDataManager &global, QuoteHub &quotes, EventBus &events,
                                               std::shared_ptr<BusinessClientPort> port,
                                               const AppConfigs &configs,
                                               SettingsDataManager &accountSettings, const Session &session,
                                               std::function<std::shared_ptr<QObject>()> makeHistoryModel,
                                               QObject *parent)
    : GlobalDataManagerItem(parent)
    , m_quotes(quotes)
    , m_events(events)
    , m_port(std::move(port))
    , m_global(global)
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_makeHistoryModel(std::move(makeHistoryModel))
    , m_busKey(busKeyOf(this))
    , m_sections{AccountTableTitleType::summary, AccountTableTitleType::margin,
                 AccountTableTitleType::profitLoss, AccountTableTitleType::statistics}
    , m_throttle(new Throttle(RefreshInterval::kAccountValuesMs, Throttle::FirstRun::atOnce, this))
    , m_mt(configs.serverVersion > 0)
{
    // Each cell is a child of this object, so the cells are freed with it even when clear() was
    // never called.
    const auto make = [this](QList<AccountCellDataObj *> &list, std::initializer_list<const char *> keys) {
        for (const char *key : keys) {
            list.append(new AccountCellDataObj(QString::fromLatin1(key), this));
        }
    };
    make(m_summaryCells, {"wallet_value_equity", "wallet_value_buying_power", "wallet_value_leverage_ratio"});
    make(m_marginCells, {"wallet_value_required", "wallet_value_available", "wallet_value_maintenance",
                         "wallet_value_liquidation", "wallet_value_margin_level"});
    make(m_profitLossCells, {"wallet_value_open_p&l", "wallet_value_close_p&l", "wallet_value_commission",
                             "wallet_value_total_p&l"});
    // The positions matter: kClassCells ties indexes 1 to 5 to security classes, and
    // updateAccountDataInfo writes the position value at 0 and the ticket count at 6. A key added
    // in the middle shifts both.
    make(m_statisticsCells, {"wallet_value_value", "fx", "wallet_value_metal", "wallet_value_cfd",
                             "wallet_value_stock", "wallet_value_crypto", "wallet_value_tickets"});
    make(m_headerCells, {"wallet_value_open_p&l", "wallet_value_equity", "wallet_value_required",
                         "wallet_available_margin"});
    // The fifth header cell exists only with a server version above 0. updateAccountHeaderInfo
    // goes by the list's size, so it needs no second test of the version.
    if (m_mt) {
        make(m_headerCells, {"wallet_value_margin_level"});
    }
    // These two switches are read once, so a later change in the session does not reach the cells.
    m_summaryCells.at(1)->setVisible(session.showBuyingPower);
    m_summaryCells.at(2)->setVisible(session.showLeverageRatio);
    // Crypto shows only once a symbol list says the account trades it.
    m_statisticsCells.at(5)->setVisible(false);
    // Amounts of 0 take the theme's grey: a switch recolours them even when
    // no value changes (an account without positions). The header is
    // written only while it is shown, as with every other update.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        updateAccountDataInfo();
        if (m_showSummaryHeader) {
            updateAccountHeaderInfo();
        }
    });
}

// The model is shared and its callback captures this object, so the callback is dropped here in
// case the model lives on. After clear() the pointer is already null and the model is not
// unsubscribed twice.
AccountPageDataManager::~AccountPageDataManager()
{
    m_accountSettings.changes().off(m_busKey);
    if (m_assetViewModel) {
        m_assetViewModel->setUpdateCallback(nullptr);
        m_assetViewModel->unsubscribe();
    }
}

// An item of another type held by the global manager also gives nullptr, through the dynamic cast.
std::shared_ptr<AccountPageDataManager> AccountPageDataManager::of(GlobalDataManager &global)
{
    return std::dynamic_pointer_cast<AccountPageDataManager>(global.accountPageDataManager());
}

// Needs a port that is not null. The three flags are assigned directly, not through their setters,
// so neither a signal nor a header flags listener fires for the starting state.
void AccountPageDataManager::onInit()
{
    m_showSummaryHeader = m_accountSettings.showSummaryHeaderOrDefault();
    m_tradingDisabled = !m_session.isEnabledTrading();
    m_viewOnly = m_session.isViewOnly();

    m_assetViewModel =
        std::make_shared<AssetViewModel>(m_global.pageModels, m_quotes, m_events, m_port, m_configs,
                                         m_accountSettings, m_session, m_makeHistoryModel);
    m_assetViewModel->subscribe();
    // Without a client no account is held yet: the update below returns at once and the cells stay
    // blank until the first event brings an account.
    if (m_port->hasClient()) {
        m_accountInfo = m_port->accountInfo(m_session.userInfo().account);
    }
    updateAccountDataInfo();
    m_assetViewModel->setUpdateCallback(
        [this](AccountInfoPtr info, std::optional<QList<SecurityType>> classes, bool isQuote) {
            onAccountUpdate(std::move(info), std::move(classes), isQuote);
        });
    // Preferences that arrive from the server go through setShowSummaryHeader and not
    // toggleSummaryHeader, so a fetched value is not saved back.
    m_accountSettings.changes().on<QString>(m_busKey, this, [this](const QString &event) {
        if (event == SettingsEvent::settingsFetchedFromServer) {
            setShowSummaryHeader(m_accountSettings.showSummaryHeaderOrDefault());
        }
    });
}

// Leaves the manager empty but alive. The throttle is cancelled first so that no waiting run
// applies an account during or after the teardown.
void AccountPageDataManager::clear()
{
    m_throttle->cancel();
    // The member is null before the model is detached, so the destructor finds nothing left to
    // undo.
    if (const std::shared_ptr<AssetViewModel> model = std::exchange(m_assetViewModel, nullptr)) {
        model->setUpdateCallback(nullptr);
        model->unsubscribe();
    }
    // The views hold the cells through guarded pointers: they let go now.
    for (QList<AccountCellDataObj *> *list :
         {&m_summaryCells, &m_marginCells, &m_profitLossCells, &m_statisticsCells, &m_headerCells}) {
        // The lists are emptied right after the deletion, because the writers take an empty list
        // as the sign that there are no cells to touch.
        qDeleteAll(*list);
        list->clear();
    }
    m_sections.clear();
    m_accountSettings.changes().off(m_busKey);
    m_accountInfo.reset();
    m_pendingInfo.reset();
}

// The header cells are left out on purpose of the search: keys such as "wallet_value_equity" occur
// in both places, and the caller gets the section's cell.
AccountCellDataObj *AccountPageDataManager::cell(const QString &titleKey) const
{
    for (const QList<AccountCellDataObj *> *list :
         {&m_summaryCells, &m_marginCells, &m_profitLossCells, &m_statisticsCells}) {
        for (AccountCellDataObj *item : *list) {
            if (item->titleKey() == titleKey) {
                return item;
            }
        }
    }
    return nullptr;
}

QString AccountPageDataManager::accountCurrency() const
{
    return m_accountInfo ? m_accountInfo->setting.settlCurrency : QStringLiteral("USD");
}

// The session's decimals are applied first and the result is then formatted for display, so all
// amounts written through here share one precision.
QString AccountPageDataManager::amount(double value) const
{
    return AssetAccountValueFormat::formatValue(NumberFormat::fixed(value, m_session.acctValueDecimals));
}

// An update without an account is dropped whole, its class list included.
void AccountPageDataManager::onAccountUpdate(AccountInfoPtr info, std::optional<QList<SecurityType>> classes,
                                             bool isQuote)
{
    if (!info) {
        return;
    }
    if (isQuote) {
        // Quotes come once a turn, when the turn's quotes have all been
        // delivered and the books take them too: the figures follow at once,
        // so the title bar never shows another moment than the books.
        m_accountInfo = std::move(info);
        apply(false);
    } else {
        // Each call overwrites the waiting account, so three events in one interval lead to one
        // run with the third account.
        m_pendingInfo = std::move(info);
        m_pendingNonQuote = true;
        m_throttle->call([this] { run(); });
    }
    // The class list is not throttled. No list means no news about the classes and leaves the
    // cells as they are, while an empty list hides all five class cells.
    if (classes) {
        updateSecTypeList(*classes);
    }
}

// Taking the pending values out resets them for the next burst, and a run that finds no account
// waiting does nothing.
void AccountPageDataManager::run()
{
    if (!m_pendingInfo) {
        return;
    }
    m_accountInfo = std::exchange(m_pendingInfo, nullptr);
    apply(std::exchange(m_pendingNonQuote, false));
}

// A quote that comes while another book tab is current writes at most the header. The tab's cells
// then keep their older texts until the next event that is not a quote, or until the tab is shown.
void AccountPageDataManager::apply(bool nonQuote)
{
    if (m_showSummaryHeader) {
        updateAccountHeaderInfo();
    }
    if (nonQuote || m_global.bookTabType == BookPanelTitleType::account) {
        updateAccountDataInfo();
    }
}

// Safe to call repeatedly: a cell signals only when its text or colour differs, and the margin
// text and gauge are compared below in the same way.
void AccountPageDataManager::updateAccountDataInfo()
{
    if (!m_accountInfo || m_summaryCells.isEmpty()) {
        return;
    }
    const AccountInfo &info = *m_accountInfo;
    const AcctValueCalculated &calc = info.calculated;
    // Despite its name this gives the colour for a value, not its sign.
    const auto sign = [](double value) {
        return AssetInfoValueColor::currentColorDesktop(value);
    };

    m_summaryCells.at(0)->setValue(amount(calc.equity));
    m_summaryCells.at(1)->setValue(amount(calc.buyingPower));
    m_summaryCells.at(2)->setValue(AssetAccountInfo::leverageRatio(info));

    // Formatted once and used for both the cell and availableMarginText(), so the two cannot
    // differ.
    const QString available = amount(calc.freeMargin);
    m_marginCells.at(0)->setValue(amount(info.value.margin.required));
    m_marginCells.at(1)->setValue(available);
    m_marginCells.at(2)->setValue(amount(info.value.margin.maintenance));
    m_marginCells.at(3)->setValue(amount(info.value.margin.liquidation));
    m_marginCells.at(4)->setValue(AssetAccountInfo::marginLevel(info, m_configs));

    m_profitLossCells.at(0)->setValue(amount(calc.unrealizedPL), sign(calc.unrealizedPL));
    m_profitLossCells.at(1)->setValue(amount(info.value.clsPL), sign(info.value.clsPL));
    m_profitLossCells.at(2)->setValue(amount(info.value.commission), sign(info.value.commission));
    m_profitLossCells.at(3)->setValue(amount(calc.totalPL), sign(calc.totalPL));

    m_statisticsCells.at(0)->setValue(amount(calc.positionValue));
    // The five class values are worked out with the session at hand and go straight to
    // formatValue, without the fixed decimals of amount().
    m_statisticsCells.at(1)->setValue(
        AssetAccountValueFormat::formatValue(AssetAccountInfo::fxValue(info, m_session)));
    m_statisticsCells.at(2)->setValue(
        AssetAccountValueFormat::formatValue(AssetAccountInfo::metalValue(info, m_session)));
    m_statisticsCells.at(3)->setValue(
        AssetAccountValueFormat::formatValue(AssetAccountInfo::cfdValue(info, m_session)));
    m_statisticsCells.at(4)->setValue(
        AssetAccountValueFormat::formatValue(AssetAccountInfo::stockValue(info, m_session)));
    m_statisticsCells.at(5)->setValue(
        AssetAccountValueFormat::formatValue(AssetAccountInfo::cryptoValue(info, m_session)));
    m_statisticsCells.at(6)->setValue(NumberFormat::integer(info.value.numTickets));

    if (available != m_availableMarginText) {
        m_availableMarginText = available;
        Q_EMIT availableMarginTextChanged();
    }
    const auto [fill, colour] = AssetAccountInfo::pctValueDesktop(info);
    // The comparison uses the clamped fill: going from 1.3 to 1.5 stores 1 both times, and with
    // the same colour no signal is sent.
    const double clamped = std::clamp(fill, 0.0, 1.0);
    if (clamped != m_marginGaugeFill || colour != m_marginGaugeColor) {
        m_marginGaugeFill = clamped;
        m_marginGaugeColor = colour;
        Q_EMIT marginGaugeChanged();
    }
}

// Does not look at whether the header is shown; the callers decide, and toggleSummaryHeader relies
// on this to fill the cells while the header is still hidden.
void AccountPageDataManager::updateAccountHeaderInfo()
{
    if (!m_accountInfo || m_headerCells.isEmpty()) {
        return;
    }
    const AccountInfo &info = *m_accountInfo;
    const AcctValueCalculated &calc = info.calculated;
    m_headerCells.at(0)->setValue(amount(calc.unrealizedPL),
                                  AssetInfoValueColor::currentColorDesktop(calc.unrealizedPL));
    m_headerCells.at(1)->setValue(amount(calc.equity));
    m_headerCells.at(2)->setValue(amount(info.value.margin.required));
    m_headerCells.at(3)->setValue(amount(calc.freeMargin));
    if (m_headerCells.size() > 4) {
        m_headerCells.at(4)->setValue(AssetAccountInfo::marginLevel(info, m_configs),
                                      AssetInfoValueColor::currentColorDesktop(calc.marginLevel));
    }
}

// Cells 0 and 6 belong to no class and are not touched. With FOR and Stock in the list, indexes 1
// and 4 show and 2, 3 and 5 hide.
void AccountPageDataManager::updateSecTypeList(const QList<SecurityType> &classes)
{
    if (m_statisticsCells.size() < 7) {
        return;
    }
    bool changed = false;
    for (const auto &[index, type] : kClassCells) {
        AccountCellDataObj *item = m_statisticsCells.at(index);
        const bool shown = classes.contains(type);
        // The old visibility has to be read before setVisible. One signal follows the loop however
        // many cells changed.
        changed = changed || item->isVisible() != shown;
        item->setVisible(shown);
    }
    if (changed) {
        Q_EMIT statisticsVisibilityChanged();
    }
}

void AccountPageDataManager::toggleSummaryHeader()
{
    // Updates skip the header cells while they are hidden, so they are written before the flag
    // flips and listeners find current figures.
    if (!m_showSummaryHeader) {
        updateAccountHeaderInfo();
    }
    const bool on = !m_showSummaryHeader;
    setShowSummaryHeader(on);
    // Kept before the record is asked for, so a record built from the preferences carries the new
    // value.
    m_accountSettings.showSummaryHeader = on;
    // The shared pointer keeps the item alive while the plain interface pointer into it is used.
    // With no such interface the switch still works but is not saved.
    const std::shared_ptr<GlobalDataManagerItem> held = m_global.menuSettingsViewModel();
    if (MenuSettingsViewModelInterface *settings = MenuSettingsViewModelInterface::of(held)) {
        // A failed save keeps the switch as the trader set it for this run.
        settings->setAccountPreference(settings->getCurrentSettingsPreEntity(), [] {});
    }
}

// The flag is set before the signal and the listeners, so both read the new value. Setting the
// same value again is silent.
void AccountPageDataManager::setShowSummaryHeader(bool on)
{
    if (on == m_showSummaryHeader) {
        return;
    }
    m_showSummaryHeader = on;
    Q_EMIT showSummaryHeaderChanged();
    notifyHeaderFlags();
}

// Listeners get no argument and read the flags back, so the member changes first; repeating the
// current state calls nobody.
void AccountPageDataManager::setTradingLocked(bool locked)
{
    if (locked != m_tradingDisabled) {
        m_tradingDisabled = locked;
        notifyHeaderFlags();
    }
}

void AccountPageDataManager::setViewOnlyIndicator(bool viewOnly)
{
    if (viewOnly != m_viewOnly) {
        m_viewOnly = viewOnly;
        notifyHeaderFlags();
    }
}

// A key that is already known keeps its place and gets the new function, so adding twice does not
// call a listener twice.
void AccountPageDataManager::addHeaderFlagsListener(const QString &key, std::function<void()> listener)
{
    for (auto &entry : m_headerFlagsListeners) {
        if (entry.first == key) {
            entry.second = std::move(listener);
            return;
        }
    }
    m_headerFlagsListeners.append({key, std::move(listener)});
}

void AccountPageDataManager::removeHeaderFlagsListener(const QString &key)
{
    m_headerFlagsListeners.removeIf([&key](const auto &entry) { return entry.first == key; });
}

// Since the copy is what runs, a listener removed during a round is still called in that round;
// what it captures must stay valid until the round ends.
void AccountPageDataManager::notifyHeaderFlags()
{
    // A listener may remove itself (the title bar rebuilds); run a copy.
    const auto listeners = m_headerFlagsListeners;
    for (const auto &entry : listeners) {
        // Adding accepts an empty function, and calling one would throw.
        if (entry.second) {
            entry.second();
        }
    }
}
