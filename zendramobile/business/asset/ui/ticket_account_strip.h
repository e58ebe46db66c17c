#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

class AccountLabel;
class AccountMTValues;
class AccountPageDataManager;
class QScrollArea;
class Session;

// The one-line account strip under the tickets table on MT4/MT5 servers,
// 30 px high; when the line is wider than the page its start goes on two
// lines in a strip 46 px high, and only what is wider still scrolls sideways.
// At the start: "Balance: 1000.0 USD", then equity, required margin,
// available margin and margin level, each "label: value", two blanks apart;
// at the end the open P&L, its value in its cell's colour. It reads what the
// title bar's MT strip reads (AccountMTValues) and is written again only
// when one of those values changes.
class TicketAccountStripWidget final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kTwoLineHeight = 46;
    static constexpr int kSideRoom = 15;
    // The least room between the two ends.
    static constexpr int kEndGap = 24;

    // `session`, the signed-in state whose account's balance is shown,
    // outlives the strip.
    TicketAccountStripWidget(std::shared_ptr<AccountPageDataManager> manager, const Session &session,
                             QWidget *parent = nullptr);

    // The start's text as written (numbers not isolated for Arabic).
    QString startText() const { return m_startText; }
    AccountLabel *startLabel() const { return m_start; }
    // The start's second line; hidden while the start is one line.
    AccountLabel *startSecondLabel() const { return m_startSecond; }
    AccountLabel *profitLabel() const { return m_profitLabel; }
    AccountLabel *profitValue() const { return m_profitValue; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void refresh();
    void fitLines();

    AccountMTValues *m_source;
    QScrollArea *m_scroll;
    AccountLabel *m_start;
    AccountLabel *m_startSecond;
    AccountLabel *m_profitLabel;
    AccountLabel *m_profitValue;
    QString m_startText;
    QStringList m_parts;
};
