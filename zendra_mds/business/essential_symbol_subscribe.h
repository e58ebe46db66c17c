#pragma once

#include "zendra_mds/business/essential_symbol_dict.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class KorrinClientAPI;

// Keeps the level-1 quote subscription equal to the union of every need: a
// name is subscribed when its first need arises and unsubscribed when the last
// one goes. Failed subscriptions are retried on every heartbeat answer, one
// retry in flight at a time; after a WebSocket reconnect everything is
// subscribed again.
//
// The requests go out one at a time, in the order the needs changed: each is
// its own HTTP request, and two in flight together may reach the server in
// either order, so an unsubscription overtaking the subscription that
// followed it would leave a held position without quotes. A change that
// undoes one still waiting to be sent cancels it.
class EssentialSymbolSubscribe : public QObject
{
    Q_OBJECT
public:
    EssentialSymbolSubscribe(KorrinClientAPI *api, EssentialSymbolDict *dict, QObject *parent = nullptr);

    void initSymNamesMap(const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory);
    void setSymNames(const QStringList &names, EssentialSymbolType category);
    void addSymName(const QString &name, EssentialSymbolType category);
    void removeSymName(const QString &name, EssentialSymbolType category);
    void change(const QString &oldName, const QString &newName, EssentialSymbolType category);
    void subscribeL1WhileWSReconnect();
    // Retries the names whose subscription failed.
    void check();
    void subscribeL1Request(std::function<void(bool)> callback, const QStringList &names);
    void clear();

    EssentialSymbolDict &dict() { return *m_dict; }
    const QStringList &pendingSymNames() const { return m_pendingSymNames; }
    bool requestIdle() const { return m_requestIdle; }

    // Requests sent and not answered yet, and those waiting behind them.
    int unansweredRequests() const { return int(m_queue.size()) + (m_inFlight ? 1 : 0); }

private:
    struct Request
    {
        QStringList names;
        bool unsubscribe = false;
        // Told whether the server took it.
        std::function<void(bool)> answered;
        // A change of needs, which a later opposite change may cancel while
        // it waits (a retry of failed subscriptions is never cancelled).
        bool cancellable = true;
    };

    void subscribe(const QStringList &names);
    void unsubscribe(const QStringList &names);
    void enqueue(Request request);
    void sendNext();
    void addPending(const QStringList &names);
    void clearPending();

    KorrinClientAPI *m_api;
    EssentialSymbolDict *m_dict;
    // Names whose subscription failed, in the order they failed, and the same
    // as a set: a refused subscription of thousands of names is checked name
    // by name.
    QStringList m_pendingSymNames;
    QSet<QString> m_pendingSet;
    bool m_requestIdle = true;
    QList<Request> m_queue;
    bool m_inFlight = false;
    // Answers of requests sent before a clear or a reconnect are not waited for.
    quint64 m_generation = 0;
};
