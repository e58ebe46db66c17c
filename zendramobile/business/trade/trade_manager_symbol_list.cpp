// The account's symbol-list JSON: the held copy, the preference, the edits
// and the upload to the back office.
#include "business/trade/symbol_list_back_office.h"
#include "business/trade/trade_manager.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString kDefaultSymbolList = QStringLiteral("default_symbol_list");
const QString kFavSymbolList = QStringLiteral("fav_symbol_list");

// A value that is not a list, a missing key included, gives no names.
QStringList namesOf(const QVariant &value)
{
    QStringList names;
    for (const QVariant &name : value.toList()) {
        names.append(name.toString());
    }
    return names;
}

// Builds a QVariantList, not a QStringList, so that a list edited here has the same type as one
// parsed from JSON. replayHeldEdits compares whole maps, where the type counts too.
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

// The first occurrence stays: A, B, A becomes A, B. A name just put at the head therefore keeps
// that place over an older copy further down.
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

QString TradeManager::getKey() const
{
    const UserInfo &user = m_session.userInfo();
    return PreferenceKeys::tradeStorageJson(user.account, user.wlHost);
}

// Reads the preference once and then answers from the cache. The cache does not record which key
// it was read under, so resetData has to run when the account changes, or the earlier account's
// list is returned.
QVariantMap TradeManager::symbolJson()
{
    if (m_symbolJsonCache) {
        return *m_symbolJsonCache;
    }
    QString text = m_preferences.getString(getKey());
    if (text.isEmpty()) {
        // A list kept under the plain-login key is taken over: the next
        // change writes it under the key above.
        const UserInfo &user = m_session.userInfo();
        text = m_preferences.getString(PreferenceKeys::tradeStorageJsonPlain(user.account, user.wlHost));
    }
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
    m_symbolJsonCache = json;
    return json;
}

// Replaces cache and preference together, but neither marks the change for upload nor refreshes
// the favorites cache. An edit goes through setSymbolEditJson, a whole new list through resetJson.
void TradeManager::setSymbolJson(const QVariantMap &json)
{
    m_symbolJsonCache = json;
    m_preferences.setString(
        getKey(),
        QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(json)).toJson(QJsonDocument::Compact)));
}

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

QStringList &TradeManager::favoritesArr()
{
    if (!m_favoritesCache) {
        m_favoritesCache = favoriteNames(symbolJson());
    }
    return *m_favoritesCache;
}

// Toggles by name: if it is listed, only that name is taken out and items is not looked at;
// otherwise items go to the head.
void TradeManager::saveFavorites(const QStringList &items, const QString &name)
{
    QStringList &favorites = favoritesArr();
    if (!favorites.contains(name)) {
        // Walked backwards because each prepend lands in front of the one before: items A, B onto
        // C give A, B, C.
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

// The favorites and the tab edits meet here. While the back office's list is unknown, the
// difference is also held, so that it can be replayed onto that list when it replaces this one.
// Sending is left to the caller's uploadData.
void TradeManager::setSymbolEditJson(const QString &key, const QVariant &value)
{
    const QVariantMap before = symbolJson();
    QVariantMap copy = before;
    copy.insert(key, value);
    if (!remoteListKnown()) {
        holdEdits(editsBetween(before, copy));
    }
    setSymbolJson(copy);
    markChanged();
}

void TradeManager::markChanged()
{
    needUpload = true;
    ++m_jsonVersion;
}

// Toggles each item within the tab its key names: for "EUR/USD_FX" the name EUR/USD is taken out
// of list FX if it is there, else put at its head. A tab not yet stored is created by the insert.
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
    // The tabs are emptied, not dropped, so one without an item stays as an empty list: x in A and
    // y in B, updated with "z_A", gives z in A and nothing in B.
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

void TradeManager::deleteSymbolArr(const QStringList &items)
{
    QHash<QString, QStringList> lists = defaultLists(symbolJson());
    for (const QString &item : items) {
        const auto [name, key] = splitItem(item);
        // The test keeps operator[] from creating an empty tab for an unknown key.
        if (lists.contains(key)) {
            lists[key].removeOne(name);
        }
    }
    setSymbolEditJson(kDefaultSymbolList, mapOf(lists));
}

// Works out the JSON as it would be after the removal without making it: cache and preference stay
// as they are. The caller uploads the result and calls deleteSymbolArr once the back office has
// accepted it. markChanged is needed all the same, since startUpload sends nothing while
// needUpload is false.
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

std::pair<QString, QString> TradeManager::splitItem(const QString &item)
{
    // Split at the last underscore, so a name may contain one: "US_30_Index" gives US_30 and
    // Index. A tab key must therefore hold none. Without an underscore the whole text is the name
    // and the key is empty.
    const qsizetype last = item.lastIndexOf(QLatin1Char('_'));
    if (last < 0) {
        return {item, QString()};
    }
    return {item.left(last), item.mid(last + 1)};
}

// Yields no tabs when the value is missing or is a plain array; defaultNames is the reader that
// accepts an array as well.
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

// ---- edits before the back office's list is known ----------------------------------------

TradeManager::ListEdits TradeManager::editsBetween(const QVariantMap &before, const QVariantMap &after)
{
    // An edit is one name added to or removed from one list. A mere change of order gives none: A,
    // B turned into B, A has the same names.
    ListEdits edits;
    const auto compare = [&edits](const QStringList &old, const QStringList &now, bool favorite,
                                  const QString &tabKey) {
        const QSet<QString> oldNames(old.cbegin(), old.cend());
        const QSet<QString> nowNames(now.cbegin(), now.cend());
        QSet<QString> seen;
        for (const QString &name : old) {
            if (!nowNames.contains(name) && !seen.contains(name)) {
                seen.insert(name);
                edits.append({favorite, tabKey, name, false});
            }
        }
        // Additions are listed back to front because withEdits prepends them one by one. From B to
        // C, A, B the edits are A, then C, and replaying them on B gives C, A, B again.
        for (auto it = now.crbegin(); it != now.crend(); ++it) {
            if (!oldNames.contains(*it) && !seen.contains(*it)) {
                seen.insert(*it);
                edits.append({favorite, tabKey, *it, true});
            }
        }
    };
    const QHash<QString, QStringList> oldLists = defaultLists(before);
    const QHash<QString, QStringList> nowLists = defaultLists(after);
    QStringList keys = oldLists.keys();
    for (auto it = nowLists.cbegin(); it != nowLists.cend(); ++it) {
        if (!oldLists.contains(it.key())) {
            keys.append(it.key());
        }
    }
    keys.sort();
    for (const QString &key : std::as_const(keys)) {
        compare(oldLists.value(key), nowLists.value(key), false, key);
    }
    compare(favoriteNames(before), favoriteNames(after), true, QString());
    return edits;
}

// Makes the edits onto a list that may differ from the one they were taken from: a name already
// there is not added again, and one already gone is passed over.
QVariantMap TradeManager::withEdits(QVariantMap json, const ListEdits &edits)
{
    QHash<QString, QStringList> lists = defaultLists(json);
    QStringList favorites = favoriteNames(json);
    bool listsChanged = false;
    bool favoritesChanged = false;
    for (const ListEdit &edit : edits) {
        // A removal from an unknown tab has nothing to take out, and the operator[] below would
        // create that tab.
        if (!edit.favorite && !edit.added && !lists.contains(edit.tabKey)) {
            continue;
        }
        QStringList &list = edit.favorite ? favorites : lists[edit.tabKey];
        const qsizetype before = list.size();
        if (edit.added) {
            if (!list.contains(edit.name)) {
                list.prepend(edit.name);
            }
        } else {
            list.removeAll(edit.name);
        }
        (edit.favorite ? favoritesChanged : listsChanged) |= list.size() != before;
    }
    // Only the part that changed is written back, so edits without effect return an equal JSON.
    // replayHeldEdits relies on that to tell whether the back office needs the result.
    if (listsChanged) {
        json.insert(kDefaultSymbolList, mapOf(lists));
    }
    if (favoritesChanged) {
        json.insert(kFavSymbolList, listOf(favorites));
    }
    return json;
}

void TradeManager::holdEdits(const ListEdits &edits)
{
    const QString key = getKey();
    if (key != m_heldEditsKey) {
        // Edits held for another account are not this one's to replay.
        m_heldEdits.clear();
        m_heldEditsKey = key;
    }
    for (const ListEdit &edit : edits) {
        const auto same = std::find_if(m_heldEdits.begin(), m_heldEdits.end(), [&edit](const ListEdit &held) {
            return held.favorite == edit.favorite && held.tabKey == edit.tabKey && held.name == edit.name;
        });
        if (same == m_heldEdits.end()) {
            m_heldEdits.append(edit);
            continue;
        }
        // An edit and its opposite cancel out: adding X and then removing it leaves nothing held.
        // The same edit made again replaces the held one and moves to the end.
        const bool undone = same->added != edit.added;
        m_heldEdits.erase(same);
        if (!undone) {
            m_heldEdits.append(edit);
        }
    }
}

QVariantMap TradeManager::replayHeldEdits(const QVariantMap &json)
{
    // Taken out in either case, so that edits are replayed at most once and those held under
    // another key are dropped.
    const ListEdits edits = std::exchange(m_heldEdits, {});
    if (edits.isEmpty() || m_heldEditsKey != getKey()) {
        return json;
    }
    const QVariantMap replayed = withEdits(json, edits);
    m_replayChangedList = m_replayChangedList || replayed != json;
    return replayed;
}

void TradeManager::sendHeldEdits()
{
    const QString key = getKey();
    const bool replayed = std::exchange(m_replayChangedList, false);
    m_heldEdits.clear();
    // Moved out before the loop, since a callback run from it may ask for another upload.
    const QList<HeldUpload> held = std::exchange(m_heldUploads, {});
    if (replayed) {
        // The list as built already holds the edits; the back office gets it too.
        markChanged();
        uploadData();
    }
    for (const HeldUpload &upload : held) {
        if (upload.key != key) {
            if (upload.callBack) {
                upload.callBack(false);
            }
            continue;
        }
        // Marked for each one, as an upload before it may have cleared needUpload. Once one is
        // under way, uploadData puts the next into the queue.
        markChanged();
        uploadData(upload.edits ? std::optional<QVariantMap>(withEdits(symbolJson(), *upload.edits))
                                : std::nullopt,
                   upload.callBack);
    }
}

// ---- back office ---------------------------------------------------------------------

bool TradeManager::remoteListKnown() const
{
    // The key is compared as well, so a switch of account makes the list unknown again without a
    // call to setRemoteListKnown.
    return m_remoteListKnown && m_remoteListKey == getKey();
}

void TradeManager::setRemoteListKnown(bool known)
{
    if (!known) {
        m_remoteListKnown = false;
        // Nothing will send these now; their edits are not made.
        const QList<HeldUpload> held = std::exchange(m_heldUploads, {});
        for (const HeldUpload &upload : held) {
            if (upload.callBack) {
                upload.callBack(false);
            }
        }
        return;
    }
    // Set before sendHeldEdits, whose uploads pass through startUpload and would be held again
    // while the list counts as unknown.
    m_remoteListKnown = true;
    m_remoteListKey = getKey();
    sendHeldEdits();
}

QCoro::Task<std::pair<int, std::optional<QVariantMap>>> TradeManager::getData()
{
    const std::shared_ptr<SymbolListBackOffice> backOffice =
        m_backOffice ? m_backOffice : SymbolListBackOffice::http(m_http, m_session, m_network);
    co_return co_await backOffice->get();
}

void TradeManager::uploadData(std::optional<QVariantMap> aSymbolJson, std::function<void(bool)> callBack)
{
    if (m_uploadInFlight) {
        // One PUT at a time: this one goes after the answer, with the JSON of
        // that moment. A JSON of its own (a removal not yet made here) is kept
        // as its changes, made onto the list of that moment.
        m_uploadQueue.append(
            {aSymbolJson ? std::optional<ListEdits>(editsBetween(symbolJson(), *aSymbolJson)) : std::nullopt,
             std::move(callBack)});
        return;
    }
    startUpload(std::move(aSymbolJson), std::move(callBack));
}

void TradeManager::startQueuedUpload(QueuedUpload upload)
{
    if (!upload.edits) {
        startUpload(std::nullopt, std::move(upload.callBack));
        return;
    }
    // The uploads before it sent the list without its changes, and may have
    // cleared needUpload: it goes all the same.
    markChanged();
    startUpload(withEdits(symbolJson(), *upload.edits), std::move(upload.callBack));
}

void TradeManager::startUpload(std::optional<QVariantMap> json, std::function<void(bool)> callBack)
{
    if (!needUpload) {
        return;
    }
    if (!remoteListKnown()) {
        // Until the back office's own list has been read, its copy is not
        // replaced; the change stays here, marked for upload, and is replayed
        // onto that list when it arrives. An upload of its own JSON (a removal
        // that waits for the back office) waits with it.
        Log::d(QStringLiteral("symbol list kept locally until the back office's list has been read"));
        if (json || callBack) {
            m_heldUploads.append(
                {json ? std::optional<ListEdits>(editsBetween(symbolJson(), *json)) : std::nullopt,
                 std::move(callBack), getKey()});
        }
        return;
    }
    runUpload(json ? *json : symbolJson(), m_jsonVersion, std::move(callBack));
}

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// version is the value of m_jsonVersion at the moment json was taken.
QCoro::Task<> TradeManager::runUpload(QVariantMap json, quint64 version, std::function<void(bool)> callBack)
{
    m_uploadInFlight = true;
    const std::shared_ptr<SymbolListBackOffice> backOffice =
        m_backOffice ? m_backOffice : SymbolListBackOffice::http(m_http, m_session, m_network);
    // The manager may be destroyed during the PUT; nothing of it is touched then, and callBack is
    // not called.
    QPointer<TradeManager> self(this);
    const bool ok = co_await backOffice->put(std::move(json));
    if (!self) {
        co_return;
    }
    m_uploadInFlight = false;
    // Compared before callBack runs, so an edit the callback makes, such as deleteSymbolArr after
    // a removal, does not count as a change during the PUT. If version 7 was sent and the list is
    // now at 8, needUpload stays set, as it does when the PUT fails.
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
    // The queue goes on after a failed PUT too. With an empty queue, a list that failed to go out
    // waits for the next uploadData.
    if (!m_uploadQueue.isEmpty()) {
        startQueuedUpload(m_uploadQueue.takeFirst());
    } else if (ok && changedMeanwhile && needUpload) {
        // The list changed while this one was under way: send what it is now.
        startUpload(std::nullopt, nullptr);
    }
    // Queued uploads that found nothing to send let the rest of the queue go on.
    while (!m_uploadInFlight && !m_uploadQueue.isEmpty()) {
        startQueuedUpload(m_uploadQueue.takeFirst());
    }
}
