/*
 * Holds a page body in a margin-free column and runs one-time work after the first paint.
 * initPostFrame sets a pending flag and asks for a repaint; paintEvent sees the flag and queues
 * runPostFrame, which runs the page's callback and then reports the page ready. Alongside, a timer
 * started by initPostFrame asks for the symbol list again while the client's dictionary is empty.
 * It stops by itself, through dispose or with the object.
 */
#include "business/main/ui/main_state.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/main/main_client_link.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "res/current_theme.h"

#include <QPainter>
#include <QVBoxLayout>

// A passed client wins over `business`; otherwise a link is made around the manager, so m_link is
// never null and is used unchecked later.
MainState::MainState(BusinessManager *business, QuoteHub &quotes, EventBus &events, const AppConfigs &configs,
                     Session &session, SpUtils &preferences, std::shared_ptr<ClientLink> client,
                     const std::shared_ptr<TradeMessageManagerInterface> *tradeMessages, QWidget *parent)
    : QWidget(parent)
    , m_link(client ? std::move(client) : std::make_shared<BusinessManagerLink>(business))
    , m_quotes(quotes)
    , m_events(events)
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_tradeMessages(tradeMessages)
{
    m_scope = new QVBoxLayout(this);
    m_scope->setContentsMargins(0, 0, 0, 0);
    m_scope->setSpacing(0);
}

MainState::~MainState()
{
    cancelSymbolListTimer();
}

void MainState::requestPop()
{
    // The pop scope allows no pop, and its notification does nothing.
    Log::d(QStringLiteral("MainState: pop request ignored"));
}

void MainState::build()
{
    m_viewState.build();
    QWidget *body = buildPopScopeChild();
    // A rebuild may return the same widget: it is then neither deleted here nor added to the
    // column twice below.
    if (m_body && m_body != body) {
        delete m_body;
    }
    m_body = body;
    if (body && m_scope->indexOf(body) < 0) {
        m_scope->addWidget(body);
    }
    update();
}

void MainState::initPostFrame(std::function<void()> callback)
{
    m_postFrameCallback = std::move(callback);
    m_postFramePending = true;
    m_postFrameScheduled = false;
    update();

    m_symbolListQueries = 0;
    // A second registration replaces the running timer, so two never tick side by side.
    cancelSymbolListTimer();
    m_symbolListTimer = new AppTimer(this);
    m_symbolListTimer->setInterval(kSymbolListIntervalMs);
    connect(m_symbolListTimer, &AppTimer::timeout, this, &MainState::onSymbolListTick);
    m_symbolListTimer->start();
}

void MainState::dispose()
{
    cancelSymbolListTimer();
}

void MainState::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().colorScheme.primaryContainer);
    // The scheduled flag keeps paints that come before the queued call has run from queueing it
    // again.
    if (m_postFramePending && !m_postFrameScheduled) {
        // The end of the first frame: after this paint has been handed on.
        m_postFrameScheduled = true;
        QMetaObject::invokeMethod(this, &MainState::runPostFrame, Qt::QueuedConnection);
    }
}

void MainState::runPostFrame()
{
    if (!m_postFramePending) {
        return;
    }
    m_postFramePending = false;
    if (m_postFrameCallback) {
        m_postFrameCallback();
    }
    // Marks the main page ready; a symbol list that waited in Session is
    // published now, once.
    BusinessMsgHandler::onMainPageReady(m_quotes, m_events, m_link->port(), m_configs, m_session,
                                        m_preferences, m_tradeMessages);
    m_postFrameDone = true;
}

void MainState::onSymbolListTick()
{
    ClientLink &client = *m_link;
    // At most two queries go out, at about 10 s and 20 s; the tick at 30 s, or an earlier one that
    // finds the dictionary filled, stops the timer.
    if (m_symbolListQueries < kMaxSymbolListQueries && client.symbolDictionaryEmpty()) {
        ++m_symbolListQueries;
        Log::d(QStringLiteral("MainState: symbol dictionary still empty, querying the symbol list again"));
        client.querySymbolList();
        return;
    }
    cancelSymbolListTimer();
}

void MainState::cancelSymbolListTimer()
{
    if (m_symbolListTimer) {
        m_symbolListTimer->stop();
        // Deletion is deferred because onSymbolListTick gets here from the timer's own signal. The
        // cleared pointer makes repeated cancels harmless.
        m_symbolListTimer->deleteLater();
        m_symbolListTimer = nullptr;
    }
}
