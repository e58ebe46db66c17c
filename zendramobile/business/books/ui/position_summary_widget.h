#pragma once

#include "business/books/position_summary_values.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <array>

class CommonScrollIndicator;
class EventBus;
class QLabel;
class QSpacerItem;
class QScrollArea;
class Session;

// The strip above the positions book: "Summary", then the current account's
// net position value, open P/L, closed P/L and P/L, each green above 0, red
// below and grey at 0. Its gaps narrow when the texts need the room; only a
// window too narrow even for that scrolls it sideways with its arrows. The
// figures follow the account's values and the positions book's refreshes
// (already coalesced), never each quote; a refresh that changes no text
// draws nothing.
class PositionSummaryWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 47;
    static constexpr double kArrowStep = 150;
    static constexpr double kArrowEndInset = 15;
    // The room around the texts: 15 before the title, 175 after it, 8 between
    // an item's title and value and 64 after each item (478 in all); the gaps
    // after the title and the items narrow down to kMinGap.
    static constexpr double kStartPadding = 15;
    static constexpr double kTitleGap = 175;
    static constexpr double kValueGap = 8;
    static constexpr double kItemGap = 64;
    static constexpr double kMinGap = 16;

    using Values = PositionSummaryValues;

    // The figures are read of the client `business` holds (none: 0) for the
    // account signed in to `session`, and read again on each account update
    // of the session's trading-server events `events`; both outlive the widget.
    PositionSummaryWidget(const BusinessManager *business, EventBus &events, const Session &session,
                          QWidget *parent = nullptr);
    ~PositionSummaryWidget() override;

    // The figures of an account (0 where it has no values yet).
    static Values valuesOf(const BusinessManager *business, const QString &account)
    {
        return PositionSummaryValues::of(business, account);
    }
    // The title keys, in order.
    static const std::array<QString, 4> &titleKeys();

    // Reads the current account's figures again.
    void refresh();
    QString valueText(int index) const;
    QString titleText(int index) const;
    // The width the row needs: its texts and its gaps as they are now.
    double contentWidth() const;
    QLabel *valueLabel(int index) const { return m_values.value(index); }
    bool arrowsShown() const;
    CommonScrollIndicator *arrows() const { return m_arrows; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const BusinessManager *m_business;
    EventBus &m_events;
    const Session &m_session;
    void retranslate();
    void applyStyles();
    void relayout();
    double textsWidth() const;

    QString m_busKey;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QLabel *m_title;
    QList<QLabel *> m_titles;
    QList<QLabel *> m_values;
    QList<QSpacerItem *> m_gaps;
    std::array<double, 4> m_shown{};
    CommonScrollIndicator *m_arrows;
};
