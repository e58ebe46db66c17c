#include "zendra_mds/business/essential_symbol_subscribe.h"

#include "zendra_mds/business/korrin_client_api.h"

EssentialSymbolSubscribe::EssentialSymbolSubscribe(KorrinClientAPI *api, EssentialSymbolDict *dict,
                                                   QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_dict(dict)
{}

void EssentialSymbolSubscribe::addPending(const QStringList &names)
{
    for (const QString &name : names) {
        if (!m_pendingSymNames.contains(name)) {
            m_pendingSymNames.append(name);
        }
    }
}

void EssentialSymbolSubscribe::subscribe(const QStringList &names)
{
    if (!m_api) {
        return;
    }
    QCoro::connect(m_api->subscribeMarketDataBatchRequest(names, false), this,
                   [this, names](const BizApiRet3 &result) {
                       // An empty list is never sent, so its refusal is no failure to retry.
                       if (!result.success && !names.isEmpty()) {
                           addPending(names);
                       }
                   });
}

void EssentialSymbolSubscribe::unsubscribe(const QStringList &names)
{
    if (m_api) {
        // Failed unsubscriptions are not retried.
        QCoro::connect(m_api->subscribeMarketDataBatchRequest(names, true), this, [](const BizApiRet3 &) {});
    }
}

void EssentialSymbolSubscribe::initSymNamesMap(
    const QList<std::pair<EssentialSymbolType, QStringList>> &namesByCategory)
{
    m_dict->clear();
    for (const auto &entry : namesByCategory) {
        m_dict->initSymNames(entry.second, entry.first);
    }
    subscribe(m_dict->essentialSymList());
}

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
    m_requestIdle = true;
    m_pendingSymNames.clear();
    subscribe(m_dict->essentialSymList());
}

void EssentialSymbolSubscribe::check()
{
    const QStringList names = m_pendingSymNames;
    subscribeL1Request(
        [this, names](bool success) {
            if (success) {
                for (const QString &name : names) {
                    m_pendingSymNames.removeOne(name);
                }
            }
        },
        names);
}

void EssentialSymbolSubscribe::subscribeL1Request(std::function<void(bool)> callback,
                                                  const QStringList &names)
{
    if (names.isEmpty() || !m_requestIdle || !m_api) {
        return;
    }
    m_requestIdle = false;
    QCoro::connect(m_api->subscribeMarketDataBatchRequest(names, false), this,
                   [this, callback = std::move(callback)](const BizApiRet3 &result) {
                       m_requestIdle = true;
                       callback(result.success);
                   });
}

void EssentialSymbolSubscribe::clear()
{
    m_dict->clear();
    m_pendingSymNames.clear();
    m_requestIdle = true;
}
