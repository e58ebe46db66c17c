/*
 * Holds the user's price alerts, saves changes to them through the account preferences and raises
 * a toast when a quote crosses an alert's price. A change is a function: it is queued, applied to
 * a copy that is sent, and applied to the live list only once the save is accepted. Quotes come in
 * through onQuote, which finds the symbol in an index, stores its latest prices and lets
 * checkPrice compare them with the previous ones. The index must be rebuilt whenever the list
 * changes. After clear, late answers are ignored.
 */
#include "business/alerts/price_alert_data_manager.h"

#include "bridge/mds/business_manager.h"
#include "bridge/mds/quote_hub.h"
#include "business/alerts/price_alert_presenter.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/account_preference_store_interface.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/symbol_model.h"
#include "business/trade/trade_list_model.h"
#include "business/trade/trade_manager.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/wire_format_error.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace {

// The list holds shared pointers, so copying the list alone would share the models, and a change
// tried on the copy would show in the live alerts before the save is accepted.
PriceAlertList copyOf(const PriceAlertList &alerts)
{
    PriceAlertList copy;
    copy.reserve(alerts.size());
    for (const PriceAlertPtr &alert : alerts) {
        copy << std::make_shared<PriceAlertModel>(*alert);
    }
    return copy;
}

// Gives the first match, or null when no alert has the id.
PriceAlertPtr findById(const PriceAlertList &alerts, const QString &id)
{
    for (const PriceAlertPtr &alert : alerts) {
        if (alert->id == id) {
            return alert;
        }
    }
    return nullptr;
}

EssentialSymbolSubscribe *symbolSubscribe(const BusinessManager *business)
{
    return business ? business->symbolSubscribe() : nullptr;
}

// The price of the best level of a side; nothing without one.
std::optional<double> best(const MDEntries &side)
{
    if (side.isEmpty()) {
        return std::nullopt;
    }
    return side.front().p;
}

} // namespace

PriceAlertDataManager::PriceAlertDataManager(GlobalDataManager &global, BusinessManager *business,
                                             QuoteHub &quotes, const SettingsDataManager &accountSettings,
                                             const Session &session, SpUtils &preferences,
                                             std::shared_ptr<PriceAlertPresenter> presenter, QObject *parent)
    : GlobalDataManagerItem(parent)
    , m_global(global)
    , m_business(business)
    , m_quotes(quotes)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_preferences(preferences)
    , m_presenter(std::move(presenter))
    , m_listenerKey(QStringLiteral("PriceAlertDataManager") + QString::number(quintptr(this), 16))
{
    // The key holds this object's address, so two managers alive at once do not take each other's
    // place in the hub.
    m_quotes.on(m_listenerKey, this, [this](const MarketData &quote) { onQuote(quote); });
}

PriceAlertDataManager::~PriceAlertDataManager()
{
    // clear has already removed the listener, so it is not removed twice.
    if (!m_cleared) {
        m_quotes.off(m_listenerKey);
    }
}

std::shared_ptr<PriceAlertDataManager> PriceAlertDataManager::of(GlobalDataManager &global)
{
    // Null when the item is missing or is of another type.
    return std::dynamic_pointer_cast<PriceAlertDataManager>(global.priceAlertViewModel());
}

// ---- changes -------------------------------------------------------------------------

void PriceAlertDataManager::create(const QString &symName, PriceAlertQuotes quotes, PriceAlertCompare compare,
                                   double price, std::function<void()> completion)
{
    auto alert = std::make_shared<PriceAlertModel>();
    alert->id = newAlertId();
    alert->symName = symName;
    alert->price = price;
    alert->quotes = quotes;
    alert->compare = compare;
    // This change runs twice, on the copy to be sent and later on the live list. Each run makes
    // its own object from the template, so the two lists never share a model but do agree on the
    // id.
    submit([alert](PriceAlertList &alerts) { alerts << std::make_shared<PriceAlertModel>(*alert); },
           [business = m_business, symName, completion = std::move(completion)] {
               // Runs only after an accepted save, and the caller's completion goes before the
               // subscription.
               if (completion) {
                   completion();
               }
               if (EssentialSymbolSubscribe *subscribe = symbolSubscribe(business)) {
                   subscribe->addSymName(symName, EssentialSymbolType::priceAlert);
               }
           });
}

QString PriceAlertDataManager::newAlertId()
{
    // The time in milliseconds, moved past the last id given out, since a queued alert is not yet
    // in m_alerts and the search below would miss it. With the clock at 1000 and the last id 1000
    // the result is 1001, or 1002 if an alert already has 1001.
    qint64 id = std::max(AppClock::current().currentMSecsSinceEpoch(), m_lastIssuedId + 1);
    while (findById(m_alerts, NumberFormat::integer(id))) {
        ++id;
    }
    m_lastIssuedId = id;
    return NumberFormat::integer(id);
}

void PriceAlertDataManager::edit(const QString &id, const QString &symName, PriceAlertQuotes quotes,
                                 PriceAlertCompare compare, double price, std::function<void()> completion)
{
    const PriceAlertPtr found = findById(m_alerts, id);
    // Read now, because the live alert already has its new name when the saved callback runs.
    const QString oldName = found ? found->symName : QString();
    submit(
        [=](PriceAlertList &alerts) {
            // Looked up again in whichever list is passed in. If the id is gone the list stays as
            // it is, though the save still goes out.
            if (const PriceAlertPtr alert = findById(alerts, id)) {
                alert->symName = symName;
                alert->price = price;
                alert->quotes = quotes;
                alert->compare = compare;
            }
        },
        [business = m_business, found = bool(found), oldName, symName, completion = std::move(completion)] {
            if (completion) {
                completion();
            }
            EssentialSymbolSubscribe *subscribe = symbolSubscribe(business);
            // Nothing to swap when only the price, side or comparison changed.
            if (found && subscribe && oldName != symName) {
                subscribe->change(oldName, symName, EssentialSymbolType::priceAlert);
            }
        });
}

void PriceAlertDataManager::deleteByModel(const PriceAlertPtr &alert)
{
    if (!alert) {
        return;
    }
    // Taken by value, so the queued change does not depend on the caller's model. Matching goes by
    // id because the copy that is sent holds other objects, which a pointer comparison would never
    // find.
    const QString id = alert->id;
    const QString symName = alert->symName;
    submit(
        [id](PriceAlertList &alerts) {
            alerts.removeIf([&id](const PriceAlertPtr &each) { return each->id == id; });
        },
        [business = m_business, symName] {
            if (EssentialSymbolSubscribe *subscribe = symbolSubscribe(business)) {
                subscribe->removeSymName(symName, EssentialSymbolType::priceAlert);
            }
        });
}

void PriceAlertDataManager::updateByModel(const PriceAlertPtr &alert)
{
    if (!alert) {
        return;
    }
    const QString id = alert->id;
    submit(
        [id](PriceAlertList &alerts) {
            if (const PriceAlertPtr each = findById(alerts, id)) {
                // Flips the state found in the list, not a state fixed at the call, so two flips
                // queued together cancel out.
                each->open = !each->open;
            }
        },
        {});
}

void PriceAlertDataManager::submit(Change change, std::function<void()> onSaved)
{
    // While a save is out the change just waits here. The answer calls sendNext, which sends
    // everything waiting as one batch.
    m_pending.push_back({std::move(change), std::move(onSaved)});
    if (!m_saving) {
        sendNext();
    }
}

void PriceAlertDataManager::sendNext()
{
    if (m_pending.empty() || m_cleared) {
        return;
    }
    auto settings = AccountPreferenceStoreInterface::of(m_global.menuSettingsViewModel());
    if (!settings) {
        Log::e(QStringLiteral("price alerts: no account preferences to save to"));
        // The waiting changes are dropped and their callbacks never run; the live list has not
        // been touched.
        m_pending.clear();
        return;
    }
    std::vector<Pending> batch = std::move(m_pending);
    // A moved-from vector has no guaranteed content, so it is emptied before new changes are
    // queued for the next batch.
    m_pending.clear();
    // Applied in the order queued, so a later change sees the result of an earlier one, such as an
    // edit of an alert created in the same batch. The whole list is then encoded and sent, not the
    // differences.
    PriceAlertList next = copyOf(m_alerts);
    for (const Pending &pending : batch) {
        pending.change(next);
    }
    // Set before the call, so an answer that comes back at once can still clear it.
    m_saving = true;
    // The batch is shared by the two answers; only one of them runs.
    auto shared = std::make_shared<std::vector<Pending>>(std::move(batch));
    // The answer may come after this object is gone; the guarded pointer is null then and the
    // answer is ignored.
    const QPointer<PriceAlertDataManager> self(this);
    settings->savePriceAlert(
        PriceAlertCodec::encode(next),
        [self, shared] {
            if (self) {
                self->onSaveAnswered(true, std::move(*shared));
            }
        },
        [self, shared] {
            if (self) {
                self->onSaveAnswered(false, std::move(*shared));
            }
        });
}

void PriceAlertDataManager::onSaveAnswered(bool accepted, std::vector<Pending> batch)
{
    m_saving = false;
    if (m_cleared) {
        return;
    }
    if (accepted) {
        // The changes are replayed on the live list instead of putting the sent copy in its place,
        // so counters raised by quotes during the save are kept.
        for (const Pending &pending : batch) {
            pending.change(m_alerts);
        }
        // Comes before the callbacks and the signal, so code they run already meets an index that
        // fits the new list.
        rebuildSymbolIndex();
        for (const Pending &pending : batch) {
            if (pending.onSaved) {
                pending.onSaved();
            }
        }
        Q_EMIT changed();
    } else {
        Log::d(QStringLiteral("price alerts: the back office refused the save; the list stays as it was"));
    }
    // Also reached after a refusal: the refused batch is gone, but changes queued since then still
    // get their turn.
    sendNext();
}

// ---- loading -------------------------------------------------------------------------

void PriceAlertDataManager::setupPriceAlertFromData(const QString &encoded)
{
    if (m_cleared) {
        return;
    }
    // Unreadable text leads to an empty list, and the rest still runs, so listeners are told that
    // loading has ended.
    std::optional<PriceAlertList> decoded = PriceAlertCodec::decode(encoded);
    if (!decoded) {
        Log::e(QStringLiteral("price alerts: the stored list is unreadable"));
        decoded = PriceAlertList();
    }
    m_alerts = std::move(*decoded);
    // Lists saved while a batch could give two alerts one id: each later
    // twin gets an id of its own, stored with the next change.
    QSet<QString> ids;
    for (const PriceAlertPtr &alert : std::as_const(m_alerts)) {
        if (ids.contains(alert->id)) {
            const QString twin = alert->id;
            // The search for a free id covers the whole list, so the new id cannot clash with an
            // alert further down that is not yet in ids. For ids 5, 5 the first keeps 5 and the
            // second gets a new one.
            alert->id = newAlertId();
            Log::d(QStringLiteral("price alerts: a second alert with id ") + twin +
                   QStringLiteral(" is now ") + alert->id);
        }
        ids.insert(alert->id);
    }
    if (!encoded.isEmpty()) {
        const QHash<QString, qint64> counters = getCounterMap();
        QStringList names;
        for (const PriceAlertPtr &alert : std::as_const(m_alerts)) {
            // Counters are kept in the local preferences, not in the list from the back office,
            // and are joined to it by id. An id without a stored counter starts at 0.
            alert->counter = counters.value(alert->id, 0);
            // Several alerts may share a symbol, but each name is passed on once, in the order
            // first seen.
            if (!names.contains(alert->symName)) {
                names << alert->symName;
            }
        }
        if (EssentialSymbolSubscribe *subscribe = symbolSubscribe(m_business)) {
            subscribe->setSymNames(names, EssentialSymbolType::priceAlert);
        }
    }
    rebuildSymbolIndex();
    m_loaded = true;
    Q_EMIT changed();
}

void PriceAlertDataManager::requestData(bool isShowDialog)
{
    if (m_cleared) {
        return;
    }
    // Listeners are told before the request goes out. m_loaded turns true again only through
    // setupPriceAlertFromData, so it stays false when there are no settings or the answer's code
    // is not 0.
    m_loaded = false;
    Q_EMIT changed();
    auto settings = AccountPreferenceStoreInterface::of(m_global.menuSettingsViewModel());
    if (!settings) {
        return;
    }
    const QPointer<PriceAlertDataManager> self(this);
    settings->getAccountPreferenceRequest(
        [self](const PreferenceAnswer &answer) {
            if (!self || self->m_cleared || answer.code != 0) {
                return;
            }
            const QVariant stored = answer.data.value(QStringLiteral("price_alert"));
            QString text;
            // Only a missing or null value falls back to the default text. A stored empty text is
            // passed on as it is, and setupPriceAlertFromData then leaves counters and
            // subscriptions alone.
            if (stored.isValid() && !stored.isNull()) {
                text = stored.toString();
            } else {
                text = self->m_accountSettings.priceAlertTextOrDefault();
            }
            self->setupPriceAlertFromData(text);
        },
        nullptr, isShowDialog);
}

// ---- counters ------------------------------------------------------------------------

QString PriceAlertDataManager::counterKey() const
{
    // Built from the current user on each call, so the counters of different hosts and accounts
    // have keys of their own.
    const UserInfo &user = m_session.userInfo();
    return PreferenceKeys::priceAlertCounter(user.wlHost, user.account);
}

QHash<QString, qint64> PriceAlertDataManager::getCounterMap() const
{
    QHash<QString, qint64> counters;
    const QString text = m_preferences.getString(counterKey());
    if (text.isEmpty()) {
        return counters;
    }
    // Counters are a convenience, so text that cannot be parsed is logged and does not stop the
    // alerts from loading.
    try {
        const JsonDocument document(text.toUtf8());
        if (!document.root().isObject()) {
            Log::d(QStringLiteral("PriceAlertDataManager getCounterMap error: not an object"));
            return counters;
        }
        document.root().toObject().forEachMember([&](std::string_view key, const JsonValue &value) {
            // Entries that are not numbers are skipped and the others kept; a fraction is cut off.
            if (value.isNumber()) {
                counters.insert(QString::fromUtf8(key.data(), qsizetype(key.size())),
                                qint64(value.toNumber()));
            }
        });
    } catch (const WireFormatError &error) {
        Log::d(QStringLiteral("PriceAlertDataManager getCounterMap error: ") +
               QString::fromUtf8(error.what()));
    }
    return counters;
}

void PriceAlertDataManager::saveCounter()
{
    // With no alerts the stored text is left as it is and not replaced by an empty object.
    if (m_alerts.isEmpty()) {
        return;
    }
    JsonWriter w;
    w.beginObject();
    // Writes one object such as {"1001":3}, alert id to count. Only alerts still in the list are
    // written, so the counts of deleted ones drop out here.
    for (const PriceAlertPtr &alert : std::as_const(m_alerts)) {
        w.key(alert->id.toStdString()).integer(alert->counter);
    }
    w.endObject();
    const JsonText json = w.finish();
    if (!json.ok()) {
        return;
    }
    const QString text = QString::fromUtf8(json.text);
    // Spares a write to the preferences when no counter has moved.
    if (m_preferences.getString(counterKey()) != text) {
        m_preferences.setString(counterKey(), text);
    }
}

// ---- quotes --------------------------------------------------------------------------

void PriceAlertDataManager::onQuote(const MarketData &quote)
{
    // A depth book counts as a quote too: while the market watch shows a
    // symbol's depth the server sends only books for it, best levels first.
    if (m_alerted.empty() || quote.type == MarketDataType::na || !quote.symbol) {
        return;
    }
    // The place is the symbol's position in m_alerted, or -1 for a symbol without alerts. It is
    // looked up by the quote's symbol record first, and by name only if that record is new.
    int place = -1;
    if (const int *known = m_alertedOfRecord.find(quote.symbol.get())) {
        place = *known;
    } else {
        ++m_quoteNameLookups;
        place = m_alertSymbols.value(quote.symbol->sym, -1);
        // The answer -1 is kept too, so further quotes for a symbol without alerts skip the search
        // by name until the index is rebuilt.
        m_alertedOfRecord.keep(quote.symbol, place);
    }
    if (place < 0) {
        return;
    }
    // Kept before the check: a toast may run code that changes the list.
    AlertedSymbol &entry = m_alerted[size_t(place)];
    const QString symbol = entry.name;
    // std::exchange stores the new value and returns the old one. It is false for a symbol's first
    // quote, which therefore only fills in the prices; the second quote is the first that can
    // fire.
    const bool quoted = std::exchange(entry.quoted, true);
    const std::optional<double> bid = best(quote.bids);
    const std::optional<double> ask = best(quote.asks);
    // A missing side is stored as missing. With bids of 1.10, none, then 1.20, an alert for a bid
    // above 1.15 does not fire, because the third quote has no previous bid to compare with.
    const std::optional<double> previousBid = std::exchange(entry.bid, bid);
    const std::optional<double> previousAsk = std::exchange(entry.ask, ask);
    if (quoted) {
        checkPrice(symbol, bid, ask, previousBid, previousAsk);
    }
}

void PriceAlertDataManager::checkPrice(const QString &symbol, std::optional<double> bid,
                                       std::optional<double> ask, std::optional<double> previousBid,
                                       std::optional<double> previousAsk)
{
    // Both sides must be present, even though each alert looks at just one of them.
    if (!ask || !bid) {
        return;
    }
    // A side fires only against a previous price of its own: the first
    // appearance of a side is a baseline, not a crossing from 0.
    // Copies: a toast may run code that changes the list.
    const PriceAlertList alerts = m_alerts;
    for (const PriceAlertPtr &alert : alerts) {
        if (!alert->open || alert->symName != symbol) {
            continue;
        }
        const bool onBid = alert->quotes == PriceAlertQuotes::bid;
        const double now = onBid ? *bid : *ask;
        const std::optional<double> previousSide = onBid ? previousBid : previousAsk;
        if (!previousSide) {
            continue;
        }
        // The price has to pass the limit between two quotes. With a limit of 1.10 and greater,
        // 1.09 to 1.11 fires and so does 1.10 to 1.11, but 1.11 to 1.12 does not. The other
        // direction mirrors this: 1.10 to 1.09 fires. An alert that stays beyond its limit is
        // therefore silent until the price comes back and crosses again.
        const double before = *previousSide;
        const double p = alert->price;
        // Comparisons with NaN are false, so a NaN never fires.
        const bool fires = alert->compare == PriceAlertCompare::greater ? (now > p && before <= p)
                                                                        : (now < p && before >= p);
        if (!fires) {
            continue;
        }
        // The copied list shares its models with m_alerts, so the live alert counts up too. The
        // new count is only in memory until saveCounter writes it.
        ++alert->counter;
        Q_EMIT counterChanged(alert->id, alert->counter);
        // The loop goes on afterwards, so one quote can fire several alerts of the same symbol.
        PriceAlertPresenter::toast(m_presenter.get(), alert->firedText());
    }
}

void PriceAlertDataManager::rebuildSymbolIndex()
{
    // The latest prices of symbols that keep an alert stay; those of symbols
    // that lost their last alert are not kept.
    std::vector<AlertedSymbol> alerted;
    // Built next to the old index, which is still read below. Alerts for A, B, A give two entries,
    // with A at place 0 and B at place 1.
    QHash<QString, int> places;
    for (const PriceAlertPtr &alert : std::as_const(m_alerts)) {
        if (places.contains(alert->symName)) {
            continue;
        }
        places.insert(alert->symName, int(alerted.size()));
        // A place in the old vector. A symbol found there brings its prices along, so a change to
        // the list does not cost it a crossing; a new symbol starts unquoted.
        const int before = m_alertSymbols.value(alert->symName, -1);
        alerted.push_back(before >= 0 ? m_alerted[size_t(before)]
                                      : AlertedSymbol{alert->symName, false, {}, {}});
    }
    m_alerted = std::move(alerted);
    m_alertSymbols = std::move(places);
    // The cached places point into the old vector, and kept any longer they could name another
    // symbol or lie past the end.
    m_alertedOfRecord.clear();
}

// ---- defaults and search -------------------------------------------------------------

QString PriceAlertDataManager::defaultSymbol(const TradeManager &trades)
{
    const QList<TradeListModelPtr> &tabs = trades.tradeLists;
    // Leading tabs whose index is 0 are passed over; a null tab ends the skipping.
    qsizetype first = 0;
    while (first < tabs.size() && tabs.at(first) && tabs.at(first)->index() == 0) {
        ++first;
    }
    const QString euro = QStringLiteral("EUR/USD");
    // EUR/USD wins if any of the remaining tabs has it, not just the first.
    for (qsizetype i = first; i < tabs.size(); ++i) {
        if (tabs.at(i) && tabs.at(i)->symbolNamed(euro)) {
            return euro;
        }
    }
    // Otherwise the first symbol of the first remaining tab is taken. Later tabs are not tried,
    // and the result is empty when that tab has none.
    if (first < tabs.size() && tabs.at(first) && !tabs.at(first)->symbols.isEmpty() &&
        tabs.at(first)->symbols.constFirst()) {
        return tabs.at(first)->symbols.constFirst()->name();
    }
    return {};
}

bool PriceAlertDataManager::searchResult(const PriceAlertModel &alert, const QString &search)
{
    // Finds the text anywhere in the name, whatever the case: "usd" matches EUR/USD. An empty
    // search matches every alert.
    return search.isEmpty() || alert.symName.toLower().contains(search.toLower());
}

// ---- teardown ------------------------------------------------------------------------

void PriceAlertDataManager::clear()
{
    // A second call does nothing, so the counters are saved once.
    if (m_cleared) {
        return;
    }
    // Has to come before the list is emptied, since saveCounter writes nothing for an empty list.
    saveCounter();
    m_cleared = true;
    m_alerts.clear();
    m_alertSymbols.clear();
    m_alerted.clear();
    m_alertedOfRecord.clear();
    // Changes not yet sent are dropped without running their callbacks.
    m_pending.clear();
    m_quotes.off(m_listenerKey);
}
