/*
 * Feeds canned news items to the broker in a ring, one for each timer tick or direct call to
 * pushNext(). The constructor wires and starts the timer, and a running index picks the sample, so
 * the order is the same in each run.
 */
#include "sim_news_desk.h"

#include "sim_broker.h"

namespace {

struct Sample
{
    const char *headline;
    const char *body;
};

const Sample kSamples[] = {
    {"Euro steadies ahead of the central bank decision",
     "<p>The euro held its ground against the dollar as traders waited for the rate decision.</p>"
     "<p>Analysts expect rates to stay unchanged. <a href=\"https://example.com/markets/eur\">More</a></p>"},
    {"Gold edges higher as yields ease",
     "<p>Gold rose for a second session while bond yields slipped.</p><p>Spot gold gained 0.4%.</p>"},
    {"Sterling slips after weaker retail sales",
     "<p>The pound fell after retail sales missed forecasts.</p>"},
    {"Oil extends gains on supply worries",
     "<p>Crude prices climbed for a third day.</p><p>Inventories fell more than expected.</p>"},
    {"Yen weakens as risk appetite returns", "<p>The yen eased against major currencies.</p>"},
    {"Stocks open mixed before inflation data",
     "<p>Equity markets were mixed at the open.</p><p>Inflation figures are due later in the day.</p>"},
};

} // namespace

SimNewsDesk::SimNewsDesk(SimBroker &broker, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_broker(broker)
{
    connect(&m_timer, &QTimer::timeout, this, &SimNewsDesk::pushNext);
    // The first item goes out only after one full interval; call pushNext() for one at once.
    m_timer.start(intervalMs);
}

void SimNewsDesk::pushNext()
{
    const int count = int(std::size(kSamples));
    // With six samples, the call where m_next is 6 wraps to index 0 and sends "sim-news-0" with
    // its first text again.
    const Sample &sample = kSamples[m_next % count];
    m_broker.pushNews(QStringLiteral("sim-news-%1").arg(m_next % count), QString::fromUtf8(sample.headline),
                      QString::fromUtf8(sample.body));
    ++m_next;
}
