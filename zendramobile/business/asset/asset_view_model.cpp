/*
 * Gathers server events and settled quotes into calls of one update callback. subscribe() ties the
 * handlers to one bus key, and they work on the account as it is looked up at that moment,
 * adjusting it where needed before the views are told. The closed total from MT history replies is
 * kept in the model and written back into the account on later account events. unsubscribe() or
 * the destructor ends the subscriptions.
 */
#include "business/asset/asset_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/quote_hub.h"
#include "business/asset/asset_account_info.h"
#include "business/books/history_request_view_model_interface.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/view_model_registry.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <algorithm>

namespace {

QString busKeyOf(const AssetViewModel *model)
{
    // The object's address in hex sets this key apart from that of other living models, so off()
    // drops just this model's handlers.
    return QStringLiteral("AssetViewModel@") + QString::number(quintptr(model), 16);
}

void registerHistoryRequestViewModel(ViewModelRegistry &registry,
                                     const std::function<std::shared_ptr<QObject>()> &factory)
{
    const QString &tag = HistoryRequestViewModelInterface::historyRequestViewModelTag;
    // A model already under the tag stays in place and the factory is not called, so subscribing
    // again does not replace it.
    if (registry.isRegistered<QObject>(tag)) {
        return;
    }
    if (!factory) {
        Log::d(QStringLiteral("AssetViewModel: no trade-history view model to catch MT history replies"));
        return;
    }
    if (std::shared_ptr<QObject> model = factory()) {
        registry.put(std::move(model), tag);
    }
}

} // namespace

AssetViewModel::AssetViewModel(ViewModelRegistry &pageModels, QuoteHub &quotes, EventBus &events,
                               std::shared_ptr<BusinessClientPort> port, const AppConfigs &configs,
                               const SettingsDataManager &accountSettings, const Session &session,
                               std::function<std::shared_ptr<QObject>()> makeHistoryModel, QObject *parent)
    : QObject(parent)
    , m_pageModels(pageModels)
    , m_quotes(quotes)
    , m_events(events)
    , m_port(std::move(port))
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_makeHistoryModel(std::move(makeHistoryModel))
    , m_busKey(busKeyOf(this))
{}

AssetViewModel::~AssetViewModel()
{
    m_events.off(m_busKey);
    m_quotes.off(m_busKey);
}

AccountInfoPtr AssetViewModel::currentAccountInfo() const
{
    // Looked up on each call by the session's account, so a change of account takes effect at the
    // next event. The result can be null, and the handlers test it before use.
    return m_port->accountInfo(m_session.userInfo().account);
}

void AssetViewModel::setAccountCurrency(const QString &currency)
{
    if (m_accountCurrency != currency) {
        m_accountCurrency = currency;
        Q_EMIT accountCurrencyChanged(currency);
    }
}

void AssetViewModel::update(std::optional<QList<SecurityType>> secTypes, bool isQuote)
{
    if (m_updateCallback) {
        m_updateCallback(currentAccountInfo(), std::move(secTypes), isQuote);
    }
}

void AssetViewModel::subscribe()
{
    if (m_configs.serverVersion > 0) {
        // MT history replies may come before the history page is opened.
        registerHistoryRequestViewModel(m_pageModels, m_makeHistoryModel);
    }
    // Shows the right currency before the first event arrives. With no account yet the present
    // currency stays, whereas an account event without one resets it to USD.
    if (const AccountInfoPtr account = currentAccountInfo()) {
        setAccountCurrency(account->setting.settlCurrency);
    }
    EventBus &bus = m_events;
    bus.on<AccountInfoPtr>(m_busKey, this, [this](const AccountInfoPtr &) { onAccountInfoEvent(); });
    // Once a turn, after the turn's quotes reached every listener: the pools
    // were revalued by all of them, and the books take them in this turn too.
    m_quotes.onSettled(m_busKey, this, [this] { update(std::nullopt, true); });
    bus.on<QList<SymbolPtr>>(m_busKey, this,
                             [this](const QList<SymbolPtr> &symbols) { onSymbolList(symbols); });
    bus.on<QList<Order>>(m_busKey, this, [this](const QList<Order> &) { update(); });
    bus.on<QList<Ticket>>(m_busKey, this, [this](const QList<Ticket> &) { update(); });
    bus.on<QList<NetPosition>>(m_busKey, this, [this](const QList<NetPosition> &) { update(); });
    bus.on<QString>(m_busKey, this, [this](const QString &text) { onTradeSettingText(text); });
    bus.on<MtTradeHistory>(m_busKey, this,
                           [this](const MtTradeHistory &history) { onMtTradeHistory(history); });
}

void AssetViewModel::unsubscribe()
{
    m_events.off(m_busKey);
    m_quotes.off(m_busKey);
    // The shared security-type list is emptied as well; the closed total and the callback stay for
    // a later subscribe().
    AssetAccountInfo::availableSecList().clear();
}

void AssetViewModel::onAccountInfoEvent()
{
    const AccountInfoPtr account = currentAccountInfo();
    // The event's own payload is ignored. MT account values lack the closed total, so it is put
    // back before update() hands the account to the callback.
    if (m_mtClosedTotal && account) {
        account->value.clsPL = *m_mtClosedTotal;
    }
    setAccountCurrency(account ? account->setting.settlCurrency : QStringLiteral("USD"));
    update();
}

void AssetViewModel::onSymbolList(const QList<SymbolPtr> &symbols)
{
    QList<SecurityType> &available = AssetAccountInfo::availableSecList();
    available.clear();
    // Null entries are skipped and repeats dropped: types A, B, A give A, B.
    for (const SymbolPtr &symbol : symbols) {
        if (symbol && !available.contains(symbol->secType)) {
            available.append(symbol->secType);
        }
    }
    update(available);
}

void AssetViewModel::onTradeSettingText(const QString &text)
{
    if (text != BusinessEventText::tradeSettingChanged) {
        return;
    }
    // The unit has to reach the client before the account is fed again below, or the sizes would
    // be computed in the old one.
    if (m_port->hasClient()) {
        m_port->setShowByLot(m_accountSettings.isTradeByLots());
    }
    if (const AccountInfoPtr account = currentAccountInfo()) {
        // The net sizes per class are shown in the other unit now: compute them again.
        account->calculated.netQtyBySecType.clear();
        m_port->feedAccountInfo(account, true);
        Q_EMIT changed();
    }
}

void AssetViewModel::onMtTradeHistory(const MtTradeHistory &history)
{
    double closed = 0;
    for (const Ticket &deal : history.deals) {
        // Deals with another action add nothing to the closed total.
        if (deal.dealAction == MtDealAction::buy || deal.dealAction == MtDealAction::sell) {
            closed += deal.clsPL;
        }
    }
    // A later reply may cover a shorter range; the total never shrinks.
    const double total = std::max(closed, m_mtClosedTotal.value_or(0));
    const AccountInfoPtr account = currentAccountInfo();
    if (account) {
        account->value.clsPL = total;
    }
    // Kept even without an account, so that the next account event can still write it in.
    m_mtClosedTotal = total;
    if (account && m_port->hasClient()) {
        m_port->feedAccountInfo(account, false);
    }
    update();
}
