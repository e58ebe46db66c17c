#pragma once

#include "business/news/news_model.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppTimer;
class BusinessManager;
class EventBus;
class KorrinClientAPI;
struct BizApiRet3;
struct NewsCallBack;

// What the news and the calendar managers share: the loaded flag, the 20 s
// wait for a first answer, the time of the last request, and when to ask
// again as the tab is shown.
class EconomicNewsBaseManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20'000;

    // `business` holds the trading-server client the requests go to (none:
    // nothing is asked); it outlives the manager.
    explicit EconomicNewsBaseManager(BusinessManager *business, QObject *parent = nullptr);
    ~EconomicNewsBaseManager() override;

    bool isLoaded() const { return m_loaded; }
    const std::optional<QDateTime> &requestTime() const { return m_requestTime; }
    // Where the server's zone is read (minutes east of UTC) when a time is
    // shown: the zone the program shows every server time in. None: UTC.
    void setServerZone(std::function<int()> zoneMinutes) { m_serverZone = std::move(zoneMinutes); }
    int serverZone() const { return m_serverZone ? m_serverZone() : 0; }
    virtual bool isEmpty() const = 0;
    // Starts the 20 s wait, then sends the first request.
    void onReady();
    virtual void request() = 0;
    // The tab was shown: asks again when loaded and the list is empty, or
    // when at least `hours` whole hours passed since the last request.
    void requestIfStale(int hours);
    virtual void clear();

Q_SIGNALS:
    // The page redraws from the manager.
    void changed();

protected:
    void setLoaded();
    void stampRequest();
    // The held client's request side, or nullptr.
    KorrinClientAPI *api() const;

private:
    BusinessManager *m_business;
    std::function<int()> m_serverZone;
    AppTimer *m_timeout;
    bool m_loaded = false;
    std::optional<QDateTime> m_requestTime;
};

// The pushed news: subscribes, gathers a burst of items and shows them
// together 3 s after the last one, newest first, each id once. The items come
// on `events`, the session's trading-server events, which outlive the manager.
class NewsDataManager : public EconomicNewsBaseManager
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 3'000;
    static inline const QString tag = QStringLiteral("_NewsDataManager");

    NewsDataManager(BusinessManager *business, EventBus &events, QObject *parent = nullptr);
    ~NewsDataManager() override;

    const QList<NewsModelPtr> &items() const { return m_items; }
    bool isEmpty() const override { return m_items.isEmpty(); }
    // Empties the list and subscribes again (the news come as pushed messages).
    void request() override;
    void onData(const NewsCallBack &news);
    // Opens the item with this headline (or closes it when open); every other closes.
    void updateList(const NewsModelPtr &item);
    void clear() override;

private:
    EventBus &m_events;
    QList<NewsModelPtr> m_items;
    AppTimer *m_settle;
    QString m_busKey;
};

// One calendar event.
struct EconomicModel
{
    QString dateText; // "MM/dd/yyyy"
    QString timeText; // "HH:mm", 24-hour
    QString country;
    QString type;
    QString actual;
    QString estimate;
    QString previous;
    QDateTime date;
};

// One day: its earliest event and the day's other events.
struct EconomicHeaderModel : EconomicModel
{
    bool isCollapsed = true;
    QList<EconomicModel> children;
};

// The coming economic events, asked of the trading server and grouped by day.
class EconomicCalendarDataManager : public EconomicNewsBaseManager
{
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("_EconomicCalendarDataManager");

    explicit EconomicCalendarDataManager(BusinessManager *business, QObject *parent = nullptr);

    const QList<EconomicHeaderModel> &groups() const { return m_groups; }
    // Each group, then its events while it is open.
    struct Row
    {
        const EconomicModel *event;
        int group;     // index of the group
        bool isHeader; // the group's own row
        bool isCollapsed;
    };
    QList<Row> models() const;
    bool isEmpty() const override { return m_groups.isEmpty(); }
    void request() override;
    // Merges a calendar answer (groups emptied first when it succeeded).
    void onAnswer(const BizApiRet3 &answer);
    void toggleGroup(int group);
    void clear() override;

private:
    QList<EconomicHeaderModel> m_groups;
    int m_attempt = 0;
};
