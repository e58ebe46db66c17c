#pragma once

#include "business/trade/market_controller.h"
#include "business/trade/symbol_map.h"
#include "business/trade/trade_list_model.h"
#include "zendra_mds/business/market_data.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class HttpUtils;
class AppTimer;
class NetWorkUtils;
class Session;
class SpUtils;
class SymbolListBackOffice;
class TradeClientPort;

// The market watch's tabs and symbol lists. Start-up makes the one the
// terminal uses, alive for the whole run (its contents are cleared at
// sign-out), and hands it to the market watch's registration, the depth
// view, the order messages and the price alerts. It holds:
//
// - the symbol map (`symbols()`), which the trade lists fill and clear and
//   start-up hands, through the context, to the order surfaces, the books,
//   the alerts and the history;
// - the one depth subscription: at most one symbol's order book is
//   subscribed, in `marketController()`, which the depth view reads;
//       co_await trades.subscribeMarketDataForDesktop(name, viewStamp, false);
// - the account's symbol-list JSON {"default_symbol_list": {tab key: [names]},
//   "fav_symbol_list": [names]}: the in-memory copy, the local preference,
//   the edits of the market watch and the settings, and its upload to the
//   back office (one PUT in flight; nothing is uploaded before the back
//   office's own list of the account has been read; the edits made until
//   then are held and replayed onto that list when it arrives);
// - the tabs in use (`tradeLists`), favourites tab first;
// - the order-toast memory of the order result messages (one text with the
//   same extra values is shown once within 6 s).
//
// Symbol edit items are texts name + "_" + tab key ("EUR/USD_3FX"); the key
// is the text after the last "_" and the name everything before it, so names
// that contain "_" can be edited too.
class TradeManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kResubscribePauseMs = 200;
    static constexpr int kOrderToastWindowMs = 6000;
    static constexpr int kOrderToastMemory = 5;

    // `port` is the trading-server client the manager talks to (start-up's is
    // over the business manager's client). `network` is the HTTP layer's
    // toast switch, which the HTTP back office turns off while it stores the
    // list (none: left alone); it outlives the manager, as do `http`, the
    // client the HTTP back office goes through, `session`, the signed-in state
    // whose account and white label the list belongs to, and `preferences`,
    // the store the list is kept in.
    TradeManager(std::shared_ptr<TradeClientPort> port, HttpUtils &http, Session &session,
                 SpUtils &preferences, NetWorkUtils *network = nullptr);
    ~TradeManager() override;

    // Tests only: the client and the back office the manager talks to from
    // now on (a null back office restores the HTTP one).
    void setClientPort(std::shared_ptr<TradeClientPort> port);
    void setBackOffice(std::shared_ptr<SymbolListBackOffice> backOffice);
    TradeClientPort &port() const;

    // The names' symbol models of the listed dictionary.
    SymbolMap &symbols() { return m_symbols; }
    const SymbolMap &symbols() const { return m_symbols; }

    // ---- tabs and flags --------------------------------------------------------------
    QList<TradeListModelPtr> tradeLists;
    // Favourites changed since the tabs last showed them.
    bool isFavoritesChanged = false;
    // The symbol JSON has changes that the back office has not stored.
    bool needUpload = false;
    // Refresh of the symbol lists, set by the lists, called by the favourite toggle.
    std::function<void()> updateCallback;
    // The last back-office symbol-list answer had code 0.
    bool boSymbolListLoaded = false;

    // ---- symbol-list JSON -----------------------------------------------------------------
    // The preference key of the signed-in account: "tradeStorageJson" + the
    // login's MD5 + the white-label host + "v2.0".
    QString getKey() const;
    // The in-memory copy; when none, read from the preference, or where it
    // has nothing from the plain-login key "tradeStorageJson" + login + host
    // + "v2.0" (a text that is not a JSON object counts as none).
    QVariantMap symbolJson();
    // The in-memory copy only (absent before the first read or after resetData).
    const std::optional<QVariantMap> &symbolJsonCache() const { return m_symbolJsonCache; }
    // Holds the map and stores it in the preference.
    void setSymbolJson(const QVariantMap &json);
    void resetData();
    // A new list from the back office or the profile: forgets the copies, then
    // holds and stores it. Nothing is marked for upload.
    void resetJson(const QVariantMap &json);
    // The favourite names, shared: edits change the held list.
    QStringList &favoritesArr();
    // Toggles each name among the favourites (a new one goes in front),
    // uploads and refreshes the lists.
    void setFavoritesArr(const QStringList &names);
    void saveFavorites(const QStringList &items, const QString &name);
    // Puts one member into the symbol JSON, stores it and marks it for upload.
    void setSymbolEditJson(const QString &key, const QVariant &value);
    // Toggles each item's name in its tab's list (inserted in front, or removed).
    void setSymbolArr(const QStringList &items);
    // Replaces every tab's list by the items' names (tabs no item names stay empty).
    void updateSymbolArr(const QStringList &items);
    // Removes each item's name from its tab's list.
    void deleteSymbolArr(const QStringList &items);
    // The JSON as deleteSymbolArr would make it, without storing it; marks it for upload.
    QVariantMap symbolDictAfterDeleteSymbolArr(const QStringList &items);
    // Sends the JSON (`aSymbolJson`, else the held one) when it has changes.
    // `callBack` gets whether the back office stored it; it is not called
    // when there was nothing to send. One asked for while a PUT is under way
    // goes after its answer; one with its own JSON then goes as its changes
    // made onto the held JSON of that moment.
    void uploadData(std::optional<QVariantMap> aSymbolJson = std::nullopt,
                    std::function<void(bool)> callBack = nullptr);
    // GET of the account's list: (code, "data") with code -1 for an answer
    // that is not a JSON object or has no "code".
    QCoro::Task<std::pair<int, std::optional<QVariantMap>>> getData();
    // Whether the back office's own list of the signed-in account has been read
    // (a GET with code 0, or the list of the account's profile). Until then
    // nothing is uploaded, so a failed read never overwrites the stored list,
    // and another account's list never goes to this one after a switch.
    bool remoteListKnown() const;
    // True: the server's list has been built; it is uploaded when the held
    // edits replayed onto it changed it, then the held uploads go (each with
    // its callback). False: the held uploads' callbacks get false; the held
    // edits stay for a later read.
    void setRemoteListKnown(bool known);
    bool uploadInFlight() const { return m_uploadInFlight; }

    // ---- edits before the back office's list is known ---------------------------------
    // One name that went into or out of a tab's shown list or the favourites.
    struct ListEdit
    {
        bool favorite = false;
        QString tabKey; // empty for the favourites
        QString name;
        bool added = false;
        bool operator==(const ListEdit &) const = default;
    };
    using ListEdits = QList<ListEdit>;
    // What changed from `before` to `after`: the removed names, then the added
    // ones from the last to the first, so that putting each in front in turn
    // gives their order in `after`.
    static ListEdits editsBetween(const QVariantMap &before, const QVariantMap &after);
    // `json` (shown lists by tab key) with the edits made in order: an added
    // name goes in front unless it is there, a removed one goes wherever it
    // is; other members stay.
    static QVariantMap withEdits(QVariantMap json, const ListEdits &edits);
    // The edits the trader made to this account's list before it was known;
    // an edit and its undoing cancel out.
    const ListEdits &heldEdits() const { return m_heldEdits; }
    // `json` (the server's list as it is built) with the held edits of this
    // account, which are then no longer held; setRemoteListKnown(true) uploads
    // the result when the edits changed it.
    QVariantMap replayHeldEdits(const QVariantMap &json);

    // Name and key of an edit item; the key is the text after the last "_".
    static std::pair<QString, QString> splitItem(const QString &item);
    // "default_symbol_list" as tab key -> names (empty when missing or not an object).
    static QHash<QString, QStringList> defaultLists(const QVariantMap &json);
    static QStringList favoriteNames(const QVariantMap &json);
    // The names of "default_symbol_list" in member order.
    static QStringList defaultNames(const QVariantMap &json);

    // ---- depth subscription -------------------------------------------------------------
    MarketController *marketController() const { return m_marketController; }
    bool l2SubscribeFailed() const { return m_l2SubscribeFailed; }
    // Makes the named symbol the one depth subscription. The same stamp again
    // sends nothing; a new stamp or `force` for the same symbol unsubscribes,
    // waits 200 ms and subscribes again; another symbol empties the book at
    // once and subscribes without waiting for the old unsubscribe.
    QCoro::Task<> subscribeMarketDataForDesktop(QString name, qint64 timeStamp, bool force);
    // Re-subscribes once after a failed subscribe, while connected (every quote).
    void monitoringL2MarketData();
    // Re-subscribes the held symbol after a login.
    void resubscribeAfterLogin();
    // A depth update of the subscribed symbol becomes the book.
    void updateSubscribe(const MarketData &data);

    // ---- order-toast memory ---------------------------------------------------------------
    void orderLatestMessageAdd(const QString &message, const std::optional<QVariantMap> &extra);
    bool orderLatestMessageContain(const QString &message, const std::optional<QVariantMap> &extra) const;
    static bool areMapsEqual(const std::optional<QVariantMap> &a, const std::optional<QVariantMap> &b);
    qsizetype orderLatestMessageCount() const { return m_orderLatestMessages.size(); }

    // Sign-out: empties the tabs, the symbol JSON copies, the held edits and
    // uploads and the depth subscription (nothing is sent).
    void clear();

Q_SIGNALS:
    // A new depth controller was made (the depth view takes it).
    void marketControllerChanged();

private:
    QCoro::Task<> unSubscribeMarketDataForDesktop();
    QCoro::Task<> addMarketController(QString name, QString stamp, SymbolPtr symbol);
    void markChanged();
    void holdEdits(const ListEdits &edits);
    void sendHeldEdits();
    void startUpload(std::optional<QVariantMap> json, std::function<void(bool)> callBack);
    struct QueuedUpload
    {
        // The changes of an upload that carries its own JSON; none: the held JSON.
        std::optional<ListEdits> edits;
        std::function<void(bool)> callBack;
    };
    void startQueuedUpload(QueuedUpload upload);
    QCoro::Task<> runUpload(QVariantMap json, quint64 version, std::function<void(bool)> callBack);

    SymbolMap m_symbols;
    std::shared_ptr<TradeClientPort> m_port;
    std::shared_ptr<SymbolListBackOffice> m_backOffice;
    NetWorkUtils *m_network = nullptr;
    HttpUtils &m_http;
    Session &m_session;
    SpUtils &m_preferences;

    std::optional<QVariantMap> m_symbolJsonCache;
    std::optional<QStringList> m_favoritesCache;
    bool m_remoteListKnown = false;
    // The preference key (account and host) of the list read.
    QString m_remoteListKey;
    ListEdits m_heldEdits;
    QString m_heldEditsKey;
    bool m_replayChangedList = false;
    // Uploads asked for before the list was known that carry their own JSON
    // or wait for an answer, kept as the edits they make.
    struct HeldUpload
    {
        std::optional<ListEdits> edits;
        std::function<void(bool)> callBack;
        QString key;
    };
    QList<HeldUpload> m_heldUploads;
    // Counts the changes of the symbol JSON; an upload clears needUpload only
    // when nothing changed while it was under way.
    quint64 m_jsonVersion = 0;
    bool m_uploadInFlight = false;
    QList<QueuedUpload> m_uploadQueue;

    QPointer<MarketController> m_marketController;
    bool m_l2SubscribeFailed = false;
    // Counts the depth requests, so a late answer can tell it is stale.
    quint64 m_subscribeSerial = 0;
    // Counts the sign-outs, so a depth sequence under way stops at one.
    quint64 m_clears = 0;

    QList<std::pair<QString, std::optional<QVariantMap>>> m_orderLatestMessages;
    AppTimer *m_orderLatestMessageTimer = nullptr;
};
