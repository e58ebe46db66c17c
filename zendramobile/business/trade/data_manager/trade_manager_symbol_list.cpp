// The account's symbol-list JSON: the held copy, the preference, the edits
// and the upload to the back office.
#include "business/trade/data_manager/symbol_list_back_office.h"
#include "business/trade/data_manager/trade_manager.h"
#include "common/storage/preference_keys.h"
#include "common/storage/session.h"
#include "common/storage/sp_utils.h"
#include "common/utils/log_utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {

// The value under this key is normally a map from a tab key to its names; defaultNames() also
// accepts a flat list.
const QString kDefaultSymbolList = QStringLiteral("default_symbol_list");
const QString kFavSymbolList = QStringLiteral("fav_symbol_list");

// A missing value converts to an empty list, so callers can pass the result of a failed lookup.
QStringList namesOf(const QVariant &value)
{
    QStringList names;
    for (const QVariant &name : value.toList()) {
        names.append(name.toString());
    }
    return names;
}

QVariantList listOf(const QStringList &names)
{
    QVariantList list;
    list.reserve(names.size());
    for (const QString &name : names) {
        list.append(name);
    }
    return list;
}

QVariantMap mapOf(const QHash<QString, QStringList> &lists)
{
    QVariantMap map;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        map.insert(it.key(), listOf(it.value()));
    }
    return map;
}

// The first occurrence wins: B, A, B becomes B, A. A name just put in front therefore displaces
// its older place further down.
QStringList withoutRepeats(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names) {
        if (!result.contains(name)) {
            result.append(name);
        }
    }
    return result;
}

} // namespace

// Built from the session's user on each call, so after an account change it names another entry,
// while the caches keep the former account's data until resetData().
QString TradeManager::getKey()
{
    const UserInfo &user = Session::instance().userInfo();
    return PreferenceKeys::tradeStorageJson(user.account, user.wlHost);
}

// Parses the preference on the first call only; later calls return the held copy.
QVariantMap TradeManager::symbolJson()
{
    if (m_symbolJsonCache) {
        return *m_symbolJsonCache;
    }
    const QString text = SpUtils::instance().getString(getKey());
    QVariantMap json;
    if (!text.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (document.isObject()) {
            json = document.object().toVariantMap();
        } else {
            Log::e(QStringLiteral("stored symbol list is not a JSON object; ignored"), error.errorString());
        }
    }
    // Held even when the text was empty or unreadable, so bad text is parsed and logged once. The
    // preference itself stays as it was until the next setSymbolJson().
    m_symbolJsonCache = json;
    return json;
}

// Replaces the held copy and the preference together, but neither marks an upload nor touches the
// favourites cache. A caller bringing in other favourites must drop that cache too, as resetJson()
// does.
void TradeManager::setSymbolJson(const QVariantMap &json)
{
    m_symbolJsonCache = json;
    SpUtils::instance().setString(
        getKey(),
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact)));
}

// Both go together because the favourites are derived from the JSON; one left behind would
// contradict the other.
void TradeManager::resetData()
{
    m_symbolJsonCache.reset();
    m_favoritesCache.reset();
}

void TradeManager::resetJson(const QVariantMap &json)
{
    resetData();
    setSymbolJson(json);
}

// Hands out the cache itself, filled from the JSON on first use. A change made through the
// reference reaches the JSON only when it is written back, as saveFavorites() does.
QStringList &TradeManager::favoritesArr()
{
    if (!m_favoritesCache) {
        m_favoritesCache = favoriteNames(symbolJson());
    }
    return *m_favoritesCache;
}

// Toggles by `name` alone: when it is absent all of `items` go in front, when it is present only
// `name` is removed.
void TradeManager::saveFavorites(const QStringList &items, const QString &name)
{
    QStringList &favorites = favoritesArr();
    if (!favorites.contains(name)) {
        // Walking backwards keeps the order of `items`: A, B put before C gives A, B, C.
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            favorites.prepend(*it);
        }
    } else {
        favorites.removeOne(name);
    }
    m_favoritesCache = withoutRepeats(favorites);
    isFavoritesChanged = true;
    setSymbolEditJson(kFavSymbolList, listOf(*m_favoritesCache));
}

// Toggles the names one after another, so new ones end up reversed: A, B on an empty list gives B,
// A. The upload is requested once, after the last toggle.
void TradeManager::setFavoritesArr(const QStringList &names)
{
    // Plain names, never split at "_": a name that holds one toggles as it stands.
    for (const QString &name : names) {
        saveFavorites({name}, name);
    }
    uploadData();
    if (updateCallback) {
        updateCallback();
    }
}

// Works on a copy of the whole JSON, so the entries under other keys survive the edit.
void TradeManager::setSymbolEditJson(const QString &key, const QVariant &value)
{
    QVariantMap copy = symbolJson();
    copy.insert(key, value);
    setSymbolJson(copy);
    markChanged();
}

// The version lets runUpload() notice an edit made while its request was under way, which the flag
// alone could not show.
void TradeManager::markChanged()
{
    needUpload = true;
    ++m_jsonVersion;
}

// Toggles each item in the list its suffix names: "X_T" removes X from list T if it is there, else
// puts it in front. An unknown key starts a new list.
void TradeManager::setSymbolArr(const QStringList &items)
{
    QHash<QString, QStringList> lists = defaultLists(symbolJson());
    for (const QString &item : items) {
        const auto [name, key] = splitItem(item);
        QStringList list = lists.value(key);
        if (!list.contains(name)) {
            list.prepend(name);
        } else {
            list.removeOne(name);
        }
        lists.insert(key, withoutRepeats(list));
    }
    setSymbolEditJson(kDefaultSymbolList, mapOf(lists));
}

void TradeManager::updateSymbolArr(const QStringList &items)
{
    QHash<QString, QStringList> lists = defaultLists(symbolJson());
    // The keys stay with empty lists, so a tab that gets no item is stored as empty instead of
    // vanishing.
    for (QStringList &list : lists) {
        list.clear();
    }
    for (const QString &item : items) {
        const auto [name, key] = splitItem(item);
        QStringList &list = lists[key];
        if (!list.contains(name)) {
            list.append(name);
        }
    }
    setSymbolEditJson(kDefaultSymbolList, mapOf(lists));
}

// Only removes: an absent name changes nothing, and an unknown key is skipped so that no empty
// list is created for it.
void TradeManager::deleteSymbolArr(const QStringList &items)
{
    QHash<QString, QStringList> lists = defaultLists(symbolJson());
    for (const QString &item : items) {
        const auto [name, key] = splitItem(item);
        if (lists.contains(key)) {
            lists[key].removeOne(name);
        }
    }
    setSymbolEditJson(kDefaultSymbolList, mapOf(lists));
}

// Returns the JSON as it would be after the removal, while the held copy and the preference keep
// the names. The change is still marked, because startUpload() sends nothing without that mark.
QVariantMap TradeManager::symbolDictAfterDeleteSymbolArr(const QStringList &items)
{
    QVariantMap json = symbolJson();
    QHash<QString, QStringList> lists = defaultLists(json);
    for (const QString &item : items) {
        const auto [name, key] = splitItem(item);
        if (lists.contains(key)) {
            lists[key].removeOne(name);
        }
    }
    json.insert(kDefaultSymbolList, mapOf(lists));
    markChanged();
    return json;
}

// Splits at the last underscore, so the name may hold some itself: "A_B_T" gives "A_B" and "T".
// Without an underscore the whole item is the name and the key is empty.
std::pair<QString, QString> TradeManager::splitItem(const QString &item)
{
    const qsizetype last = item.lastIndexOf(QLatin1Char('_'));
    if (last < 0) {
        return {item, QString()};
    }
    return {item.left(last), item.mid(last + 1)};
}

// Reads only the map form; a flat list or a missing entry gives no lists, and an edit then starts
// from nothing.
QHash<QString, QStringList> TradeManager::defaultLists(const QVariantMap &json)
{
    QHash<QString, QStringList> lists;
    const QVariant value = json.value(kDefaultSymbolList);
    if (value.typeId() != QMetaType::QVariantMap) {
        return lists;
    }
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        lists.insert(it.key(), namesOf(it.value()));
    }
    return lists;
}

QStringList TradeManager::favoriteNames(const QVariantMap &json)
{
    return namesOf(json.value(kFavSymbolList));
}

// Joins the lists in the map's sorted key order, not in tab order, and keeps a name that stands in
// two lists twice.
QStringList TradeManager::defaultNames(const QVariantMap &json)
{
    QStringList names;
    const QVariant value = json.value(kDefaultSymbolList);
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            names.append(namesOf(it.value()));
        }
    } else if (value.typeId() == QMetaType::QVariantList) {
        names = namesOf(value);
    }
    return names;
}

// ---- back office ---------------------------------------------------------------------

void TradeManager::setRemoteListKnown(bool known)
{
    m_remoteListKnown = known;
}

QCoro::Task<std::pair<int, std::optional<QVariantMap>>> TradeManager::getData()
{
    // The local pointer keeps the back office alive until the answer has come, even if
    // m_backOffice is replaced meanwhile.
    const std::shared_ptr<SymbolListBackOffice> backOffice =
        m_backOffice ? m_backOffice : SymbolListBackOffice::http();
    co_return co_await backOffice->get();
}

void TradeManager::uploadData(std::optional<QVariantMap> aSymbolJson, std::function<void(bool)> callBack)
{
    if (m_uploadInFlight) {
        // One PUT at a time: this one goes after the answer, with the JSON of that moment.
        m_uploadQueue.append({std::move(aSymbolJson), std::move(callBack)});
        return;
    }
    startUpload(std::move(aSymbolJson), std::move(callBack));
}

void TradeManager::startUpload(std::optional<QVariantMap> json, std::function<void(bool)> callBack)
{
    if (!needUpload) {
        return;
    }
    if (!m_remoteListKnown) {
        // Until the back office's own list has been read, its copy is not
        // replaced; the change stays here, marked for upload.
        Log::d(QStringLiteral("symbol list kept locally until the back office's list has been read"));
        if (callBack) {
            callBack(false);
        }
        return;
    }
    // JSON and version are read together, just before sending. A queued upload without its own
    // JSON thus sends the list as it is now.
    runUpload(json ? *json : symbolJson(), m_jsonVersion, std::move(callBack));
}

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> TradeManager::runUpload(QVariantMap json, quint64 version, std::function<void(bool)> callBack)
{
    // Set before the first suspension, so an uploadData() call made while waiting joins the queue.
    m_uploadInFlight = true;
    const std::shared_ptr<SymbolListBackOffice> backOffice =
        m_backOffice ? m_backOffice : SymbolListBackOffice::http();
    // The manager may be destroyed during the wait; no member is touched afterwards until this has
    // been checked.
    QPointer<TradeManager> self(this);
    const bool ok = co_await backOffice->put(std::move(json));
    if (!self) {
        co_return;
    }
    m_uploadInFlight = false;
    // Sent at version 4 and edited to 5 meanwhile, the answer confirms only 4, so needUpload stays
    // set. A failed upload leaves it set as well.
    const bool changedMeanwhile = version != m_jsonVersion;
    if (ok && !changedMeanwhile) {
        needUpload = false;
    }
    if (callBack) {
        callBack(ok);
    }
    if (m_uploadInFlight) {
        // The callback started the next upload itself.
        co_return;
    }
    // The queue moves on after a failure too, whereas the resend below needs a success, so a
    // failing back office is not asked over and over.
    if (!m_uploadQueue.isEmpty()) {
        QueuedUpload next = m_uploadQueue.takeFirst();
        startUpload(std::move(next.json), std::move(next.callBack));
    } else if (ok && changedMeanwhile && needUpload) {
        // The list changed while this one was under way: send what it is now.
        startUpload(std::nullopt, nullptr);
    }
    // Queued uploads that found nothing to send let the rest of the queue go on.
    while (!m_uploadInFlight && !m_uploadQueue.isEmpty()) {
        QueuedUpload next = m_uploadQueue.takeFirst();
        startUpload(std::move(next.json), std::move(next.callBack));
    }
}
