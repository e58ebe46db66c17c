/*
 * Holds the lists behind the news and calendar tabs and refreshes them from the trading server.
 * onReady() starts a timeout and sends the first request; setLoaded() ends the waiting state and
 * signals a redraw. News items arrive over the event bus, apart from the subscription's answer,
 * while calendar events come inside the answer and are grouped by day. After clear() a manager is
 * finished: pushed items, running timers and late calendar answers no longer reach its list.
 */
#include "business/news/news_data_manager.h"

#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/biz_api_ret3.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace {

QDateTime now()
{
    return AppClock::current().currentDateTime();
}

} // namespace

// ---- shared ------------------------------------------------------------------------------

EconomicNewsBaseManager::EconomicNewsBaseManager(BusinessManager *business, QObject *parent)
    : QObject(parent)
    , m_business(business)
    , m_timeout(new AppTimer(this))
{
    m_timeout->setSingleShot(true);
    // If the list is still empty when the wait ends, the manager counts as loaded all the same, so
    // the page drops its loading indicator and shows an empty list. With rows already there the
    // timeout does nothing.
    connect(m_timeout, &AppTimer::timeout, this, [this] {
        if (isEmpty()) {
            setLoaded();
        }
    });
}

EconomicNewsBaseManager::~EconomicNewsBaseManager() = default;

KorrinClientAPI *EconomicNewsBaseManager::api() const
{
    return m_business ? m_business->api() : nullptr;
}

void EconomicNewsBaseManager::onReady()
{
    m_timeout->start(kTimeoutMs);
    request();
}

void EconomicNewsBaseManager::requestIfStale(int hours)
{
    if (!m_loaded) {
        return;
    }
    // The 64-bit product keeps large hour counts from overflowing an int. With hours = 1 the limit
    // is 3,600,000 ms, so a request 59 minutes old is left alone and one exactly 60 minutes old is
    // repeated. An empty list asks again whatever the age.
    if (isEmpty() || (m_requestTime && m_requestTime->msecsTo(now()) >= qint64(hours) * 3'600'000)) {
        request();
    }
}

void EconomicNewsBaseManager::clear()
{
    m_timeout->stop();
}

void EconomicNewsBaseManager::setLoaded()
{
    m_loaded = true;
    Q_EMIT changed();
}

void EconomicNewsBaseManager::stampRequest()
{
    m_requestTime = now();
}

// ---- news ----------------------------------------------------------------------------------

NewsDataManager::NewsDataManager(BusinessManager *business, EventBus &events, QObject *parent)
    : EconomicNewsBaseManager(business, parent)
    , m_events(events)
    , m_settle(new AppTimer(this))
    , m_busKey(QStringLiteral("NewsDataManager") + QString::number(quintptr(this), 16))
{
    m_settle->setSingleShot(true);
    connect(m_settle, &AppTimer::timeout, this, [this] {
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const NewsModelPtr &a, const NewsModelPtr &b) { return a->time > b->time; });
        setLoaded();
    });
    // The key carries this object's address, so off() with it in clear() or the destructor removes
    // this manager's handler and not that of another instance.
    m_events.on<NewsCallBack>(m_busKey, this, [this](const NewsCallBack &news) { onData(news); });
}

NewsDataManager::~NewsDataManager()
{
    m_events.off(m_busKey);
}

void NewsDataManager::request()
{
    // The page keeps the rows it shows until the next notification.
    m_items.clear();
    stampRequest();
    KorrinClientAPI *client = api();
    if (!client) {
        return;
    }
    // A success here brings no items; they reach onData() through the bus. A refusal is just
    // logged, and a first load then ends by the timeout.
    QCoro::connect(client->subscribeNews(), this, [](const BizApiRet3 &answer) {
        if (!answer.success) {
            Log::d(QStringLiteral("news subscription refused: ") + answer.message);
        }
    });
}

void NewsDataManager::onData(const NewsCallBack &news)
{
    auto item = std::make_shared<NewsModel>();
    item->id = news.id;
    item->headline = news.headline;
    const int zone = serverZone();
    if (const std::optional<QDateTime> time = NewsTime::parse(news.dateTime, zone)) {
        item->time = *time;
        std::tie(item->dateText, item->timeText) = NewsTime::texts(*time, zone, QStringLiteral("yyyy/MM/dd"));
    } else {
        item->time = now();
    }
    item->setContent(news.body);
    // The first copy of an id wins and later ones are dropped, but a repeat still restarts the
    // settle timer below.
    const bool known = std::any_of(m_items.cbegin(), m_items.cend(),
                                   [&item](const NewsModelPtr &each) { return each->id == item->id; });
    if (!known) {
        m_items.append(item);
    }
    // A burst shows once, 3 s after its last item.
    m_settle->start(kSettleMs);
}

void NewsDataManager::updateList(const NewsModelPtr &item)
{
    if (!item) {
        return;
    }
    for (const NewsModelPtr &each : std::as_const(m_items)) {
        each->isCollapsed = each->headline == item->headline ? !each->isCollapsed : true;
    }
    Q_EMIT changed();
}

void NewsDataManager::clear()
{
    EconomicNewsBaseManager::clear();
    // The handler goes before the settle timer stops, so no further push can start it again. It is
    // registered in the constructor alone, so a cleared manager gets no pushed items even if
    // request() is called.
    m_events.off(m_busKey);
    m_settle->stop();
    m_items.clear();
}

// ---- calendar ------------------------------------------------------------------------------

EconomicCalendarDataManager::EconomicCalendarDataManager(BusinessManager *business, QObject *parent)
    : EconomicNewsBaseManager(business, parent)
{}

QList<EconomicCalendarDataManager::Row> EconomicCalendarDataManager::models() const
{
    // The rows point into m_groups, so they hold only until the groups are next changed. Two days,
    // the first open with three children, give 1 + 3 + 1 = 5 rows.
    QList<Row> rows;
    for (int g = 0; g < m_groups.size(); ++g) {
        const EconomicHeaderModel &group = m_groups.at(g);
        rows.append({&group, g, true, group.isCollapsed});
        if (!group.isCollapsed) {
            for (const EconomicModel &child : group.children) {
                rows.append({&child, g, false, false});
            }
        }
    }
    return rows;
}

void EconomicCalendarDataManager::request()
{
    stampRequest();
    KorrinClientAPI *client = api();
    if (!client) {
        return;
    }
    const int attempt = ++m_attempt;
    QCoro::connect(client->subscribeEconomicCalendar(), this, [this, attempt](const BizApiRet3 &answer) {
        // Only the answer of the latest request counts.
        if (attempt == m_attempt) {
            onAnswer(answer);
        }
    });
}

void EconomicCalendarDataManager::onAnswer(const BizApiRet3 &answer)
{
    // A refusal keeps the groups from before, and setLoaded() at the end still runs, so the
    // loading state ends either way.
    if (answer.success) {
        m_groups.clear();
    } else {
        Log::d(QStringLiteral("economic calendar refused: ") + answer.message);
    }
    const auto text = [](const QVariantMap &event, const char *key, const QString &fallback) {
        const QVariant value = event.value(QLatin1String(key));
        // Members that are not texts (numbers, lists) are shown as absent.
        return value.typeId() == QMetaType::QString ? value.toString() : fallback;
    };
    // One instant serves for the whole answer; an event due exactly then already counts as past.
    const QDateTime current = now();
    const int zone = serverZone();
    QList<EconomicModel> events;
    for (const QVariant &element : answer.data.value(QStringLiteral("Calendar")).toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap map = element.toMap();
        const std::optional<QDateTime> date = NewsTime::parse(text(map, "date", QString()), zone);
        if (!date || *date <= current) {
            continue;
        }
        EconomicModel event;
        const QString dash = QStringLiteral("--");
        event.type = text(map, "type", dash);
        event.country = text(map, "country", dash);
        event.actual = text(map, "actual", dash);
        event.previous = text(map, "previous", dash);
        event.estimate = text(map, "estimate", dash);
        event.date = *date;
        std::tie(event.dateText, event.timeText) = NewsTime::texts(*date, zone, QStringLiteral("MM/dd/yyyy"));
        events.append(event);
    }
    // Ascending order matters: the first event met for a day becomes its header and the later ones
    // its children. Starting from no groups, events at 08:00 and 10:00 on one day and 09:00 on the
    // next give two groups, the first headed by 08:00 with 10:00 as its child.
    std::stable_sort(events.begin(), events.end(),
                     [](const EconomicModel &a, const EconomicModel &b) { return a.date < b.date; });
    for (const EconomicModel &event : std::as_const(events)) {
        auto group =
            std::find_if(m_groups.begin(), m_groups.end(), [&event](const EconomicHeaderModel &each) {
                return each.dateText == event.dateText;
            });
        if (group != m_groups.end()) {
            group->children.append(event);
        } else {
            EconomicHeaderModel header;
            static_cast<EconomicModel &>(header) = event;
            m_groups.append(header);
        }
    }
    std::stable_sort(
        m_groups.begin(), m_groups.end(),
        [](const EconomicHeaderModel &a, const EconomicHeaderModel &b) { return a.date < b.date; });
    setLoaded();
}

void EconomicCalendarDataManager::toggleGroup(int group)
{
    // The index comes from a row drawn earlier, so the groups may have changed since.
    if (group < 0 || group >= m_groups.size()) {
        return;
    }
    m_groups[group].isCollapsed = !m_groups[group].isCollapsed;
    Q_EMIT changed();
}

void EconomicCalendarDataManager::clear()
{
    EconomicNewsBaseManager::clear();
    // An answer still on its way now carries an old number and is ignored.
    ++m_attempt;
    m_groups.clear();
}
