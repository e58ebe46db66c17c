#pragma once

#include "business/books/book_table_types.h"
#include "business/common/trade_message/ticket_action_type.h"
#include "business/common/trade_message/trade_event_type.h"
#include "business/common/trade_message/trade_message_interface.h"
#include "business/history/history_records.h"
#include "business/history/msg_history_data_manager.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppTimer;
class AppUtils;
class Session;
class SettingsDataManager;
class TradeMessageManager;

// The filter kinds of the messages page.
enum class MessageFilterType { event, side, amount, symbol, price };

// The messages page's data: the trade-message manager's date window and
// pages, the one active filter, and the table rows of the current account's
// messages. Registered under "_MessagePageDataManager".
class MessagePageDataManager : public MsgHistoryDataManager
{
    Q_OBJECT
public:
    static inline const QString tag = QStringLiteral("_MessagePageDataManager");
    // A history answer that never comes ends the busy state after this.
    static constexpr int kLoadTimeoutMs = 30000;

    // The active filter; an absent value filters nothing.
    struct Filter
    {
        std::optional<TradeEventType> tradeType;
        std::optional<HistoryOrderSide> side;
        std::optional<QString> amount;
        std::optional<QString> symName;
        std::optional<QString> price;
    };

    // Shows the messages of `messages`, the run's trade-message store. Date
    // windows are on the clock of the time zone `app` (outliving it) tells;
    // the messages' texts follow the account's preferences `accountSettings`,
    // the account and its execution mode the signed-in state `session`.
    MessagePageDataManager(std::shared_ptr<TradeMessageManager> messages, BusinessManager *business,
                           const AppUtils &app, const SettingsDataManager &accountSettings, Session &session,
                           QObject *parent = nullptr);
    ~MessagePageDataManager() override;

    void onReady();
    // The first page of the date window.
    void queryByDate();
    // Start and end of a range (day, week, month) in the trading server's clock.
    void setupDate(DateRangeType range);
    // Replaces the filter when one is given, then rebuilds the rows.
    void queryDataBy(std::optional<Filter> filter = std::nullopt);
    // The next page of history (the table reached its end).
    bool loadMore();
    bool selectTimeCustom() const;
    bool showMiddleExpand() const;
    QStringList middleExpandListValue() const;
    QString middleExpandInitValue() const;
    void setMiddleExpandInitValue();
    void clear() override;

    // The kind's text key ("event", "order_side", "amount", ...).
    static QString filterKey(MessageFilterType kind);
    // "Reject Enter", "All Events", ...: the value the filter keeps and parses.
    static QString eventName(TradeEventType event);
    // The events the event filter offers, in its order.
    static QList<TradeEventType> offeredEvents();
    // Whether a message passes the filter (a price filter reads the message's
    // text as the account's preferences write it).
    bool passes(const TradeMessageInterface &message, const Filter &filter) const;

    MessageFilterType filterKind = MessageFilterType::event;
    QString filterValue;
    QString rangeLabel;
    const Filter &filter() const { return m_filter; }
    bool loaded() const { return m_loaded; }
    const QList<BookRow> &rows() const { return m_rows; }
    const QList<BookTableTitleType> &columns() const { return m_columns; }
    const QList<double> &columnWidths() const { return m_columnWidths; }
    double tableWidth() const { return m_tableWidth; }

private:
    void firstPageRequest();
    void updateData(const QList<TradeMessagePtr> &messages);
    QList<TradeMessagePtr> filteredMessages() const;
    void buildRows(const QList<TradeMessagePtr> &messages);
    void retranslate();
    void setLoaded(bool loaded);

    std::shared_ptr<TradeMessageManager> m_messages;
    const AppUtils &m_app;
    const SettingsDataManager &m_accountSettings;
    Session &m_session;
    QString m_key;
    Filter m_filter;
    bool m_loaded = false;
    bool m_ready = false;
    QList<BookRow> m_rows;
    QList<BookTableTitleType> m_columns;
    QList<double> m_columnWidths;
    double m_tableWidth = 0;
    AppTimer *m_loadTimeout;
};
