// The messages the chart page posts to the program: JSON objects with a
// "key" and an optional "value".
#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/chart_page_script.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/event_bus.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/wire_format_error.h"

#include <exception>
#include <limits>

namespace {

// A number of the page as a whole number; one outside the type's range would
// be undefined in the cast.
template<class Int>
Int wholeNumber(double number, const char *name)
{
    // The test is written as a negation so that NaN, for which each comparison is false, is
    // refused too. The upper bound is exclusive because the largest qint64 rounds up to 2^63 as a
    // double, which no longer fits; for int this also refuses 2147483647 itself.
    if (!(number >= double(std::numeric_limits<Int>::min()) &&
          number < double(std::numeric_limits<Int>::max()))) {
        throw WireFormatError(QStringLiteral("%1: number out of range").arg(QLatin1String(name)));
    }
    // The cast cuts the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return Int(number);
}

// The member "value" as an object; none when the message has no value.
std::optional<JsonObject> optValueObject(const JsonObject &message)
{
    const std::optional<JsonValue> value = message.value("value");
    if (!value) {
        return std::nullopt;
    }
    return value->toObject("value");
}

// Accepts the style code as a number or as text. A missing value or text that is no whole number
// falls back to candles instead of failing the message.
ChartSeriesStyle seriesStyleOf(const JsonObject &message)
{
    const std::optional<JsonValue> value = message.value("value");
    if (!value) {
        return ChartSeriesStyle::candles;
    }
    if (value->isNumber()) {
        // Any code outside the styles' codes means candles, also one too large for a whole number.
        const double code = value->toNumber("value");
        // The range test comes before the cast, which would be undefined for a huge number. NaN
        // fails both comparisons and so gives candles as well.
        return code > -1e9 && code < 1e9 ? ChartSeriesStyles::fromCode(qint64(code))
                                         : ChartSeriesStyle::candles;
    }
    const std::optional<qint64> code = NumberFormat::parseInteger(value->toText("value"));
    return code ? ChartSeriesStyles::fromCode(*code) : ChartSeriesStyle::candles;
}

} // namespace

// Checks the origin, parses the text and hands the object to dispatchMessage. Exceptions derived
// from std::exception, such as those wholeNumber throws, end here as a log entry, so one malformed
// message does not stop later ones. Whatever a handler changed before it threw stays changed,
// which is why handlers should read their input first.
void ChartDataModel::onMessageReceived(const QString &message, const QUrl &origin)
{
    // Without an installed origin check every message is refused. The test runs before parsing, so
    // foreign text never reaches the JSON reader.
    if (!m_links.isPageOrigin || !m_links.isPageOrigin(origin)) {
        Log::e(QStringLiteral("Javascript message refused, it does not come from the chart page: ") +
               origin.toString(QUrl::FullyEncoded));
        return;
    }
    try {
        const JsonDocument document(message.toUtf8());
        const JsonObject object = document.root().toObject("message");
        const std::optional<JsonValue> key = object.value("key");
        // A message without a key is dropped silently; it is not treated as an error.
        if (!key) {
            return;
        }
        dispatchMessage(key->textForm(), object, message);
    } catch (const std::exception &error) {
        Log::e(QStringLiteral("\n==================") + toString() +
               QStringLiteral(" onMessageReceived ERROR=======================\n") + message +
               QStringLiteral("\n") + QString::fromUtf8(error.what()));
    }
}

void ChartDataModel::logMessage(const QString &word, const QString &text) const
{
    Log::d(QStringLiteral("Javascript message received - ") + word + QStringLiteral(": ") + text);
}

// Picks the handler by the exact key, with the loose "console" match near the end so that it
// cannot shadow a named key. Where a branch logs the message, it does so before handling it, so
// the text is on record even if the handler throws.
void ChartDataModel::dispatchMessage(const QString &key, const JsonObject &message, const QString &text)
{
    if (key == QLatin1String("CHART_READY")) {
        logMessage(QStringLiteral("chartReady"), text);
        // The removed mark goes before the page is declared ready and the signal is sent, so a
        // directly connected slot does not find a ready page still marked as removed.
        m_chartRemoved = false;
        setChartReady(true);
        Q_EMIT pageStateChanged();
    } else if (key == QLatin1String("CHART_DATA_LOADED")) {
        // This is the starting point for secondsDifferenceBid. Loaded at 10,000 ms and last pushed
        // at 71,000 ms gives 61 seconds, which is over the limit of 60 in reloadChartView.
        m_detector.dataLoadedTime = AppClock::current().currentMSecsSinceEpoch();
    } else if (key == QLatin1String("LOAD_MORE")) {
        logMessage(QStringLiteral("loadMore"), text);
        onLoadMore(message, text);
    } else if (key == QLatin1String("LOAD_HISTORY")) {
        logMessage(QStringLiteral("reloadBars"), text);
        onLoadHistory(message, text);
    } else if (key == QLatin1String("CHART_RESOLUTION_CHANGED")) {
        logMessage(QStringLiteral("interval"), text);
        // From here on onGetHistorySuccess and onChartBarsMissing compare against the new
        // interval, so late messages about the former one no longer match.
        m_config.interval = message.requiredText("value");
        // Only the big chart writes its interval to the preferences; otherwise the choice stays in
        // this model's config.
        if (m_bigChart) {
            m_preferences.setString(QString(PreferenceKeys::chartInterval), m_config.interval);
        }
    } else if (key == QLatin1String("CHART_DATE_RANGE_CHANGED")) {
        logMessage(QStringLiteral("dateRange"), text);
        m_config.dateRange = message.requiredText("value");
    } else if (key == QLatin1String("CHART_TYPE_CHANGED")) {
        logMessage(QStringLiteral("seriesType"), text);
        m_config.seriesStyle = seriesStyleOf(message);
    } else if (key == QLatin1String("ENTER_FULL_CHART") || key == QLatin1String("EXIT_FULL_CHART")) {
        logMessage(QStringLiteral("openBigChart"), text);
        if (m_fullScreenHandler) {
            // One handler serves both directions: true on entering full screen, false on leaving
            // it.
            m_fullScreenHandler(key == QLatin1String("ENTER_FULL_CHART"));
        }
    } else if (key == QLatin1String("CHART_REMOVE")) {
        logMessage(QStringLiteral("chartRemoved"), text);
        // Both flags change before the signal and the rebuild event, so a listener that runs at
        // once already sees the page as removed.
        m_chartReady = false;
        m_chartRemoved = true;
        Q_EMIT pageStateChanged();
        if (m_links.serverEvents) {
            m_links.serverEvents->fire(WSMsgType::rebuildChart);
        }
    } else if (key == QLatin1String("GET_HISTORY_SUCCESS")) {
        logMessage(QStringLiteral("afterSetSymbolToChartSuccessful"), text);
        onGetHistorySuccess(message);
    } else if (key == QLatin1String("SET_SYMBOL_SUCCESS")) {
        logMessage(QStringLiteral("afterSetSymbolToChartPageSuccessful"), text);
        m_accountSettings.changes().fire(SettingsEvent::settingsChartValueChanged);
    } else if (key == QLatin1String("CHART_BARS_MISSING")) {
        logMessage(QStringLiteral("onChartBarsMissing"), text);
        onChartBarsMissing(message);
    } else if (key == QLatin1String("CHART_THEME_CHANGED")) {
        logMessage(QStringLiteral("afterChartThemeChanged"), text);
        onChartDisplayChanged(message);
    } else if (key == QLatin1String("CHART_TIMEZONE_CHANGED")) {
        logMessage(QStringLiteral("afterChartTimeZoneChanged"), text);
        onChartDisplayChanged(message);
    } else if (key == QLatin1String("CHART_LANGUAGE_CHANGED")) {
        logMessage(QStringLiteral("afterChartLanguageChanged"), text);
        m_accountSettings.changes().fire(SettingsEvent::settingsChartValueChanged);
    } else if (key == QLatin1String("ORDER_MODIFY")) {
        logMessage(QStringLiteral("modifyOrder"), text);
        onLineAction(message, ChartPanelBooksAction::modifyOrder);
    } else if (key == QLatin1String("ORDER_CANCEL")) {
        logMessage(QStringLiteral("cancelOrder"), text);
        onLineAction(message, ChartPanelBooksAction::cancelOrder);
    } else if (key == QLatin1String("TICKET_MODIFY")) {
        logMessage(QStringLiteral("modifyTicket"), text);
        onLineAction(message, ChartPanelBooksAction::modifyTicket);
    } else if (key == QLatin1String("TICKET_CLOSE")) {
        logMessage(QStringLiteral("closeTicket"), text);
        onLineAction(message, ChartPanelBooksAction::closeTicket);
    } else if (key == QLatin1String("MENU_CLICK")) {
        logMessage(QStringLiteral("menuClick"), text);
        const std::optional<JsonObject> value = optValueObject(message);
        const std::optional<bool> showMenu = value ? value->optBool("showMenu") : std::nullopt;
        const auto &showButtons = m_links.showBuySellButtonsByPage;
        if (showMenu && showButtons) {
            // The flag is inverted: an open page menu hides the buy and sell buttons, and a closed
            // one shows them again. Without "showMenu" they stay as they are.
            showButtons(!*showMenu);
        }
    } else if (key == QLatin1String("ON_LOADING")) {
        logMessage(QStringLiteral("onChartLoading"), text);
        const std::optional<JsonObject> value = optValueObject(message);
        const std::optional<bool> showLoading = value ? value->optBool("showLoading") : std::nullopt;
        const auto &changeLoading = m_links.changeChartLoadingStates;
        // The page can only end the loading state here; a "showLoading" of true is ignored.
        if (showLoading && !*showLoading && changeLoading) {
            changeLoading(false);
        }
    } else if (key == QLatin1String("SAVED_INDICATOR")) {
        logMessage(QStringLiteral("onIndicatorSaved"), text);
        const std::optional<JsonValue> value = message.value("value");
        // The value is stored as JSON text; a message without one stores the text "null", so the
        // setting still holds valid JSON.
        m_session.setIndicatorCfg(value ? QString::fromUtf8(value->toJsonText()) : QStringLiteral("null"));
    } else if (key.contains(QLatin1String("console"))) {
        Log::d(QStringLiteral("Javascript console messages received: ") + text);
    } else {
        Log::d(QStringLiteral("Javascript message received: ") + text);
    }
}

void ChartDataModel::onLoadMore(const JsonObject &message, const QString &text)
{
    // Older bars are requested for the symbol of the current request, so without a symbol there is
    // nothing to extend.
    if (m_chartData.request.sym.isEmpty()) {
        return;
    }
    const std::optional<JsonValue> value = message.value("value");
    if (!value) {
        return;
    }
    // The page's value becomes the end time of the query. If it is out of range, wholeNumber
    // throws while the arguments are being built and no query starts.
    queryChartCommand(
        m_chartData.request.sym, toString() + QStringLiteral("@ChartSDK:") + text,
        {.endTimeSinceEpoc = wholeNumber<qint64>(value->toNumber("value"), "value"), .loadMore = true});
}

// Reloads the bars for the interval, days and group size the page asks for, provided the type is
// known and the symbol is still the current one.
void ChartDataModel::onLoadHistory(const JsonObject &message, const QString &text)
{
    if (m_chartData.request.sym.isEmpty()) {
        return;
    }
    const JsonObject value = message.requiredObject("value");
    const QString typeCode = value.textForm("type");
    ChartType type;
    if (typeCode == QLatin1String("0")) {
        type = ChartType::daily;
    } else if (typeCode == QLatin1String("1")) {
        type = ChartType::minute;
    } else {
        // Another type code ends the request before the config is touched.
        return;
    }
    // Drops a request the page sent for an earlier symbol, which would otherwise load bars with
    // settings meant for another chart.
    if (value.text("sym") != m_chartData.request.sym) {
        return;
    }
    // Everything is read before anything changes: a message of the wrong shape changes nothing.
    const QString interval = value.requiredText("interval");
    const int days = wholeNumber<int>(value.requiredNumber("days"), "days");
    const int groupSize = wholeNumber<int>(value.requiredNumber("groupSize"), "groupSize");
    // The config takes the page's interval, so a later confirmation naming that interval passes
    // the comparison in onGetHistorySuccess.
    m_config.interval = interval;
    queryChartCommand(m_chartData.request.sym, toString() + QStringLiteral("@ChartSDK:") + text,
                      {.days = days, .groupSize = groupSize, .reloadBars = true, .type = type});
}

// Acts only while a cache clear is pending. The first matching confirmation reloads the chart,
// lowers the flag and ends the watchdog's wait; further ones return at the top, so the chart is
// not reloaded again for each of them.
void ChartDataModel::onGetHistorySuccess(const JsonObject &message)
{
    if (!m_clearCache) {
        return;
    }
    const JsonObject value = message.requiredObject("value");
    // Symbol and interval must both match. If the chart has moved from "5" to "60", a late
    // confirmation for "5" is ignored and the flag stays up for the right one.
    if (value.text("symbol") == m_chartData.request.sym && value.text("interval") == m_config.interval) {
        runJavaScript(ChartPageScript::guarded(QStringLiteral("reloadChart"), QStringLiteral("0")), true);
        m_clearCache = false;
        m_detector.onReloadChartBarsSuccessfully();
    }
}

void ChartDataModel::onChartBarsMissing(const JsonObject &message)
{
    if (m_chartData.request.sym.isEmpty()) {
        return;
    }
    const JsonObject value = message.requiredObject("value");
    if (value.text("symbol") == m_chartData.request.sym && value.text("interval") == m_config.interval) {
        // Nothing is fetched here; the two flags only record that a reload is needed.
        m_resend = false;
        m_reloadNeeded = true;
    }
}

// Theme and time zone messages also carry the page's language. If it differs from the configured
// one, the page is told to switch; an absent or empty language changes nothing.
// CHART_LANGUAGE_CHANGED does not lead here, so it cannot set off another correction.
void ChartDataModel::onChartDisplayChanged(const JsonObject &message)
{
    const std::optional<JsonObject> value = optValueObject(message);
    const QString pageLang = value ? value->text("lang") : QString();
    const MultiLanguage language = m_configs.language;
    if (!pageLang.isEmpty() && pageLang != getLang(language)) {
        updateChartLanguage(language);
    }
}

void ChartDataModel::onLineAction(const JsonObject &message, ChartPanelBooksAction action)
{
    const std::optional<JsonObject> value = optValueObject(message);
    if (!value) {
        return;
    }
    // The action decides the type that is sent: the two order actions build a ChartPanelOrder, and
    // the rest a ChartPanelTicket. A new order action must be added to this condition, or it would
    // be parsed as a ticket.
    if (action == ChartPanelBooksAction::modifyOrder || action == ChartPanelBooksAction::cancelOrder) {
        ChartPanelOrder line = ChartPanelOrder::fromPageMessage(*value);
        // The action is set after parsing, so it follows the message key whatever the value
        // contained.
        line.action = action;
        if (m_links.lineActions) {
            m_links.lineActions->fire(line);
        }
    } else {
        ChartPanelTicket line = ChartPanelTicket::fromPageMessage(*value);
        line.action = action;
        if (m_links.lineActions) {
            m_links.lineActions->fire(line);
        }
    }
}
