#pragma once

#include <QWidget>

#include <memory>

class AccountLabel;
class AccountMTValues;
class AccountPageDataManager;
class QScrollArea;

// The one-line account strip under the tickets table on MT4/MT5 servers,
// 30 px high and scrolling sideways when the line is wider than the page.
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
    static constexpr int kSideRoom = 15;

    explicit TicketAccountStripWidget(std::shared_ptr<AccountPageDataManager> manager,
                                      QWidget *parent = nullptr);

    // The start's text as written (numbers not isolated for Arabic).
    QString startText() const { return m_startText; }
    AccountLabel *startLabel() const { return m_start; }
    AccountLabel *profitLabel() const { return m_profitLabel; }
    AccountLabel *profitValue() const { return m_profitValue; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void refresh();

    AccountMTValues *m_source;
    QScrollArea *m_scroll;
    AccountLabel *m_start;
    AccountLabel *m_profitLabel;
    AccountLabel *m_profitValue;
    QString m_startText;
};
