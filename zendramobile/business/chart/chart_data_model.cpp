#include "business/chart/chart_data_model.h"

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_manager.h"
#include "business/chart/chart_page_script.h"
#include "business/chart/chart_page_url.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/wrapper/wrapper_controller.h"
#include "core/models/throttle.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_mds/util/json_writer.h"

#include <QMetaEnum>

#include <atomic>
#include <limits>

namespace {

const QString kZero = QStringLiteral("0");

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

qint64 nowMs()
{
    return AppClock::current().currentMSecsSinceEpoch();
}

quint64 nextIdentityKey()
{
    static std::atomic<quint64> next{1};
    return next++;
}

// The line records of orders or tickets.
template<class Line, class Record>
QList<Line> linesOf(const SettingsDataManager &settings, const QList<Record> &records)
{
    QList<Line> lines;
    lines.reserve(records.size());
    for (const Record &record : records) {
        lines.append(Line::from(settings, record));
    }
    return lines;
}

// "[" + the JSON of each line + "]": all lines of one kind in one call.
template<class Line>
QString lineArray(const QList<Line> &lines)
{
    QByteArrayList json;
    json.reserve(lines.size());
    for (const Line &line : lines) {
        json.append(line.toJson());
    }
    return QString::fromUtf8('[' + json.join(',') + ']');
}

QString barText(const QList<ChartBar> &bars, qsizetype index)
{
    if (index < 0 || index >= bars.size()) {
        return QStringLiteral("null");
    }
    return QString::fromUtf8(bars.at(index).toJson());
}

} // namespace

ChartDataModel::ChartDataModel(BusinessManager *business, const AppUtils &app, const AppConfigs &configs,
                               const SettingsDataManager &accountSettings, Session &session,
                               SpUtils &preferences, std::optional<ChartConfig> chartConfig, QObject *parent,
                               std::shared_ptr<ChartHistoryClient> history)
    : QObject(parent)
    , m_config(chartConfig.value_or(ChartConfig()))
    , m_identityKey(nextIdentityKey())
    // The live bar reaches the page at most once a frame; a lone quote goes at once.
    , m_pushFrame(new Throttle([this]() { pushLiveBar(); }, this, RefreshInterval::kFrameMs,
                               Throttle::FirstRun::atOnce))
    , m_business(business)
    , m_app(app)
    , m_configs(configs)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_preferences(preferences)
    , m_dataCommand(new ChartCommand(business, configs, std::move(history), this))
    , m_debounce(new AppTimer(this))
{
    m_debounce->setSingleShot(true);
    connect(m_debounce, &AppTimer::timeout, this, [this]() {
        const std::function<void()> query = std::exchange(m_pendingQuery, {});
        if (query) {
            query();
        }
    });
}

ChartDataModel::~ChartDataModel() = default;

void ChartDataModel::setBigChart(bool bigChart)
{
    m_bigChart = bigChart;
    m_config.resetHistorySettings();
    // The main chart opens at the interval the trader chose last, also after a restart.
    if (bigChart) {
        const QString stored = m_preferences.getString(QString(PreferenceKeys::chartInterval));
        if (!stored.isEmpty() && !m_config.setInterval(stored)) {
            Log::e(QStringLiteral("stored chart interval not known: ") + stored);
        }
    }
}

void ChartDataModel::renewIdentityKey()
{
    m_identityKey = nextIdentityKey();
}

QUrl ChartDataModel::initChartUrl()
{
    m_config.language = m_configs.language;
    m_config.theme = m_configs.isDark ? QStringLiteral("dark") : QStringLiteral("light");
    m_config.timeZone = m_app.timezone();
    const UserInfo &user = m_session.userInfo();
    ChartPageUrl page;
    page.serverUrl = m_app.chartServerUrl;
    page.config = m_config;
    page.bigChart = m_bigChart;
    const auto &storage = m_links.chartStorageUrl;
    page.storageUrl = storage ? storage() : QString();
    page.clientId = user.hostUrl;
    page.userId = user.defaultAccount;
    const QUrl url = page.build();
    Log::d(QStringLiteral("=====initChartUrl===== url=") + url.toString(QUrl::FullyEncoded));
    return url;
}

// ---- the page's host

void ChartDataModel::setController(WrapperController *controller)
{
    m_controller = controller;
}

void ChartDataModel::setWrapperLoaded(bool loaded)
{
    if (m_wrapperLoaded == loaded) {
        return;
    }
    m_wrapperLoaded = loaded;
    Q_EMIT pageStateChanged();
    if (loaded) {
        onPageReadyChanged();
    }
}

void ChartDataModel::setChartReady(bool ready)
{
    if (m_chartReady == ready) {
        return;
    }
    m_chartReady = ready;
    Q_EMIT pageStateChanged();
    if (ready) {
        onPageReadyChanged();
    }
}

void ChartDataModel::onPageReadyChanged()
{
    m_pushed.reset();
    setSymbol();
    // The page can take calls once it has both loaded and reported ready,
    // whichever of the two comes last; each comes once per page.
    if (!pageReady()) {
        return;
    }
    if (m_hideSettingsButton) {
        runJavaScript(ChartPageScript::guarded(QStringLiteral("changeElementVisible"),
                                               QStringList{kSettingsButtonSelector, QStringLiteral("off")}));
    }
    // Theme, time zone and language changes that came before the page could
    // take them (the server's zone arrives with the account) go now.
    updateChartUI();
    if (const auto &changeLoading = m_links.changeChartLoadingStates) {
        changeLoading(false);
    }
}

QString ChartDataModel::readinessText() const
{
    return QStringLiteral("chartWrapper:") + flagText(m_wrapperLoaded) + QStringLiteral(", chartReady:") +
           flagText(m_chartReady) + QStringLiteral(".");
}

bool ChartDataModel::onRestartWebServer(const QUrl &url, bool reload)
{
    if (reload) {
        m_wrapperLoaded = false;
        m_chartReady = false;
        Q_EMIT pageStateChanged();
        if (m_controller) {
            m_controller->loadRequest(url);
        }
    }
    m_resend = !m_chartData.bars.isEmpty();
    m_reloadNeeded = !m_resend && !m_chartData.request.sym.isEmpty() && !m_dataCommand->busy();
    if (m_reloadNeeded &&
        std::abs(m_chartData.request.endTime.toMSecsSinceEpoch() - nowMs()) < kRestartGraceMs &&
        m_dataCommand->canExecuteCommands()) {
        m_reloadNeeded = false;
    }
    return m_reloadNeeded;
}

// ---- scripts

void ChartDataModel::runJavaScript(const QString &script, bool logDone, std::function<void()> after)
{
    if (!m_controller) {
        return;
    }
    m_controller->runJavaScript(script, [script, logDone,
                                         after = std::move(after)](const std::optional<QString> &error) {
        if (error) {
            const QString shown = script.size() > 256 ? script.left(256) + QStringLiteral("...") : script;
            Log::e(QStringLiteral("==================evaluate JavaScript ERROR=======================\n") +
                       shown,
                   *error);
            return;
        }
        if (logDone) {
            Log::d(QStringLiteral("================== evaluate JavaScript OVER =======================\n") +
                   script);
        }
        if (after) {
            after();
        }
    });
}

bool ChartDataModel::callPage(const QString &function, const QString &argument, bool logDone)
{
    if (!pageReady()) {
        return false;
    }
    runJavaScript(ChartPageScript::guarded(function, argument), logDone);
    return true;
}

bool ChartDataModel::callDisplay(const QString &function, const QString &value)
{
    if (!pageReady()) {
        Log::d(QStringLiteral("=====") + function + QStringLiteral(" to ") + value +
               QStringLiteral(" failed, can't runJS, ") + readinessText());
        return false;
    }
    const QString script = ChartPageScript::guarded(function, value);
    Log::d(QStringLiteral("================== evaluate JavaScript runJs ===>>> ") + script);
    runJavaScript(script, true);
    return true;
}

// ---- history

bool ChartDataModel::queryPending() const
{
    return m_debounce->isActive();
}

std::optional<qint64> ChartDataModel::loadMoreRequestId() const
{
    return m_loadMoreReqId != 0 ? std::optional<qint64>(m_loadMoreReqId) : std::nullopt;
}

void ChartDataModel::queryChartCommand(const QString &symbol, const QString &source, bool loadAnother,
                                       int days, int groupSize, ChartType type)
{
    queryChartCommand(symbol, source,
                      {.days = days, .groupSize = groupSize, .loadAnother = loadAnother, .type = type});
}

void ChartDataModel::queryChartCommand(const QString &symbol, const QString &origin, QueryOptions options)
{
    if (symbol.isEmpty()) {
        return;
    }
    int delay = kQueryDelayMs;
    if (options.loadMore) {
        if (options.endTimeSinceEpoc < 1) {
            return;
        }
        delay = kLoadMoreDelayMs;
    } else if (options.reloadBars || options.loadAnother || options.resetCache) {
        if (options.reloadBars && options.type == m_config.type && options.days == m_config.days &&
            options.groupSize == m_config.groupSize && !options.resetCache) {
            return; // the history shown is already that one
        }
        if (options.loadAnother) {
            if (!callPage(QStringLiteral("switchSymbol"), symbol, true)) {
                Log::d(QStringLiteral("=====Call window.switchSymbol(") + symbol +
                       QStringLiteral(") failed, can't runJS, ") + readinessText());
            }
        }
    }
    const qint64 last = std::max(m_loadMoreReqId, m_chartData.request.reqId);
    if (last == 0 || nowMs() - last > delay) {
        delay = 0;
    }
    Log::d(QStringLiteral("queryChartCommand delay:%1ms,sym:%2, origin:%3, barsMissing:%4, days:%5, "
                          "endTimeSinceEpoc:%6, groupSize:%7, loadAnother:%8, loadMore:%9, reloadBars:%10, "
                          "resetCache:%11, type:%12")
               .arg(delay)
               .arg(symbol, origin, flagText(options.barsMissing))
               .arg(options.days)
               .arg(options.endTimeSinceEpoc)
               .arg(options.groupSize)
               .arg(flagText(options.loadAnother), flagText(options.loadMore), flagText(options.reloadBars),
                    flagText(options.resetCache),
                    QString::fromLatin1(QMetaEnum::fromType<ChartType>().valueToKey(int(options.type)))));
    m_debounce->stop();
    m_pendingQuery = [this, symbol, origin, options]() {
        sendChartQuery(symbol, origin, options);
    };
    m_debounce->start(delay);
}

void ChartDataModel::sendChartQuery(const QString &symbol, const QString &origin, const QueryOptions &options)
{
    if (options.loadMore) {
        if (options.endTimeSinceEpoc > 0) {
            const ChartRequest request = m_dataCommand->queryChart(
                symbol, QDateTime::fromMSecsSinceEpoch(options.endTimeSinceEpoc, Qt::UTC), m_config, origin,
                true);
            m_loadMoreReqId = request.reqId;
        }
        return;
    }
    const bool replace = options.reloadBars || options.loadAnother || options.resetCache;
    const ChartRequest &current = m_chartData.request;
    const bool cacheClear = options.resetCache && options.type == m_config.type &&
                            options.groupSize == m_config.groupSize && !m_chartData.bars.isEmpty() &&
                            symbol == current.sym && options.type == current.type &&
                            options.groupSize == current.groupSize;
    if (replace) {
        if (options.reloadBars && options.type == m_config.type && options.days == m_config.days &&
            options.groupSize == m_config.groupSize && !options.resetCache) {
            return;
        }
        m_config.type = options.type;
        m_config.days = options.days;
        m_config.groupSize = options.groupSize;
    }
    clearWith({.barsMissing = options.barsMissing,
               .clearCache = cacheClear,
               .resetHistoryBar = replace && !symbol.isEmpty()});
    QPointer<ChartDataModel> self(this);
    m_chartData.request =
        m_dataCommand->queryChart(symbol, AppClock::current().currentDateTimeUtc(), m_config, origin, false,
                                  [self](const BizApiRet3 &answer) {
                                      if (self) {
                                          self->onQueryChartRep(answer);
                                      }
                                  });
}

void ChartDataModel::onQueryChartRep(const BizApiRet3 &answer)
{
    m_reloadNeeded = m_resend ? false : !answer.success;
    if (answer.success) {
        m_detector.reconnected = false;
    }
}

void ChartDataModel::reloadChartBars(const QString &origin, bool barsMissing)
{
    reloadBarsCommand(origin, barsMissing, true);
}

void ChartDataModel::reloadBarsCommand(const QString &origin, bool barsMissing, bool resetCache)
{
    queryChartCommand(m_chartData.request.sym, origin,
                      {.barsMissing = barsMissing,
                       .days = m_config.days,
                       .groupSize = m_config.groupSize,
                       .reloadBars = true,
                       .resetCache = resetCache,
                       .type = m_config.type});
}

void ChartDataModel::clearWith(ClearOptions options)
{
    m_buffer.reset();
    m_chartData.clear();
    m_pushed.reset();
    m_historyComplete = false;
    m_loadMoreReqId = 0;
    if (options.barsMissing) {
        m_detector.reset();
    } else {
        m_detector.clear();
    }
    if (options.resetHistoryBar && pageReady()) {
        runJavaScript(ChartPageScript::guarded(QStringLiteral("resetHistory"), kZero), true);
        m_clearCache = options.clearCache;
    }
}

bool ChartDataModel::updateByChartHis(const ChartData &chunk)
{
    const qint64 id = chunk.request.reqId;
    // Id 0 is no request: an answer without its echo belongs to none.
    const bool loadMore = id != 0 && id == m_loadMoreReqId;
    if (id == 0 || (!loadMore && id != m_chartData.request.reqId)) {
        return true;
    }
    if (!m_buffer) {
        m_buffer = chunk;
        if (chunk.isEndOfReqMark()) {
            // The server had no history for the request.
            m_historyComplete = true;
            setSymbol(false);
            return false;
        }
        return true;
    }
    if (chunk.isEndOfReqMark()) {
        m_historyComplete = true;
        if (loadMore) {
            m_chartData.bars = m_buffer->bars + m_chartData.bars;
        } else {
            m_chartData.bars.append(m_buffer->bars);
            if (!m_chartData.bars.isEmpty()) {
                m_detector.newestBarTime = m_chartData.bars.last().time.toMSecsSinceEpoch();
            }
            m_detector.historySetTime = nowMs();
        }
        setSymbol(true);
        return true;
    }
    m_buffer->bars.append(chunk.bars);
    return true;
}

void ChartDataModel::setSymbol(bool hasMore)
{
    if (!pageReady() || !((m_historyComplete && m_buffer) || m_resend)) {
        return;
    }
    const QList<ChartBar> &bars = m_chartData.bars;
    Log::d(QStringLiteral("ChartHisReq.window.setSymbol.chartDataAll.bars.length=") +
           QString::number(bars.size()) + QStringLiteral(", hasMore=") + flagText(hasMore) +
           QStringLiteral(", symbol=") + m_chartData.request.sym + QStringLiteral(", config=") +
           m_config.toString() + QStringLiteral(", newest=") + barText(bars, bars.size() - 1) +
           QStringLiteral(", second newest=") + barText(bars, bars.size() - 2) + QStringLiteral(", oldest=") +
           barText(bars, 0));
    const QString script =
        ChartPageScript::guarded(QStringLiteral("setSymbol"), QString::fromUtf8(symbolProps(hasMore)));
    m_pushed.reset(); // the page's bars are the history's again
    runJavaScript(script, false, [script]() {
        QString shown = script.left(256);
        if (script.size() > 256) {
            shown += QStringLiteral("......");
        }
        if (script.size() >= 513) {
            shown += QStringLiteral(", ......") + script.right(256);
        }
        Log::d(shown + QStringLiteral("\n================== evaluate JavaScript OVER, waiting for "
                                      "GET_HISTORY_SUCCESS ======================="));
    });
    m_buffer.reset();
    m_historyComplete = false;
    m_resend = false;
}

QByteArray ChartDataModel::symbolProps(bool hasMore) const
{
    const QString &name = m_chartData.request.sym;
    const SymbolPtr symbol = name.isEmpty() || !m_business ? nullptr : m_business->findSymByName(name);
    JsonWriter w;
    w.beginObject();
    w.key("symbol");
    if (name.isEmpty()) {
        w.null();
    } else {
        w.string(name);
    }
    w.key("symbolType");
    if (!symbol) {
        w.null();
    } else if (m_configs.serverVersion == 0) {
        const char *type = QMetaEnum::fromType<SecurityType>().valueToKey(int(symbol->secType));
        w.string(type ? type : "na");
    } else {
        w.string(symbol->pathGroup);
    }
    w.key("interval").string(m_config.interval);
    w.key("hasMore").boolean(hasMore);
    w.key("digit").integer(symbol ? symbol->dec : 5);
    w.key("history").beginArray();
    for (const ChartBar &bar : m_chartData.bars) {
        w.raw(bar.toJson());
    }
    w.endArray();
    w.endObject();
    return w.finish().text;
}

void ChartDataModel::updateChartBarData(const MarketData &quote)
{
    if (!m_liveBar) {
        m_liveBar.emplace();
    }
    m_liveBar->updateFrom(quote);
    bool reloadSignal = false;
    if (!m_dataCommand->busy() && m_liveBar->symbolName == m_chartData.request.sym) {
        if (m_liveBar->valid && liveBarChangesPage()) {
            m_pushFrame->request();
        }
        if (!m_detector.localBuildDetection(m_config)) {
            m_reloadNeeded = true;
            reloadSignal = true;
        }
    }
    if (m_reloadNeeded && m_dataCommand->canExecuteCommands() && !m_chartData.request.sym.isEmpty()) {
        m_reloadNeeded = false;
        reloadBarsCommand(toString() + QStringLiteral("@updateChartBarData"), reloadSignal, true);
    }
}

void ChartDataModel::pushChartData()
{
    if (!pageReady()) {
        return;
    }
    runJavaScript(
        ChartPageScript::guarded(QStringLiteral("pushChartData"), QString::fromUtf8(m_liveBar->toJson())));
    m_detector.lastPushTime = nowMs();
    m_pushed = PushedBar{m_liveBar->symbolName, m_liveBar->bid.value_or(0), pageBarEnd(m_liveBar->timeMs)};
}

bool ChartDataModel::liveBarChangesPage() const
{
    if (!m_pushed || !m_liveBar) {
        return true;
    }
    return m_liveBar->symbolName != m_pushed->symbol || m_liveBar->bid.value_or(0) != m_pushed->bid ||
           m_liveBar->timeMs >= m_pushed->barEnd;
}

qint64 ChartDataModel::pageBarEnd(qint64 timeMs) const
{
    const qint64 length = m_config.intervalToMilliseconds();
    if (m_chartData.bars.isEmpty() || length <= 0) {
        return std::numeric_limits<qint64>::max();
    }
    const qint64 newest = m_chartData.bars.last().time.toMSecsSinceEpoch();
    if (timeMs < newest) {
        return newest; // the page ignores quotes older than its newest bar
    }
    return newest + ((timeMs - newest) / length + 1) * length;
}

void ChartDataModel::pushLiveBar()
{
    // Checked again: a frame's wait may have seen a new request or symbol.
    if (m_liveBar && m_liveBar->valid && !m_dataCommand->busy() &&
        m_liveBar->symbolName == m_chartData.request.sym && liveBarChangesPage()) {
        pushChartData();
    }
}

// ---- lines

void ChartDataModel::addAllOrderLines(const QList<Order> &orders)
{
    addAllOrderLines(linesOf<ChartPanelOrder>(m_accountSettings, orders));
}

void ChartDataModel::addAllOrderLines(const QList<ChartPanelOrder> &lines)
{
    if (lines.isEmpty()) {
        removeAllOrderLines();
    } else {
        callPage(QStringLiteral("drawLineByOrders"), lineArray(lines));
    }
}

void ChartDataModel::removeAllOrderLines()
{
    callPage(QStringLiteral("removeAllOrderLines"), kZero);
}

void ChartDataModel::addAllTicketLines(const QList<Ticket> &tickets)
{
    addAllTicketLines(linesOf<ChartPanelTicket>(m_accountSettings, tickets));
}

void ChartDataModel::addAllTicketLines(const QList<ChartPanelTicket> &lines)
{
    if (lines.isEmpty()) {
        removeAllTicketLines();
    } else {
        callPage(QStringLiteral("drawLineByTickets"), lineArray(lines));
    }
}

void ChartDataModel::removeAllTicketLines()
{
    // Sent without the guard: a page without the function reports it.
    if (pageReady()) {
        runJavaScript(ChartPageScript::unguarded(QStringLiteral("removeAllTicketLines"), kZero));
    }
}

void ChartDataModel::addAskPriceLine(double price)
{
    callPage(QStringLiteral("drawAskPriceLine"), price != 0 ? NumberFormat::shortest(price) : kZero);
}

// ---- display

void ChartDataModel::updateChartTheme(const QString &theme)
{
    if (callDisplay(QStringLiteral("changeTheme"), theme)) {
        m_config.theme = theme;
    }
}

void ChartDataModel::updateChartLanguage(MultiLanguage language)
{
    if (callDisplay(QStringLiteral("changeLang"), getLang(language))) {
        m_config.language = language;
    }
}

void ChartDataModel::updateChartTimeZone(int minutes)
{
    if (callDisplay(QStringLiteral("changeTimeZone"), QString::number(minutes))) {
        m_config.timeZone = minutes;
    }
}

void ChartDataModel::updateChartUI()
{
    bool sent = false;
    const QString theme = m_configs.isDark ? QStringLiteral("dark") : QStringLiteral("light");
    if (theme != m_config.theme) {
        updateChartTheme(theme);
        sent = sent || m_config.theme == theme;
    }
    const int timeZone = m_app.timezone();
    if (timeZone != m_config.timeZone) {
        updateChartTimeZone(timeZone);
        sent = sent || m_config.timeZone == timeZone;
    }
    // A language change waits for the page's answer to the first change.
    const MultiLanguage language = m_configs.language;
    if (!sent && language != m_config.language) {
        updateChartLanguage(language);
    }
}

void ChartDataModel::clear()
{
    clearWith({});
    m_controller = nullptr;
    m_debounce->stop();
    m_pendingQuery = {};
}
