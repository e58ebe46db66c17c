#pragma once

#include "business/chart/bar.h"
#include "business/chart/chart_command.h"
#include "business/chart/chart_config.h"
#include "business/chart/chart_detector.h"
#include "business/place_orders/chart_panel_books.h"
#include "business/shell/data/chart_data_model_api.h"
#include "business/wrapper/wrapper_controller.h"
#include "zendra_mds/business/chart_data.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AppConfigs;
class AppTimer;
class AppUtils;
class BusinessManager;
class EventBus;
class Throttle;
class JsonObject;
class JsonValue;
class SettingsDataManager;
class SpUtils;
class Session;

// What a chart needs of other parts of the program: the charts' registration
// hands them to each chart model its session's maker makes; an empty member
// is skipped. Any chart tells the main window's chart model (when one is
// registered) that the page stopped loading and whether the page's own menu
// is closed (the buy and sell buttons show on the chart only then).
struct ChartLinks
{
    std::function<void(bool loading)> changeChartLoadingStates;
    std::function<void(bool show)> showBuySellButtonsByPage;
    // Where the page keeps the trader's chart layouts (the back office's address).
    std::function<QString()> chartStorageUrl;
    // Whether a page message comes from the page the local chart web server
    // serves; without it every message is refused.
    std::function<bool(const QUrl &origin)> isPageOrigin;
    // The bus the page's line actions (drag, cancel, close) go out on to the
    // orders and tickets books, the session's (SessionContext::chartPanelLines);
    // without it they are read and dropped, as when no book listens.
    EventBus *lineActions = nullptr;
    // The trading server's bus, the session's (SessionContext::serverEvents),
    // where a page that removed its chart asks its view to rebuild it
    // (rebuildChart); without it nobody is asked and the page stays removed
    // until the view rebuilds it for another reason.
    EventBus *serverEvents = nullptr;
};

// The program's side of one chart page. It asks the trading server for the
// bar history of the chart's symbol (debounced), collects the answer, which
// arrives in chunks closed by an end mark, and hands the complete history to
// the page ("setSymbol"); it fetches earlier history when the page scrolls
// back, pushes a live bar for every quote, keeps a watchdog that reloads a
// stale history, draws the trader's orders, tickets and ask price as lines,
// follows theme, language and time-zone changes, and reads the page's
// messages.
//
// Script calls reach the page only while it has loaded (wrapperLoaded) and
// reported "CHART_READY" (chartReady); earlier ones are dropped, and the model
// sends its whole state again once the page is ready. The page's host hands
// in its WrapperController and the page messages:
//
//     model.setController(controller);         // the host started
//     model.setWrapperLoaded(true);            // the page finished loading
//     model.onMessageReceived(text, origin);   // every page message
class ChartDataModel : public QObject, public ChartDataModelApi
{
    Q_OBJECT
public:
    static constexpr int kQueryDelayMs = 1'000;
    static constexpr int kLoadMoreDelayMs = 1'500;
    // A restart within this distance of the last full request needs no reload.
    static constexpr qint64 kRestartGraceMs = 5'000;
    static inline const QString kSettingsButtonSelector = QStringLiteral(".price-axis-stub-3MoqVLRB-");

    // The named arguments of a history request.
    struct QueryOptions
    {
        bool barsMissing = false;
        int days = 3;
        qint64 endTimeSinceEpoc = 0;
        int groupSize = 1;
        bool loadAnother = false; // another symbol: the page switches at once
        bool loadMore = false;    // earlier history up to endTimeSinceEpoc
        bool reloadBars = false;
        bool resetCache = false;
        ChartType type = ChartType::minute;
    };

    // The manager (the session's, may be null) holds the trading-server
    // client the history is asked of and the symbols' records; it outlives
    // the model. The chart server's address is read from `app`, the theme,
    // language and server version from `configs`, the order and ticket lines'
    // sizes follow `accountSettings`; all outlive the model too. A `history`
    // handed in (tests) is asked instead of the manager's client.
    ChartDataModel(BusinessManager *business, const AppUtils &app, const AppConfigs &configs,
                   const SettingsDataManager &accountSettings, Session &session, SpUtils &preferences,
                   std::optional<ChartConfig> chartConfig = std::nullopt, QObject *parent = nullptr,
                   std::shared_ptr<ChartHistoryClient> history = nullptr);
    ~ChartDataModel() override;

    QString toString() const { return QStringLiteral("ChartDataModel"); }

    // ---- configuration and identity
    const ChartConfig &chartConfig() const { return m_config; }
    // None until set: a model without them tells nobody.
    const ChartLinks &links() const { return m_links; }
    void setLinks(ChartLinks links) { m_links = std::move(links); }
    bool bigChart() const { return m_bigChart; }
    void setBigChart(bool bigChart) override;
    bool hideSettingsButton() const { return m_hideSettingsButton; }
    void setHideSettingsButton(bool hide) override { m_hideSettingsButton = hide; }
    // The page's host is made under this key; a new key makes a new page.
    quint64 identityKey() const { return m_identityKey; }
    void renewIdentityKey();
    // The page URL from the local server's URL and the application's current
    // language, theme, time zone and signed-in user (the configuration takes
    // the first three); logged as "=====initChartUrl===== url=".
    QUrl initChartUrl();

    // ---- the page's host
    WrapperController *controller() const { return m_controller; }
    void setController(WrapperController *controller);
    bool wrapperLoaded() const { return m_wrapperLoaded; }
    void setWrapperLoaded(bool loaded);
    bool chartReady() const { return m_chartReady; }
    void setChartReady(bool ready);
    bool chartRemoved() const { return m_chartRemoved; }
    // Set by the chart panel: called with true to enter full screen, false to leave it.
    void setFullScreenHandler(std::function<void(bool fullScreen)> handler)
    {
        m_fullScreenHandler = std::move(handler);
    }
    ChartDetector &detector() { return m_detector; }
    const ChartDetector &detector() const { return m_detector; }

    // One page message. Only messages of the page this program serves count
    // (origin http://127.0.0.1 at the chart server's current port).
    void onMessageReceived(const QString &message, const QUrl &origin);
    // The page was reloaded (reload) or the server restarted: held bars are
    // sent again once the page is ready. Answers whether the history must be
    // requested anew.
    bool onRestartWebServer(const QUrl &url, bool reload);

    // ---- history
    const ChartData &chartData() const { return m_chartData; }
    bool historyComplete() const { return m_historyComplete; }
    bool resendPending() const { return m_resend; }
    bool reloadNeeded() const { return m_reloadNeeded; }
    bool clearCachePending() const { return m_clearCache; }
    const std::optional<Bar> &liveBar() const { return m_liveBar; }
    const ChartCommand &command() const { return *m_dataCommand; }
    bool queryPending() const;

    // Debounced: a request younger than the delay (1 s, 1.5 s for earlier
    // history) holds the next one back; a newer call replaces a waiting one.
    void queryChartCommand(const QString &symbol, const QString &origin, QueryOptions options);
    void queryChartCommand(const QString &symbol, const QString &source, bool loadAnother, int days,
                           int groupSize, ChartType type) override;
    // The current request again, replacing the shown history.
    void reloadChartBars(const QString &origin, bool barsMissing = false);
    // One chunk of an answer; false only when the first chunk is the end mark (no bars at all).
    bool updateByChartHis(const ChartData &chunk) override;
    // One quote of the chart's symbol.
    void updateChartBarData(const MarketData &quote) override;

    int days() const override { return m_config.days; }
    int groupSize() const override { return m_config.groupSize; }
    ChartType chartType() const override { return m_config.type; }
    int timeZone() const override { return m_config.timeZone; }
    std::optional<qint64> loadMoreRequestId() const override;

    // ---- lines
    void addAskPriceLine(double price) override;
    void removeAskPriceLine() override { addAskPriceLine(0); }
    void addAllOrderLines(const QList<Order> &orders) override;
    void addAllOrderLines(const QList<ChartPanelOrder> &lines);
    void removeAllOrderLines() override;
    void addAllTicketLines(const QList<Ticket> &tickets) override;
    void addAllTicketLines(const QList<ChartPanelTicket> &lines);
    void removeAllTicketLines() override;

    // ---- display
    void updateChartTheme(const QString &theme) override;
    void updateChartLanguage(MultiLanguage language) override;
    void updateChartTimeZone(int minutes) override;
    void updateChartUI() override;
    static QString getLang(MultiLanguage language) { return ChartConfig::chartLanguageCode(language); }

    // Teardown: history gone, no page controller, no waiting request.
    void clear() override;

Q_SIGNALS:
    // wrapperLoaded, chartReady or the chart-removed flag changed.
    void pageStateChanged();

private:
    struct ClearOptions
    {
        bool barsMissing = false;
        bool clearCache = false;
        bool resetHistoryBar = false;
    };

    bool pageReady() const { return m_chartReady && m_wrapperLoaded; }
    QString readinessText() const;
    // Sends one script; logged when asked, `after` runs once it ran.
    void runJavaScript(const QString &script, bool logDone = false, std::function<void()> after = {});
    // Sends a guarded call while the page is ready; false when it was skipped.
    bool callPage(const QString &function, const QString &argument, bool logDone = false);
    // A display call (theme, language, time zone): logged, or its failure logged.
    bool callDisplay(const QString &function, const QString &value);

    void sendChartQuery(const QString &symbol, const QString &origin, const QueryOptions &options);
    void onQueryChartRep(const BizApiRet3 &answer);
    void reloadBarsCommand(const QString &origin, bool barsMissing, bool resetCache);
    void clearWith(ClearOptions options);
    void setSymbol(bool hasMore = true);
    QByteArray symbolProps(bool hasMore) const;
    void pushChartData();
    // Whether pushing the live bar would change what the page shows: its
    // symbol, its bid, or the bar the quote's time falls in.
    bool liveBarChangesPage() const;
    // The end of the page's bar that holds the time, counted from the newest
    // history bar as the page counts; max when no history is known.
    qint64 pageBarEnd(qint64 timeMs) const;
    // The throttle's action: pushes the latest bar when the page would change.
    void pushLiveBar();
    // wrapperLoaded or chartReady turned true.
    void onPageReadyChanged();

    // Page messages (chart_page_messages.cpp).
    void dispatchMessage(const QString &key, const JsonObject &message, const QString &text);
    void logMessage(const QString &word, const QString &text) const;
    void onLoadMore(const JsonObject &message, const QString &text);
    void onLoadHistory(const JsonObject &message, const QString &text);
    void onGetHistorySuccess(const JsonObject &message);
    void onChartBarsMissing(const JsonObject &message);
    void onChartDisplayChanged(const JsonObject &message);
    void onLineAction(const JsonObject &message, ChartPanelBooksAction action);

    ChartConfig m_config;
    ChartLinks m_links;
    bool m_bigChart = true;
    bool m_hideSettingsButton = false;
    quint64 m_identityKey = 0;

    ChartData m_chartData;
    std::optional<ChartData> m_buffer;
    bool m_historyComplete = false;
    bool m_resend = false;
    bool m_reloadNeeded = false;
    bool m_clearCache = false;
    qint64 m_loadMoreReqId = 0;
    std::optional<Bar> m_liveBar;
    // What the page shows of the live bar since the last push (none after the
    // history was sent or the page became ready again).
    struct PushedBar
    {
        QString symbol;
        double bid = 0;
        qint64 barEnd = 0;
    };
    std::optional<PushedBar> m_pushed;
    Throttle *m_pushFrame;
    BusinessManager *m_business;
    const AppUtils &m_app;
    const AppConfigs &m_configs;
    const SettingsDataManager &m_accountSettings;
    Session &m_session;
    SpUtils &m_preferences;
    ChartCommand *m_dataCommand;
    ChartDetector m_detector;
    AppTimer *m_debounce;
    std::function<void()> m_pendingQuery;

    QPointer<WrapperController> m_controller;
    bool m_chartReady = false;
    bool m_wrapperLoaded = false;
    bool m_chartRemoved = false;
    std::function<void(bool)> m_fullScreenHandler;
};
