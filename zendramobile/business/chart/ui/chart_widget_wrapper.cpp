/*
 * Keeps a chart page running for one data model by replacing its web-view host whenever the
 * model's identity key changes. Bus events and the return from the background lead either to a
 * light action on the present page or to checkWrapper(), which renews the key, works out the URL
 * again and calls rebuild(). The host reports back through callbacks that feed the model. An
 * engine failure ends this cycle: the message label then stands in for the host, and its existence
 * blocks further rebuilds.
 */
#include "business/chart/ui/chart_widget_wrapper.h"

#include "bridge/mds/business_event_bus.h"
#include "business/chart/chart_data_model.h"
#include "business/chart/ui/web_view_host.h"
#include "business/shell/chart_and_books_panel_gate.h"
#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"
#include "res/current_theme.h"
#include "ui_kit/helpers/app_state_utils.h"

#include <QDateTime>
#include <QLabel>
#include <QResizeEvent>

namespace {

// An unset time prints as "null" in the log line, so it can't be mistaken for a real moment.
QString timeText(const std::optional<qint64> &time)
{
    return time ? QDateTime::fromMSecsSinceEpoch(*time).toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

} // namespace

ChartWidgetWrapper::ChartWidgetWrapper(ChartDataModel *model, ChartPageGate &gate, EventBus &events,
                                       AppStateUtils &appState, QWidget *parent, HostFactory makeHost)
    : QWidget(parent)
    , m_model(model)
    , m_gate(gate)
    , m_events(events)
    , m_appState(appState)
    , m_makeHost(std::move(makeHost))
{
    setObjectName(QStringLiteral("chartWidgetWrapper"));
    // The URL must be known before rebuild() at the end of the constructor, which hands it to the
    // host.
    initUrl();
    Log::d(QStringLiteral("_ChartWidgetWrapper--initState"));

    m_events.on<WSMsgType>(listenerKey(), this, [this](WSMsgType event) {
        if (!m_model) {
            return;
        }
        switch (event) {
        case WSMsgType::reconnectWs:
            // Just notes the reconnection in the detector; the page is left alone here.
            m_model->detector().reconnected = true;
            break;
        case WSMsgType::exitFullScreen:
            // Feeds the model the message as if the page had posted it, with the page's own URL as
            // its origin.
            m_model->onMessageReceived(QStringLiteral(R"({"key":"EXIT_FULL_CHART"})"), m_initialUrl);
            break;
        case WSMsgType::checkChart:
            // A page judged stale is rebuilt. Otherwise the model is asked about a restart with
            // the URL unchanged and no forced reload, and the page stays.
            if (m_model->detector().reloadChartView()) {
                checkWrapper();
            } else {
                onRestartWebServer(false, false);
                Log::d(QStringLiteral("=====chartWrapper===== event:checkChart") + timesText());
            }
            break;
        case WSMsgType::resetWebServer:
        case WSMsgType::rebuildChart:
            checkWrapper();
            break;
        default:
            break;
        }
    });
    m_appState.addOnActiveListener(
        [this](int minutes) {
            // Short absences and hidden charts are skipped: 0 minutes does nothing, 1 minute or
            // more goes on to the resume or rebuild.
            if (minutes < 1 || !isVisible() || !m_model) {
                return;
            }
            if (m_model->chartRemoved()) {
                checkWrapper();
            } else if (WrapperController *controller = m_model->controller()) {
                controller->onResume();
            }
        },
        listenerKey());
    rebuild();
}

ChartWidgetWrapper::~ChartWidgetWrapper()
{
    // Both registrations capture this wrapper, so they end before anything else is torn down.
    m_events.off(listenerKey());
    m_appState.removeOnActiveListener(listenerKey());
    // The host goes first, while the wrapper's members are still whole; the model, which may live
    // on, is then told that it has no controller or ready page.
    delete m_host;
    if (m_model) {
        m_model->setController(nullptr);
        m_model->setWrapperLoaded(false);
        m_model->setChartReady(false);
    }
    Log::d(QStringLiteral("_ChartWidgetWrapper--dispose"));
}

QString ChartWidgetWrapper::listenerKey() const
{
    // The object's address makes the key unique among living wrappers, so removing one wrapper's
    // listeners leaves another's in place.
    return QStringLiteral("ChartWidgetWrapper@") + QString::number(quintptr(this), 16);
}

void ChartWidgetWrapper::initUrl()
{
    if (m_model) {
        m_initialUrl = m_model->initChartUrl();
    }
}

QString ChartWidgetWrapper::timesText() const
{
    // Reads the model without a check, so callers make sure it exists first.
    const ChartDetector &detector = m_model->detector();
    return QStringLiteral(", putBid:") + timeText(detector.lastPushTime) +
           QStringLiteral(", chartDataLoaded:") + timeText(detector.dataLoadedTime) +
           QStringLiteral(", time interval:") + QString::number(detector.secondsDifferenceBid()) + u'.';
}

void ChartWidgetWrapper::rebuild()
{
    // With an unchanged key the present page is kept, which makes repeated calls harmless. To
    // force a new page, renew the key first, as checkWrapper() does.
    if (!m_model || engineFailed() || (m_host && m_hostKey == m_model->identityKey())) {
        return;
    }
    Log::d(QStringLiteral("_ChartWidgetWrapper--build ChartWrapper"));
    delete m_host;
    m_hostKey = m_model->identityKey();
    WebViewHost *host = m_makeHost ? m_makeHost(m_initialUrl, this) : new WebViewHost(m_initialUrl, this);
    m_host = host;
    // The host's callbacks hold guarded pointers, because the model can be destroyed while the
    // host is still alive.
    QPointer<ChartDataModel> model = m_model;
    host->onStateInit = [model](WrapperController *controller) {
        if (model) {
            model->setController(controller);
        }
    };
    host->onMessage = [model](const QString &message, const QUrl &origin) {
        if (model) {
            model->onMessageReceived(message, origin);
        }
    };
    QPointer<ChartWidgetWrapper> self = this;
    host->onPageFinished = [model, self] {
        if (self) {
            // A finished page proves that the engine works, so from here on renderer ends are no
            // longer counted for this wrapper.
            self->m_pageLoadedOnce = true;
            self->m_rendererStartFailures = 0;
        }
        if (model) {
            model->setWrapperLoaded(true);
        }
    };
    // A page whose renderer ended is a page without its chart: rebuilt like
    // one, unless page processes keep ending before any page loaded.
    host->onRendererGone = [model, self, origin = m_initialUrl] {
        // With a limit of 3, the first two ends before any page has loaded report a removed chart
        // to the model, and the third shows the failure message. After one successful load the
        // counter isn't touched and each end is reported as a removed chart.
        if (self && !self->m_pageLoadedOnce && ++self->m_rendererStartFailures >= kRendererStartTries) {
            self->onEngineFailed(QStringLiteral("the page process ended ") +
                                 QString::number(self->m_rendererStartFailures) +
                                 QStringLiteral(" times before a page loaded"));
            return;
        }
        if (model) {
            model->onMessageReceived(QStringLiteral(R"({"key":"CHART_REMOVE"})"), origin);
        }
    };
    host->onEngineFailed = [self](const QString &reason) {
        if (self) {
            self->onEngineFailed(reason);
        }
    };
    host->setGeometry(rect());
    host->show();
    if (m_gate.isOpen()) {
        host->start();
    } else {
        // The host is the connection's receiver, so a host replaced while the gate is closed is
        // disconnected with its deletion and never starts.
        connect(&m_gate, &ChartPageGate::opened, host, &WebViewHost::start, Qt::SingleShotConnection);
    }
}

void ChartWidgetWrapper::onEngineFailed(const QString &reason)
{
    // The first failure wins; later reports would otherwise stack a second label.
    if (engineFailed()) {
        return;
    }
    Log::e(QStringLiteral("_ChartWidgetWrapper--the chart's web engine cannot start: ") + reason);
    if (m_host) {
        // The host may be the caller: it goes once its call has returned.
        m_host->hide();
        m_host->deleteLater();
        // Cleared at once, although the host lives until the event loop runs, so that nothing here
        // uses it in between.
        m_host = nullptr;
    }
    if (m_model) {
        m_model->setController(nullptr);
    }
    // No page will report ready: the panel's loading mark ends here.
    if (const auto &changeLoading = m_model ? m_model->links().changeChartLoadingStates : nullptr) {
        changeLoading(false);
    }
    // From this assignment on engineFailed() is true, and both rebuild() and checkWrapper() return
    // early.
    m_engineMessage = new QLabel(this);
    m_engineMessage->setObjectName(QStringLiteral("chartEngineMessage"));
    m_engineMessage->setAlignment(Qt::AlignCenter);
    m_engineMessage->setWordWrap(true);
    // Without this the label would not paint the Window colour set in retranslateEngineMessage().
    m_engineMessage->setAutoFillBackground(true);
    m_engineMessage->setContentsMargins(24, 0, 24, 0);
    m_engineMessage->setGeometry(rect());
    connect(&Message::instance(), &Message::languageChanged, this,
            &ChartWidgetWrapper::retranslateEngineMessage);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &ChartWidgetWrapper::retranslateEngineMessage);
    // Fills in the first text and colours; the two connections above repeat it on a language or
    // theme change.
    retranslateEngineMessage();
    m_engineMessage->show();
}

void ChartWidgetWrapper::retranslateEngineMessage()
{
    if (!m_engineMessage) {
        return;
    }
    const ThemeData &theme = CurrentTheme::data();
    QPalette palette = m_engineMessage->palette();
    palette.setColor(QPalette::Window, theme.scaffoldColor);
    palette.setColor(
        QPalette::WindowText,
        theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary));
    m_engineMessage->setPalette(palette);
    m_engineMessage->setText(Message::text(QStringLiteral("webview2_uninstall_msg")));
}

void ChartWidgetWrapper::checkWrapper()
{
    if (!m_model || engineFailed()) {
        return;
    }
    // The model stops counting the chart as ready before the old page is replaced.
    m_model->setChartReady(false);
    if (const auto &changeLoading = m_model ? m_model->links().changeChartLoadingStates : nullptr) {
        changeLoading(true);
    }
    // The new key is what makes rebuild() below drop the old host instead of keeping it.
    m_model->renewIdentityKey();
    // Runs before rebuild(), since it refreshes the URL that the new host is made with.
    onRestartWebServer(true);
    Log::d(QStringLiteral("=====reload chartWrapper=====") + timesText());
    // Cleared after the log line above, which still prints the detector's old times.
    m_model->detector().clear();
    rebuild();
}

void ChartWidgetWrapper::onRestartWebServer(bool forceReload, bool rebuildUrl)
{
    if (!m_model) {
        return;
    }
    bool reload = forceReload;
    if (rebuildUrl) {
        const QUrl previous = m_initialUrl;
        initUrl();
        // A changed address counts as a reload even when none was forced: a server back on another
        // port gives a different URL, so reload becomes true.
        reload = reload || previous != m_initialUrl;
    }
    const bool reloadNeeded = m_model->onRestartWebServer(m_initialUrl, reload);
    // When a forced reload gets false from the model, the bars are requested here instead; an
    // unforced call leaves it at the model's answer.
    if (forceReload && !reloadNeeded) {
        m_model->reloadChartBars(QStringLiteral("_ChartWidgetWrapper@onRestartWebServer"));
    }
}

void ChartWidgetWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The host and the failure message are not laid out by Qt, so whichever exists is stretched by
    // hand to the wrapper's new size.
    if (m_host) {
        m_host->setGeometry(rect());
    }
    if (m_engineMessage) {
        m_engineMessage->setGeometry(rect());
    }
}
