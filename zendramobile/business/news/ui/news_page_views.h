#pragma once

#include "business/news/news_data_manager.h"

#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <memory>

class AppConfigs;
class BookPanelViewModel;
class BusinessManager;
class EventBus;
class GlobalDataManager;
class LoadingIndicator;
class QLabel;
class QScrollArea;
class QScrollBar;
class QVBoxLayout;

// The rich text of an open news item: Qt's own rich-text engine, which runs
// no script. It loads no resource at all (no local file, no picture of the
// text), and a link opens only an http or https address in the browser.
class NewsTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NewsTextBrowser(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    QSize sizeHint() const override;
    // Every resource the text asked for (tests).
    int resourceRequests() const { return m_requests; }

private:
    int m_requests = 0;
};

// One news item: the headline line with its date and time, and while open
// the picture and the text under it.
class NewsItemWidget : public QWidget
{
    Q_OBJECT
public:
    // The picture's placeholder is the edition's logo of `configs`.
    NewsItemWidget(NewsModelPtr item, std::shared_ptr<NewsDataManager> manager, const AppConfigs &configs,
                   QWidget *parent = nullptr);

    const NewsModelPtr &item() const { return m_item; }
    QWidget *headlineLine() const { return m_line; }
    NewsTextBrowser *text() const { return m_text; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NewsModelPtr m_item;
    std::weak_ptr<NewsDataManager> m_manager;
    QWidget *m_line = nullptr;
    NewsTextBrowser *m_text = nullptr;
};

// The News tab: the headlines, newest first; asks again when its tab is
// chosen an hour after the last request (told by the book panel's view model).
// Narrower than its columns and some room for the headline, it scrolls
// sideways; the book panel of a 1280 x 800 window shows it whole.
class NewsPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 560;

    // The session's manager says whether the page's manager outlives it; a
    // manager made for the page asks the client `business` holds and hears
    // the pushed items on the session's trading-server events `events`, which
    // outlive it. The items' pictures stand on the edition's logo of
    // `configs`, which outlives the page. A manager made for the page shows
    // the times in the zone `serverZone` answers (minutes east of UTC; the
    // zone of every server time the program shows), UTC without one.
    NewsPageView(GlobalDataManager &global, BusinessManager *business, EventBus &events,
                 const AppConfigs &configs, QWidget *parent = nullptr, BookPanelViewModel *panel = nullptr,
                 std::function<int()> serverZone = {});
    ~NewsPageView() override;

    const std::shared_ptr<NewsDataManager> &manager() const { return m_manager; }
    QList<NewsItemWidget *> rows() const;
    bool showsLoading() const;

private:
    void rebuild();
    void retranslate();
    void applyTheme();

    GlobalDataManager &m_global;
    const AppConfigs &m_configs;
    std::shared_ptr<NewsDataManager> m_manager;
    QLabel *m_title = nullptr;
    QLabel *m_dateTitle = nullptr;
    QLabel *m_timeTitle = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    LoadingIndicator *m_loading = nullptr;
};

// The Economic calendar tab: the coming events, one row per day that opens
// to the day's other events; asks again when its tab is chosen 12 hours after
// the last request. Narrower than its fixed columns and some room for the
// event, it scrolls sideways; the book panel of a 1280 x 800 window shows it whole.
class EconomicCalendarPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 860;

    // The times show in the zone `serverZone` answers, as on the News tab.
    EconomicCalendarPageView(GlobalDataManager &global, BusinessManager *business, QWidget *parent = nullptr,
                             BookPanelViewModel *panel = nullptr, std::function<int()> serverZone = {});
    ~EconomicCalendarPageView() override;

    const std::shared_ptr<EconomicCalendarDataManager> &manager() const { return m_manager; }
    // The rows shown: group rows and event rows, top to bottom.
    QList<QWidget *> rows() const;
    bool showsLoading() const;
    QScrollArea *sideways() const { return m_sideways; }
    // The table's own sideways bar, shown while the tab is narrower than the table.
    QScrollBar *scrollBar() const { return m_scrollBar; }

private:
    void rebuild();
    void retranslate();
    void applyTheme();
    void linkScrollBar();

    GlobalDataManager &m_global;
    std::shared_ptr<EconomicCalendarDataManager> m_manager;
    QScrollArea *m_sideways = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    // Each side ignores the move it makes the other side do.
    bool m_barMovesTable = false;
    bool m_tableMovesBar = false;
    QList<QLabel *> m_titles;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    LoadingIndicator *m_loading = nullptr;
};
