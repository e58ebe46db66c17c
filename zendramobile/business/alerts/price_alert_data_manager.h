#pragma once

#include "bridge/mds/symbol_record_cache.h"
#include "business/alerts/price_alert_model.h"
#include "business/shell/global_data_manager_item.h"
#include "business/shell/price_alert_setup_interface.h"
#include "zendra_mds/business/market_data.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class BusinessManager;
class PriceAlertPresenter;
class QuoteHub;
class Session;
class SettingsDataManager;
class SpUtils;
class TradeManager;
class GlobalDataManager;

// The signed-in account's price alerts: the list kept in the back office's
// account preference record, the trigger counters kept on this computer,
// and the check of every live quote against the open alerts. One instance
// per sign-in, held by the session's GlobalDataManager under
// "_PriceAlertDataManager".
//
// The list changes in memory only after the back office accepted the save
// that carries the change. One save is on its way at a time; changes asked
// for meanwhile go together in the next save, built from the list as it will
// stand once the earlier one is accepted.
class PriceAlertDataManager : public GlobalDataManagerItem, public PriceAlertSetupInterface
{
    Q_OBJECT
public:
    // The saves go through the settings the given manager holds; it
    // outlives this one.
    // `business` holds the trading-server client whose quote subscriptions
    // the alerts' symbols join (none: they join nothing); it outlives the manager,
    // as do the session's `quotes` the alerts are checked against and the
    // account's preferences (their stored alerts, lots or quantity), the
    // signed-in state (whose account the counters belong to) and the
    // preferences store the counters are kept in. A fired alert is told
    // through `presenter` (none: only logged).
    PriceAlertDataManager(GlobalDataManager &global, BusinessManager *business, QuoteHub &quotes,
                          const SettingsDataManager &accountSettings, const Session &session,
                          SpUtils &preferences, std::shared_ptr<PriceAlertPresenter> presenter = nullptr,
                          QObject *parent = nullptr);
    ~PriceAlertDataManager() override;

    // The manager the given one holds (made on first use), or nullptr.
    static std::shared_ptr<PriceAlertDataManager> of(GlobalDataManager &global);
    // The holder of the client the manager subscribes with, or nullptr.
    BusinessManager *business() const { return m_business; }

    const PriceAlertList &alerts() const { return m_alerts; }
    bool isLoaded() const { return m_loaded; }
    // A save is on its way to the back office.
    bool isSaving() const { return m_saving; }

    void create(const QString &symName, PriceAlertQuotes quotes, PriceAlertCompare compare, double price,
                std::function<void()> completion = {});
    void edit(const QString &id, const QString &symName, PriceAlertQuotes quotes, PriceAlertCompare compare,
              double price, std::function<void()> completion = {});
    void deleteByModel(const PriceAlertPtr &alert);
    // Switches the alert on or off.
    void updateByModel(const PriceAlertPtr &alert);
    // Reloads the list from the back office (loading overlay when asked).
    void requestData(bool isShowDialog = false);
    void setupPriceAlertFromData(const QString &encoded) override;

    // Alert id -> counter as stored; empty when absent or unreadable.
    QHash<QString, qint64> getCounterMap() const;
    // Writes the counters of the current list when they changed (at log-out, and
    // when the program leaves the foreground: the alerts' views hook that up).
    void saveCounter();

    // The symbol proposed for a new alert: "EUR/USD" when a market-watch tab
    // of `trades` other than the favourites holds it, else the first symbol
    // of the first such tab, else "".
    static QString defaultSymbol(const TradeManager &trades);
    // The search of the Price alerts page: the symbol name contains the text, case ignored.
    static bool searchResult(const PriceAlertModel &alert, const QString &search);

    // Compares one quote with the open alerts of its symbol (the quote hub
    // calls it; tests call it directly).
    void onQuote(const MarketData &quote);
    // Quotes whose symbol was looked up by name (once per symbol record
    // while the alerts' symbols stay the same).
    qint64 quoteNameLookups() const { return m_quoteNameLookups; }

    void clear() override;

Q_SIGNALS:
    // The list, an alert's open flag or the loaded flag changed.
    void changed();
    // An alert fired: its counter went up.
    void counterChanged(const QString &id, qint64 counter);

private:
    using Change = std::function<void(PriceAlertList &)>;
    struct Pending
    {
        Change change;
        std::function<void()> onSaved;
    };

    void submit(Change change, std::function<void()> onSaved);
    void sendNext();
    void onSaveAnswered(bool accepted, std::vector<Pending> batch);
    void checkPrice(const QString &symbol, std::optional<double> bid, std::optional<double> ask,
                    std::optional<double> previousBid, std::optional<double> previousAsk);
    void rebuildSymbolIndex();
    QString counterKey() const;
    // The creation millisecond, or the next number free in the list and
    // after every id handed out before: alerts made within one millisecond
    // (a batch) must not share an id, or deleting one deletes its twins.
    QString newAlertId();

    PriceAlertList m_alerts;
    // A symbol with alerts and the best prices of its latest quote, which
    // the next quote is compared with.
    struct AlertedSymbol
    {
        QString name;
        bool quoted = false;
        std::optional<double> bid;
        std::optional<double> ask;
    };
    std::vector<AlertedSymbol> m_alerted;
    // The place in m_alerted by symbol name, and by symbol record (-1: a
    // symbol without alerts), so a quote finds its entry without the name.
    QHash<QString, int> m_alertSymbols;
    SymbolRecordCache<int> m_alertedOfRecord;
    qint64 m_quoteNameLookups = 0;
    bool m_loaded = false;
    bool m_saving = false;
    bool m_cleared = false;
    std::vector<Pending> m_pending;
    GlobalDataManager &m_global;
    BusinessManager *m_business;
    QuoteHub &m_quotes;
    const SettingsDataManager &m_accountSettings;
    const Session &m_session;
    SpUtils &m_preferences;
    std::shared_ptr<PriceAlertPresenter> m_presenter;
    QString m_listenerKey;
    qint64 m_lastIssuedId = 0;
};
