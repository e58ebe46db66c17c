/*
 * Turns connectivity reports into a connected or disconnected status and passes it to observers
 * held by key. A report that differs from the last one updates the stored status first, so an
 * observer that asks status() sees the new value.
 */
#include "ui_kit/helpers/net_work_utils.h"

#include <memory>

NetWorkUtils::NetWorkUtils(std::unique_ptr<ConnectivitySource> source)
{
    setSource(std::move(source));
}

NetWorkUtils::~NetWorkUtils() = default;

void NetWorkUtils::setSource(std::unique_ptr<ConnectivitySource> source)
{
    m_source = std::move(source);
    // Forgetting the last list lets the new source's first report through even when it equals the
    // old one.
    m_lastResults.reset();
    if (m_source) {
        connect(m_source.get(), &ConnectivitySource::connectivityChanged, this,
                &NetWorkUtils::onConnectivityChanged);
    }
}

void NetWorkUtils::addObserver(std::function<void(NetWorkStatus)> observer, const QString &key)
{
    m_observers.insert(key, std::move(observer));
}

void NetWorkUtils::removeObserver(const QString &key)
{
    m_observers.remove(key);
}

void NetWorkUtils::onConnectivityChanged(const QList<ConnectivityResult> &results)
{
    // The same list twice in a row is one state, not a change.
    if (m_lastResults == results) {
        return;
    }
    m_lastResults = results;
    // An empty list counts as connected; a single none entry is enough for disconnected.
    m_status =
        results.contains(ConnectivityResult::none) ? NetWorkStatus::disconnected : NetWorkStatus::connected;
    // The loop runs over a copy because an observer may add or remove observers. The lookup by key
    // skips one removed during the round.
    const auto observers = m_observers;
    for (auto it = observers.cbegin(); it != observers.cend(); ++it) {
        if (m_observers.contains(it.key()) && it.value()) {
            it.value()(m_status);
        }
    }
}
