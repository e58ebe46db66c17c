/*
 * Keeps the server's level-1 subscriptions in line with the symbol dictionary. Each change goes to
 * the dictionary first, and the names it answers with become requests in a queue that is sent one
 * at a time, each waiting for the previous answer. Names from failed subscriptions collect in a
 * pending list, which goes out again only when check is called. A generation number separates
 * answers from before a reconnect or clear from those that belong to the current queue.
 */
#include "zendra_mds/business/essential_symbol_subscribe.h"

#include "zendra_mds/business/korrin_client_api.h"

#include <QHash>

EssentialSymbolSubscribe::EssentialSymbolSubscribe(KorrinClientAPI *api, EssentialSymbolDict *dict,
                                                   QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_dict(dict)
{}

// The set mirrors the list to make the duplicate test quick; both must be changed together.
void EssentialSymbolSubscribe::addPending(const QStringList &names)
{
    for (const QString &name : names) {
        if (!m_pendingSet.contains(name)) {
            m_pendingSet.insert(name);
            m_pendingSymNames.append(name);
        }
    }
}

void EssentialSymbolSubscribe::clearPending()
{
    m_pendingSymNames.clear();
    m_pendingSet.clear();
}

void EssentialSymbolSubscribe::subscribe(const QStringList &names)
{
    enqueue({names, false, [this, names](bool success) {
                 // An empty list is never sent, so its refusal is no failure to retry.
                 if (!success && !names.isEmpty()) {
                     addPending(names);
                 }
             }});
}

void EssentialSymbolSubscribe::unsubscribe(const QStringList &names)
{
    // Failed unsubscriptions are not retried.
    enqueue({names, true, {}});
}

namespace {

// Takes each name found in both lists out of both (once per occurrence in
// `request`), keeping the order of what is left; a set, not a search per name.
void cancelCommonNames(QStringList &waiting, QStringList &request)
{
    // Counts rather than a plain set, so a name listed twice cancels only as often as the other
    // list has it. Waiting A, B against a request for B, C leaves A and C.
    QHash<QString, int> waitingCounts;
    waitingCounts.reserve(waiting.size());
    for (const QString &name : std::as_const(waiting)) {
        ++waitingCounts[name];
    }
    QHash<QString, int> cancelled;
    request.removeIf([&](const QString &name) {
        const auto it = waitingCounts.find(name);
        if (it == waitingCounts.end() || *it == 0) {
            return false;
        }
        --*it;
        ++cancelled[name];
        return true;
    });
    if (cancelled.isEmpty()) {
        return;
    }
    waiting.removeIf([&](const QString &name) {
        const auto it = cancelled.find(name);
        if (it == cancelled.end() || *it == 0) {
            return false;
        }
        --*it;
        return true;
    });
}

} // namespace

// Opposite changes cancel only while they wait in the queue. A request already in flight has left
// it, so its opposite is sent afterwards.
void EssentialSymbolSubscribe::enqueue(Request request)
{
    if (!m_api) {
        return;
    }
    // A name whose opposite change still waits to be sent: the two cancel.
    if (request.cancellable) {
        for (Request &waiting : m_queue) {
            if (!waiting.cancellable || waiting.unsubscribe == request.unsubscribe) {
                continue;
            }
            cancelCommonNames(waiting.names, request.names);
        }
        // A request emptied by cancelling is dropped without its answered callback being run.
        m_queue.removeIf([](const Request &waiting) { return waiting.names.isEmpty(); });
        if (request.names.isEmpty()) {
            return;
        }
    }
    m_queue.append(std::move(request));
    sendNext();
}

void EssentialSymbolSubscribe::sendNext()
{
    if (m_inFlight || m_queue.isEmpty() || !m_api) {
        return;
    }
    Request request = m_queue.takeFirst();
    // Set before the call so that no second request can start until the answer arrives; this keeps
    // subscribe and unsubscribe in the order they were queued.
    m_inFlight = true;
    const quint64 generation = m_generation;
    QCoro::connect(m_api->subscribeMarketDataBatchRequest(request.names, request.unsubscribe), this,
                   [this, generation, answered = std::move(request.answered)](const BizApiRet3 &result) {
                       // An answer from an older generation must not clear the flag, which by then
                       // may belong to a newer request.
                       if (generation == m_generation) {
                           m_inFlight = false;
                       }
                       if (answered) {
                           answered(result.success);
                       }
                       if (generation == m_generation) {
                           sendNext();
                       }
                   });
}

// Subscribes the union once all categories are loaded, so a name in several categories is asked
// for once.
void EssentialSymbolSubscribe::initSymNamesMap(
    const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory)
{
    m_dict->clear();
    for (const auto &entry : namesByCategory) {
        m_dict->initSymNames(entry.second, entry.first);
    }
    subscribe(m_dict->essentialSymList());
}

// The dictionary is updated at once, before the server has answered; a failed subscription does
// not undo it.
void EssentialSymbolSubscribe::setSymNames(const QStringList &names, EssentialSymbolType category)
{
    const auto [toSubscribe, toUnsubscribe] = m_dict->setSymNames(names, category);
    if (!toSubscribe.isEmpty()) {
        subscribe(toSubscribe);
    }
    if (!toUnsubscribe.isEmpty()) {
        unsubscribe(toUnsubscribe);
    }
}

void EssentialSymbolSubscribe::addSymName(const QString &name, EssentialSymbolType category)
{
    if (m_dict->addSymName(name, category)) {
        subscribe({name});
    }
}

void EssentialSymbolSubscribe::removeSymName(const QString &name, EssentialSymbolType category)
{
    if (m_dict->removeSymName(name, category)) {
        unsubscribe({name});
    }
}

void EssentialSymbolSubscribe::change(const QString &oldName, const QString &newName,
                                      EssentialSymbolType category)
{
    const auto [toSubscribe, toUnsubscribe] = m_dict->change(oldName, newName, category);
    if (toSubscribe) {
        subscribe({*toSubscribe});
    }
    if (toUnsubscribe) {
        unsubscribe({*toUnsubscribe});
    }
}

void EssentialSymbolSubscribe::subscribeL1WhileWSReconnect()
{
    // A new connection starts with no subscription: what waited is replaced
    // by the whole list.
    ++m_generation;
    m_queue.clear();
    // Reset by hand: the old answer now carries an outdated generation and will not do it.
    // m_requestIdle needs the same, as the callback of a dropped check request never runs.
    m_inFlight = false;
    m_requestIdle = true;
    clearPending();
    subscribe(m_dict->essentialSymList());
}

void EssentialSymbolSubscribe::check()
{
    // A copy, because more names may fail and join the pending list while this request is under
    // way; on success only the names sent here are removed.
    const QStringList names = m_pendingSymNames;
    subscribeL1Request(
        [this, names](bool success) {
            if (!success) {
                return;
            }
            const QSet<QString> done(names.begin(), names.end());
            m_pendingSymNames.removeIf([&done](const QString &name) { return done.contains(name); });
            for (const QString &name : names) {
                m_pendingSet.remove(name);
            }
        },
        names);
}

// Allows one retry request at a time. When it returns early the callback is not called, and
// m_requestIdle is left as it was.
void EssentialSymbolSubscribe::subscribeL1Request(std::function<void(bool)> callback,
                                                  const QStringList &names)
{
    if (names.isEmpty() || !m_requestIdle || !m_api) {
        return;
    }
    m_requestIdle = false;
    // The last false makes the request non-cancellable. If it could be cancelled away in the
    // queue, its callback would not run and m_requestIdle would stay false, blocking later checks.
    enqueue({names, false,
             [this, callback = std::move(callback)](bool success) {
                 m_requestIdle = true;
                 callback(success);
             },
             false});
}

// Forgets the wanted symbols as well as the queue, and sends no unsubscriptions.
void EssentialSymbolSubscribe::clear()
{
    m_dict->clear();
    clearPending();
    m_requestIdle = true;
    ++m_generation;
    m_queue.clear();
    m_inFlight = false;
}
