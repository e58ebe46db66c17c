/*
 * Answers the back office's two closed-ticket reports, one as pages of JSON and one as an xlsx
 * workbook. Both handlers check the account, collect its records, have select() filter, sort and
 * total them, and then cut a page or fill a sheet. A record is a flat JSON object, a ticket or a
 * money movement as its recordType tells, and its DateTime text is what the range and the sort
 * work on. Stored records are kept per login and are made up on first use unless setRecords() came
 * before.
 */
#include "sim_closed_tickets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// FullyDecoded turns 08%3A30 back into 08:30, which the time parser needs. A missing key gives an
// empty string.
QString query(const QUrlQuery &q, const char *key)
{
    return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

// Invalid when the field is missing or in another layout; select() then drops the record.
QDateTime timeOf(const QJsonObject &record)
{
    return QDateTime::fromString(record.value(QLatin1String("DateTime")).toString(), kTimeFormat);
}

bool isTicket(const QJsonObject &record)
{
    return record.value(QLatin1String("recordType")).toString() == QLatin1String("Ticket");
}

double number(const QJsonObject &record, const char *key)
{
    return record.value(QLatin1String(key)).toDouble();
}

} // namespace

SimClosedTickets::SimClosedTickets(SimBackOffice &backOffice)
{
    backOffice.addRoute(QStringLiteral("GET"), QStringLiteral("/v1/report/account/ClosedTickets"), true,
                        [this](const SimBackOffice::Call &call) { return closedTickets(call); });
    backOffice.addRoute(QStringLiteral("GET"), QStringLiteral("/v1/report/account/ClosedTicketsExcel"), true,
                        [this](const SimBackOffice::Call &call) { return closedTicketsExcel(call); });
}

// Replaces what was stored. An empty array counts as stored too, which keeps the sample records
// away; trades from the trade source are still reported.
void SimClosedTickets::setRecords(const QString &login, const QJsonArray &records)
{
    m_records.insert(login, records);
}

QJsonArray SimClosedTickets::records(const QString &login)
{
    // Samples are stored at the first request, so their times stay fixed while a client fetches
    // page after page.
    if (!m_records.contains(login)) {
        m_records.insert(login, sampleRecords(login, QDateTime::currentDateTime()));
    }
    if (!m_trades) {
        return m_records.value(login);
    }
    // Trades are asked for afresh on each call. Their place in front matters only for equal times,
    // because select() sorts.
    QJsonArray all = m_trades(login);
    for (const QJsonValue &record : m_records.value(login)) {
        all.append(record);
    }
    return all;
}

// Uses the same field names as the sample tickets, so select() and workbook() treat both alike. A
// record covers one closed part, so the averages equal the single prices and the quantity closed
// equals the quantity.
QJsonObject SimClosedTickets::tradeRecord(const Trade &trade)
{
    // The report's range is in local time, so the times are converted before they become text
    // without a zone.
    const QDateTime opened = trade.opened.toLocalTime();
    const QDateTime closed = trade.closed.toLocalTime();
    // Rounded to cents, halves away from zero: -0.125 becomes -12.5, then -13, then -0.13.
    const double pl = std::round(trade.profit * 100) / 100;
    return QJsonObject{
        {QStringLiteral("SettlementDate"), closed.toString(QStringLiteral("yyyy/MM/dd"))},
        {QStringLiteral("TicketNO"), trade.ticket},
        {QStringLiteral("Account"), trade.login},
        {QStringLiteral("OpenDate"), opened.toString(QStringLiteral("yyyy/MM/dd"))},
        {QStringLiteral("OpenTime"), opened.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("ClOrderID"), trade.clOrdId},
        {QStringLiteral("Side"), trade.buy ? QStringLiteral("B") : QStringLiteral("S")},
        {QStringLiteral("Quantity"), trade.quantity},
        {QStringLiteral("Symbol"), trade.symbol},
        {QStringLiteral("OpenPrice"), trade.openPrice},
        {QStringLiteral("OpenConversionRate"), 1.0},
        {QStringLiteral("AvgOpenPrice"), trade.openPrice},
        {QStringLiteral("AvgOpenConversionRate"), 1.0},
        {QStringLiteral("SL"), 0.0},
        {QStringLiteral("TP"), 0.0},
        {QStringLiteral("LastUpdatedDate"), closed.toString(QStringLiteral("yyyy/MM/dd"))},
        {QStringLiteral("LastUpdateTime"), closed.toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("LastMarketPrice"), trade.closePrice},
        {QStringLiteral("LastConversionRate"), 1.0},
        {QStringLiteral("OpenPL"), 0.0},
        {QStringLiteral("QuantityClosed"), trade.quantity},
        {QStringLiteral("AvgClosePrice"), trade.closePrice},
        {QStringLiteral("AvgCloseConversionRate"), 1.0},
        {QStringLiteral("ClosedPL"), pl},
        {QStringLiteral("PL"), pl},
        {QStringLiteral("Commission"), 0.0},
        {QStringLiteral("Swap"), 0.0},
        {QStringLiteral("SwapClose"), 0.0},
        {QStringLiteral("comment"), QStringLiteral("")},
        {QStringLiteral("syscomment"), QStringLiteral("")},
        {QStringLiteral("DateTime"), closed.toString(kTimeFormat)},
        {QStringLiteral("recordType"), QStringLiteral("Ticket")},
    };
}

// Each value follows from the index, the login and now, so the set is predictable: 40 tickets and
// 5 money movements, with totals of 3000 in deposits, 500 in withdrawals and -100 in commission.
QJsonArray SimClosedTickets::sampleRecords(const QString &login, const QDateTime &now)
{
    static const char *const symbols[] = {"EUR/USD", "GBP/USD", "#XAUUSD", "USD/JPY"};
    static const double prices[] = {1.0850, 1.2650, 2350.00, 151.50};
    QJsonArray records;
    // 45 records: one every 21 hours back from now, a deposit or withdrawal every ninth.
    for (int i = 0; i < 45; ++i) {
        // The newest record closed 10 minutes before now, the next 21 hours and 10 minutes before,
        // the oldest about 38.5 days back. Just after midnight today's report has none of them,
        // since the newest then falls on the day before.
        const QDateTime closed = now.addSecs(-qint64(i) * 21 * 3600 - 600);
        const QDateTime opened = closed.addSecs(-5400);
        // Picks indexes 4, 13, 22, 31 and 40; i / 9 then alternates deposit and withdrawal,
        // starting with a deposit. Amounts are positive in both cases, so the type alone gives the
        // direction.
        if (i % 9 == 4) {
            const bool deposit = (i / 9) % 2 == 0;
            records.append(QJsonObject{
                {QStringLiteral("NO"), i + 1},
                {QStringLiteral("agent"), QStringLiteral("")},
                {QStringLiteral("amount"), deposit ? 1000.0 : 250.0},
                {QStringLiteral("Id"), QStringLiteral("DW") + QString::number(7000 + i)},
                {QStringLiteral("txntime"), closed.toString(QStringLiteral("HH:mm:ss"))},
                {QStringLiteral("type"), deposit ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal")},
                {QStringLiteral("txndate"), closed.toString(QStringLiteral("yyyy/MM/dd"))},
                {QStringLiteral("account"), login},
                {QStringLiteral("DateTime"), closed.toString(kTimeFormat)},
                {QStringLiteral("recordType"), QStringLiteral("DepositWithdrawal")},
                {QStringLiteral("comment"),
                 deposit ? QStringLiteral("Bank transfer") : QStringLiteral("Card payout")},
                {QStringLiteral("Dividend"), QJsonObject{}},
                {QStringLiteral("ccy"), QStringLiteral("USD")},
            });
            continue;
        }
        const int s = i % 4;
        const bool buy = i % 3 != 0;
        const double open = prices[s];
        // The move is sized to the price level. Even indexes close above the open price and odd
        // ones below; since s has the parity of i, EUR/USD and #XAUUSD rise while GBP/USD and
        // USD/JPY fall.
        const double step = s == 2 ? 1.5 : (s == 3 ? 0.12 : 0.0012);
        const double close = open + (i % 2 == 0 ? step : -step);
        const double quantity = s == 2 ? 100.0 * (1 + i % 3) : 10000.0 * (1 + i % 5);
        // Index 1 buys 20000 GBP/USD at 1.2650 and closes at 1.2638: -0.0012 * 20000 = -24.00.
        // USD/JPY earns yen, so it is divided by the closing price to get dollars: index 3 sells
        // 40000 at 151.50, closes at 151.38, makes 4800 yen and reports 31.71.
        const double pl =
            std::round((buy ? close - open : open - close) * quantity * (s == 3 ? 1 / close : 1) * 100) / 100;
        // The stop lies two steps on the losing side, the target one step on the winning side.
        // Only GBP/USD records show the stop and only #XAUUSD ones the target; the others carry 0.
        const double sl = buy ? open - 2 * step : open + 2 * step;
        const double tp = buy ? open + step : open - step;
        records.append(QJsonObject{
            {QStringLiteral("SettlementDate"), closed.toString(QStringLiteral("yyyy/MM/dd"))},
            {QStringLiteral("TicketNO"), QString::number(880000 + i)},
            {QStringLiteral("Account"), login},
            {QStringLiteral("OpenDate"), opened.toString(QStringLiteral("yyyy/MM/dd"))},
            {QStringLiteral("OpenTime"), opened.toString(QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("ClOrderID"), QString::number(660000 + i)},
            {QStringLiteral("Side"), buy ? QStringLiteral("B") : QStringLiteral("S")},
            {QStringLiteral("Quantity"), quantity},
            {QStringLiteral("Symbol"), QLatin1String(symbols[s])},
            {QStringLiteral("OpenPrice"), open},
            {QStringLiteral("OpenConversionRate"), 1.0},
            {QStringLiteral("AvgOpenPrice"), open},
            {QStringLiteral("AvgOpenConversionRate"), 1.0},
            {QStringLiteral("SL"), i % 4 == 1 ? sl : 0.0},
            {QStringLiteral("TP"), i % 4 == 2 ? tp : 0.0},
            {QStringLiteral("LastUpdatedDate"), closed.toString(QStringLiteral("yyyy/MM/dd"))},
            {QStringLiteral("LastUpdateTime"), closed.toString(QStringLiteral("HH:mm:ss"))},
            {QStringLiteral("LastMarketPrice"), close},
            {QStringLiteral("LastConversionRate"), 1.0},
            {QStringLiteral("OpenPL"), 0.0},
            {QStringLiteral("QuantityClosed"), quantity},
            {QStringLiteral("AvgClosePrice"), close},
            {QStringLiteral("AvgCloseConversionRate"), 1.0},
            {QStringLiteral("ClosedPL"), pl},
            {QStringLiteral("PL"), pl},
            {QStringLiteral("Commission"), -2.5},
            {QStringLiteral("Swap"), i % 5 == 0 ? -0.75 : 0.0},
            {QStringLiteral("SwapClose"), 0.0},
            {QStringLiteral("comment"), QStringLiteral("")},
            {QStringLiteral("syscomment"), i % 7 == 3 ? QStringLiteral("RISK_OCO") : QStringLiteral("")},
            {QStringLiteral("DateTime"), closed.toString(kTimeFormat)},
            {QStringLiteral("recordType"), QStringLiteral("Ticket")},
        });
    }
    return records;
}

// Shared by both reports. The totals cover the whole selection and are taken before paging, so
// they do not depend on the page asked for.
SimClosedTickets::Selection SimClosedTickets::select(const QJsonArray &all, const QUrlQuery &q,
                                                     const QDateTime &now)
{
    // Without a range the report is today's.
    QDateTime from(now.date(), QTime(0, 0, 0));
    QDateTime to(now.date(), QTime(23, 59, 59));
    // Each bound is replaced on its own: with only beginDateTime given, the range still ends at
    // the last second of today.
    if (q.hasQueryItem(QStringLiteral("beginDateTime"))) {
        from = QDateTime::fromString(query(q, "beginDateTime"), kTimeFormat);
    }
    if (q.hasQueryItem(QStringLiteral("endDateTime"))) {
        to = QDateTime::fromString(query(q, "endDateTime"), kTimeFormat);
    }
    const QString symbol = query(q, "symbol").toLower();
    QList<QJsonObject> picked;
    for (const QJsonValue &value : all) {
        const QJsonObject record = value.toObject();
        const QDateTime time = timeOf(record);
        if (!time.isValid() || time < from || time > to) {
            continue;
        }
        // Matches part of the name, ignoring case: usd finds EUR/USD and #XAUUSD. Money movements
        // drop out when this filter is set, so the deposit and withdrawal totals are then 0.
        if (!symbol.isEmpty() &&
            (!isTicket(record) ||
             !record.value(QLatin1String("Symbol")).toString().toLower().contains(symbol))) {
            continue;
        }
        picked.append(record);
    }
    // Anything but asc, a missing value included, means newest first.
    const bool ascending = query(q, "sorting") == QLatin1String("asc");
    // Stable, so records of the same second keep the order records() gave them and do not change
    // places between pages.
    std::stable_sort(picked.begin(), picked.end(), [ascending](const QJsonObject &a, const QJsonObject &b) {
        return ascending ? timeOf(a) < timeOf(b) : timeOf(a) > timeOf(b);
    });
    double profitLoss = 0, deposit = 0, withdraw = 0, commission = 0, swap = 0;
    Selection selection;
    for (const QJsonObject &record : std::as_const(picked)) {
        selection.records.append(record);
        if (isTicket(record)) {
            profitLoss += number(record, "ClosedPL");
            commission += number(record, "Commission");
            swap += number(record, "Swap");
        } else if (record.value(QLatin1String("type")).toString() == QLatin1String("Deposit")) {
            deposit += number(record, "amount");
        } else {
            withdraw += number(record, "amount");
        }
    }
    const auto cents = [](double value) {
        return std::round(value * 100) / 100;
    };
    // Rounding the sums removes the residue of adding doubles. NetTotal leaves out commission and
    // swap: 120.50 profit, 1000 paid in and 250 paid out give 870.50.
    selection.totals = QJsonObject{
        {QStringLiteral("TotalProfitLoss"), cents(profitLoss)},
        {QStringLiteral("TotalDeposit"), cents(deposit)},
        {QStringLiteral("TotalWithdraw"), cents(withdraw)},
        {QStringLiteral("NetTotal"), cents(profitLoss + deposit - withdraw)},
        {QStringLiteral("TotalCommission"), cents(commission)},
        {QStringLiteral("TotalSwap"), cents(swap)},
        {QStringLiteral("TotalClosedPL"), cents(profitLoss)},
    };
    return selection;
}

SimBackOffice::Answer SimClosedTickets::closedTickets(const SimBackOffice::Call &call)
{
    ++m_requests;
    m_lastQuery = call.http.query;
    const QString login = query(call.http.query, "account");
    if (login != call.login) {
        return {5, QStringLiteral("Param is invalid."), QJsonValue()};
    }
    bool pageOk = false;
    bool sizeOk = false;
    const int pageNum = query(call.http.query, "pagenum").toInt(&pageOk);
    const int pageSize = query(call.http.query, "pagesize").toInt(&sizeOk);
    // A missing or non-numeric value fails toInt(), so both paging parameters are required, and
    // pages count from 1. The lower bound on pageSize also keeps the division below from dividing
    // by zero.
    if (!pageOk || !sizeOk || pageNum < 1 || pageSize < 1) {
        return {5, QStringLiteral("Param is invalid."), QJsonValue()};
    }
    const Selection selection = select(records(login), call.http.query, QDateTime::currentDateTime());
    const int total = int(selection.records.size());
    // Rounds up: 45 records at 20 a page give 64 / 20 = 3 pages, the last holding indexes 40 to
    // 44. No records give 0 pages, and page 1 is then first and last at once. A page past the end
    // gets an empty list, not an error.
    const int pages = (total + pageSize - 1) / pageSize;
    QJsonArray list;
    for (int i = (pageNum - 1) * pageSize; i < total && i < pageNum * pageSize; ++i) {
        list.append(selection.records.at(i));
    }
    QJsonObject tickets{
        {QStringLiteral("total"), total},
        {QStringLiteral("pages"), pages},
        {QStringLiteral("size"), int(list.size())},
        {QStringLiteral("hasNextPage"), pageNum < pages},
        {QStringLiteral("isLastPage"), pageNum >= pages},
        {QStringLiteral("hasPreviousPage"), pageNum > 1},
        {QStringLiteral("pageSize"), pageSize},
        {QStringLiteral("isFirstPage"), pageNum == 1},
        {QStringLiteral("pageNum"), pageNum},
        {QStringLiteral("list"), list},
    };
    QJsonObject data = selection.totals;
    data.insert(QStringLiteral("Tickets"), tickets);
    return {0, QStringLiteral("success"), data};
}

// Goes through a file in a temporary folder, which is removed with its content when dir leaves
// scope. Failures return empty bytes with the reason in *error, so that pointer must not be null.
QByteArray SimClosedTickets::workbook(const Selection &selection, QString *error)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QByteArray path = QDir(dir.path()).filePath(QStringLiteral("report.xlsx")).toLocal8Bit();
    lxw_workbook *book = workbook_new(path.constData());
    if (!book) {
        *error = QStringLiteral("the workbook could not be made");
        return {};
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "History");
    static const char *const titles[] = {"Ticket", "Open Time",    "Side",       "Quantity",
                                         "Symbol", "Open Price",   "Close Time", "Close Price",
                                         "SL",     "TP",           "Conv. Rate", "Commission",
                                         "Swap",   "Realized P/L", "Comment"};
    // The column numbers used below are positions in titles; inserting a title means renumbering
    // them.
    for (lxw_col_t c = 0; c < std::size(titles); ++c) {
        worksheet_write_string(sheet, 0, c, titles[c], nullptr);
    }
    // Row 0 holds the titles. The lambdas capture row by reference and so write to whichever row
    // the loop has reached.
    lxw_row_t row = 1;
    const auto text = [&](lxw_col_t c, const QJsonObject &record, const char *key) {
        worksheet_write_string(sheet, row, c,
                               record.value(QLatin1String(key)).toString().toUtf8().constData(), nullptr);
    };
    const auto value = [&](lxw_col_t c, double v) {
        worksheet_write_number(sheet, row, c, v, nullptr);
    };
    for (const QJsonValue &element : selection.records) {
        const QJsonObject r = element.toObject();
        if (isTicket(r)) {
            text(0, r, "TicketNO");
            worksheet_write_string(sheet, row, 1,
                                   (r.value(QLatin1String("OpenDate")).toString() + QLatin1Char(' ') +
                                    r.value(QLatin1String("OpenTime")).toString())
                                       .toUtf8()
                                       .constData(),
                                   nullptr);
            text(2, r, "Side");
            value(3, number(r, "QuantityClosed"));
            text(4, r, "Symbol");
            value(5, number(r, "AvgOpenPrice"));
            text(6, r, "DateTime");
            value(7, number(r, "AvgClosePrice"));
            value(8, number(r, "SL"));
            value(9, number(r, "TP"));
            value(10, number(r, "AvgCloseConversionRate"));
            value(11, number(r, "Commission"));
            value(12, number(r, "Swap"));
            value(13, number(r, "ClosedPL"));
            text(14, r, "syscomment");
        } else {
            // A money movement borrows ticket columns: its type stands under Side, its currency
            // under Symbol, its amount under Realized P/L. The total of that last column below
            // counts tickets only.
            text(1, r, "DateTime");
            text(2, r, "type");
            text(4, r, "ccy");
            value(13, number(r, "amount"));
            text(14, r, "comment");
        }
        ++row;
    }
    const QJsonObject &t = selection.totals;
    // row is now the first free one, directly under the titles when nothing was selected. The
    // footer takes two rows; the withdrawal sum is written without value(), which is bound to row.
    worksheet_write_string(sheet, row, 0, "Total", nullptr);
    worksheet_write_string(sheet, row, 10, "Deposit", nullptr);
    value(11, t.value(QLatin1String("TotalDeposit")).toDouble());
    worksheet_write_string(sheet, row + 1, 10, "Withdrawal", nullptr);
    worksheet_write_number(sheet, row + 1, 11, t.value(QLatin1String("TotalWithdraw")).toDouble(), nullptr);
    value(12, t.value(QLatin1String("TotalSwap")).toDouble());
    value(13, t.value(QLatin1String("TotalProfitLoss")).toDouble());
    // The file is written here, so it can be read only after this call. The call also frees book
    // and sheet, which must not be used afterwards.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(closed));
        return {};
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    return file.readAll();
}

// Takes the same range, symbol and sorting as the JSON report but reads no paging parameters, so
// the workbook holds the whole selection. When writing fails, m_lastWorkbook keeps its earlier
// content.
SimBackOffice::Answer SimClosedTickets::closedTicketsExcel(const SimBackOffice::Call &call)
{
    ++m_requests;
    m_lastQuery = call.http.query;
    const QString login = query(call.http.query, "account");
    if (login != call.login) {
        return {5, QStringLiteral("Param is invalid."), QJsonValue()};
    }
    const Selection selection = select(records(login), call.http.query, QDateTime::currentDateTime());
    QString error;
    const QByteArray bytes = workbook(selection, &error);
    if (bytes.isEmpty()) {
        return {500, QStringLiteral("The report could not be written: ") + error, QJsonValue()};
    }
    m_lastWorkbook = bytes;
    SimBackOffice::Answer answer;
    answer.raw = bytes;
    answer.contentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    return answer;
}
