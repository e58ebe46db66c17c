#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;
class QuoteHub;

// Holds the chart's pages back while a new main window waits for its first
// prices. Making the first page starts the web engine, a UI-thread task of
// about a second; held, it runs once the market watch has painted after the
// first quote (or, when no quote comes, after the longest hold), so nothing
// of the engine runs between the sign-in and the prices on screen. Open
// unless a panel holds it. The session context holds the one its panels and
// chart pages share:
//
//     context.chartPageGate.holdUntilPricesPainted(marketWatch);   // the chart-and-books panel
//     if (gate.isOpen()) start(); else connect(&gate, &ChartPageGate::opened, ...);   // a chart page
class ChartPageGate : public QObject
{
    Q_OBJECT
public:
    // `quotes`: the hub whose first quote starts the watch for the paint.
    explicit ChartPageGate(QuoteHub &quotes, QObject *parent = nullptr);

    // With no quote at all (or no market watch shown) the chart still comes.
    static constexpr int kLongestHoldMs = 5000;

    bool isOpen() const { return m_open; }
    // Closes the gate until a frame after `marketWatch` (or a widget inside
    // it) has painted after a quote, or until `longestHoldMs` passed.
    void holdUntilPricesPainted(QWidget *marketWatch, int longestHoldMs = kLongestHoldMs);
    // Opens the gate at once (a no-op when open).
    void open();

Q_SIGNALS:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onQuote();

    QuoteHub &m_quotes;
    bool m_open = true;
    bool m_quoteSeen = false;
    bool m_opening = false;
    QPointer<QWidget> m_market;
    QTimer *m_longestHold;
};
