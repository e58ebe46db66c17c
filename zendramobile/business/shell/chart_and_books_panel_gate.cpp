#include "business/shell/chart_and_books_panel_gate.h"

#include "bridge/mds/quote_hub.h"
#include "core/models/refresh_intervals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

const QString kQuoteKey = QStringLiteral("chartPageGate");

} // namespace

ChartPageGate::ChartPageGate(QuoteHub &quotes, QObject *parent)
    : QObject(parent)
    , m_quotes(quotes)
    , m_longestHold(new QTimer(this))
{
    m_longestHold->setSingleShot(true);
    connect(m_longestHold, &QTimer::timeout, this, &ChartPageGate::open);
}

void ChartPageGate::holdUntilPricesPainted(QWidget *marketWatch, int longestHoldMs)
{
    m_open = false;
    m_quoteSeen = false;
    m_opening = false;
    m_market = marketWatch;
    qApp->removeEventFilter(this);
    m_quotes.on(kQuoteKey, this, [this](const MarketData &) { onQuote(); });
    // A program that ends while the gate is held starts no page on its way out.
    connect(qApp, &QCoreApplication::aboutToQuit, m_longestHold, &QTimer::stop, Qt::UniqueConnection);
    m_longestHold->start(longestHoldMs);
}

void ChartPageGate::onQuote()
{
    if (m_open || m_quoteSeen) {
        return;
    }
    // Paints are watched only from the first quote on, for the one frame
    // that shows it.
    m_quoteSeen = true;
    qApp->installEventFilter(this);
}

bool ChartPageGate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_opening || m_open || !m_market || !watched->isWidgetType()) {
        return false;
    }
    auto *widget = static_cast<QWidget *>(watched);
    if (widget == m_market || m_market->isAncestorOf(widget)) {
        // Opened a frame later: the paint, the window's flush and what they
        // queued are done before the engine's start takes the thread.
        m_opening = true;
        m_longestHold->start(RefreshInterval::kFrameMs);
    }
    return false;
}

void ChartPageGate::open()
{
    if (m_open) {
        return;
    }
    m_open = true;
    m_opening = false;
    m_longestHold->stop();
    qApp->removeEventFilter(this);
    m_quotes.off(kQuoteKey);
    m_market = nullptr;
    Q_EMIT opened();
}
