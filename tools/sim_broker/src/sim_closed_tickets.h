#pragma once

#include "sim_back_office.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>
#include <optional>

// The back office's closed-trades report: "ClosedTickets" answers one page of
// a login's closed tickets and money movements in a date range (newest
// first) with the totals of the range, "ClosedTicketsExcel" the whole range
// as a workbook with a totals row. Each login starts with a fixed set of
// records over the last 40 days; tests replace it with their own.
class SimClosedTickets
{
public:
    explicit SimClosedTickets(SimBackOffice &backOffice);

    // The records of a login, each a "list" element; "DateTime" is
    // "yyyy/MM/dd HH:mm:ss" and decides the range.
    void setRecords(const QString &login, const QJsonArray &records);
    // The trades closed on the trading server, newest first, put before the
    // records above (the broker hands its engine's closes in).
    using TradeSource = std::function<QJsonArray(const QString &login)>;
    void setTradeSource(TradeSource source) { m_trades = std::move(source); }
    QJsonArray records(const QString &login);

    // One closed trade as a "Ticket" record; times are the server's (UTC).
    struct Trade
    {
        QString login;
        QString ticket;
        QString clOrdId;
        QString symbol;
        bool buy = true;
        double quantity = 0; // closed
        double openPrice = 0;
        double closePrice = 0;
        double profit = 0;
        QDateTime opened;
        QDateTime closed;
    };
    static QJsonObject tradeRecord(const Trade &trade);
    // The made-up records of a login, around `now`.
    static QJsonArray sampleRecords(const QString &login, const QDateTime &now);

    // The last workbook sent (tests compare the saved file with it).
    QByteArray lastWorkbook() const { return m_lastWorkbook; }
    // Query of the last report request.
    QUrlQuery lastQuery() const { return m_lastQuery; }
    int requestCount() const { return m_requests; }

    // The records of a request: range, symbol and order applied.
    struct Selection
    {
        QJsonArray records;
        QJsonObject totals;
    };
    static Selection select(const QJsonArray &all, const QUrlQuery &query, const QDateTime &now);
    // The workbook of the records: a title row, one row per record, a totals row.
    static QByteArray workbook(const Selection &selection, QString *error);

private:
    SimBackOffice::Answer closedTickets(const SimBackOffice::Call &call);
    SimBackOffice::Answer closedTicketsExcel(const SimBackOffice::Call &call);

    QHash<QString, QJsonArray> m_records;
    TradeSource m_trades;
    QByteArray m_lastWorkbook;
    QUrlQuery m_lastQuery;
    int m_requests = 0;
};
