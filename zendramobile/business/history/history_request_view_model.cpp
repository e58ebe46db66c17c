/*
 * Turns a date range and a page number into table rows and totals, taken from one of two sources
 * picked by the server version. queryDataByDate() fixes the range and requestData() raises the
 * loading flag; then requestBackOffice() awaits an HTTP reply for handleReply(), or
 * requestDataFromMT() sends a query whose answer reaches onMtHistory() over the event bus. Refresh
 * notices pass through a timer that merges bursts into one request for the first page. The attempt
 * number, cancel token and released flag keep outdated HTTP replies away from the shared rows.
 * release() is final: a later query or onReady() does nothing.
 */
#include "business/history/history_request_view_model.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/common/back_office/af_url.h"
#include "business/history/history_presenter.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/mt_trade_record.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

QDateTime startOfDay(const QDate &date)
{
    return QDateTime(date, QTime(0, 0, 0));
}

// The last whole second of the day, so a range that ends today still takes in what closes later
// today.
QDateTime endOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59));
}

bool isMtServer(const AppConfigs &configs)
{
    return configs.serverVersion >= 1;
}

SymbolPtr findSymbol(const BusinessManager *business, const QString &name)
{
    return business ? business->findSymByName(name) : nullptr;
}

// A divisor that is never zero: an unknown symbol or a zero lot size gives 1, which leaves the
// quantity in units. With a lot size of 100000, 250000 units become 2.5 lots; without a symbol
// record they stay 250000.
double lotSizeOf(const SymbolPtr &symbol)
{
    return symbol && symbol->lotSize != 0 ? symbol->lotSize : 1.0;
}

std::optional<int> digitsOf(const SymbolPtr &symbol)
{
    return symbol ? std::optional<int>(symbol->dec) : std::nullopt;
}

// "20240105-13:45:10" -> "2024.01.05 13:45:10"; an unreadable text stays.
QString mtTime(const QString &text)
{
    // The dash is replaced in a copy, so a text that does not parse is returned with its dash.
    // "20240105-13:45:10.123" has a fraction the format does not accept and comes back unchanged.
    QString spaced = text;
    const qsizetype dash = spaced.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        spaced.replace(dash, 1, QLatin1Char(' '));
    }
    const QDateTime parsed = QDateTime::fromString(spaced, QStringLiteral("yyyyMMdd HH:mm:ss"));
    return parsed.isValid() ? parsed.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : text;
}

HistoryOrderSide sideOfDeal(const Ticket &deal)
{
    HistoryOrderSide side = HistoryOrderSide::all;
    if (deal.side == OrderSide::sell) {
        side = HistoryOrderSide::sell;
    } else if (deal.side == OrderSide::buy) {
        side = HistoryOrderSide::buy;
    }
    // Money movements have no buy or sell side, so for them the deal action is used as an index
    // into the MT list of sides. The order of that list must therefore match the numeric values of
    // MtDealAction; an index outside the list leaves the side at all.
    if (deal.recordType == MtTradeRecordType::deal && deal.side == OrderSide::na &&
        deal.dealAction != MtDealAction::na) {
        const QList<HistoryOrderSide> values = HistoryOrderSides::availableValues(true);
        const int position = int(deal.dealAction);
        if (position >= 0 && position < values.size()) {
            side = values.at(position);
        }
    }
    return side;
}

} // namespace

// The bus key contains the object's address, so two live models hold separate subscriptions and
// releasing one leaves the other's in place.
HistoryRequestViewModel::HistoryRequestViewModel(BusinessManager *business, EventBus &events, HttpUtils &http,
                                                 const AppConfigs &configs, const Session &session,
                                                 const SpUtils &preferences,
                                                 std::shared_ptr<HistoryPresenter> presenter, QObject *parent)
    : QObject(parent)
    , m_business(business)
    , m_events(events)
    , m_http(http)
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_presenter(std::move(presenter))
    , m_busKey(QStringLiteral("HistoryRequestViewModel@") + QString::number(quintptr(this), 16))
    , m_refreshTimer(new AppTimer(this))
    , m_mtTimeout(new AppTimer(this))
{
    m_refreshTimer->setSingleShot(true);
    m_mtTimeout->setSingleShot(true);
    // Without a page argument the refresh goes back to page 1, whichever page was shown. The
    // stored dates matter for a custom range only; the other ranges are worked out again from the
    // clock, so a day refresh after midnight moves on to the new day.
    connect(m_refreshTimer, &AppTimer::timeout, this, [this] {
        queryDataByDate(m_preferences.getBool(devModeKey), m_rangeType, m_startDate, m_endDate, std::nullopt,
                        {});
    });
    // Ends the loading state and leaves the rows as they are. An answer that arrives after this is
    // still taken, because onMtHistory() does not look at the loading flag.
    connect(m_mtTimeout, &AppTimer::timeout, this, [this] {
        if (m_isLoading) {
            Log::e(
                QStringLiteral("HistoryRequestViewModel: no trade-history answer from the trading server"));
            m_isLoading = false;
            Q_EMIT changed();
        }
    });
}

HistoryRequestViewModel::~HistoryRequestViewModel()
{
    release();
}

bool HistoryRequestViewModel::refreshPending() const
{
    return m_refreshTimer->isActive();
}

void HistoryRequestViewModel::onReady()
{
    // A second call would request and subscribe again under the same key, and a released model
    // must not come back to life.
    if (m_subscribed || m_released) {
        return;
    }
    m_subscribed = true;
    queryDataByDate(false, DateRangeType::day);
    m_events.on<QString>(m_busKey, this, [this](const QString &text) {
        if (text == BusinessEventText::orderHistoryRefreshData) {
            refreshData();
        } else if (text == BusinessEventText::tradeSettingChanged) {
            // A changed trade setting needs a redraw but no new data, so no request is sent.
            Q_EMIT changed();
            if (onComplete) {
                onComplete();
            }
        }
    });
    // Lot size and digits are copied into the rows when these are built, so a new symbol list
    // means fetching and building them again.
    m_events.on<QList<SymbolPtr>>(m_busKey, this, [this](const QList<SymbolPtr> &) { refreshData(); });
    m_events.on<MtTradeHistory>(m_busKey, this,
                                [this](const MtTradeHistory &history) { onMtHistory(history); });
}

void HistoryRequestViewModel::release()
{
    if (m_released) {
        return;
    }
    // Set before the token is cancelled below, so that a request resuming because of the cancel
    // already finds the model released. It also makes the destructor's call harmless after an
    // explicit release().
    m_released = true;
    m_rows.clear();
    m_events.off(m_busKey);
    m_subscribed = false;
    m_refreshTimer->stop();
    m_mtTimeout->stop();
    if (m_cancelToken) {
        m_cancelToken->cancel();
        m_cancelToken.reset();
    }
    // Drops whatever the callback captured, so the model no longer reaches into the page that set
    // it.
    onComplete = nullptr;
}

void HistoryRequestViewModel::queryDataByDate(bool showToast, DateRangeType rangeType,
                                              std::optional<QDateTime> startDate,
                                              std::optional<QDateTime> endDate,
                                              std::optional<int> selectedPage, Complete complete)
{
    if (m_released) {
        return;
    }
    // The clock is read once, so both ends of the range belong to the same day even when midnight
    // passes during the call.
    const QDateTime now = AppClock::current().currentDateTime();
    const QDateTime today = startOfDay(now.date());
    QDateTime start = today;
    QDateTime end = endOfDay(now.date());
    switch (rangeType) {
    case DateRangeType::all:
        // 365 days back from this moment, keeping the time of day; the other ranges begin at
        // midnight.
        start = now.addSecs(-31'536'000);
        break;
    case DateRangeType::day:
        break;
    case DateRangeType::week:
        // Six days back from midnight, which with today makes seven calendar days: on 10 January
        // the range begins on 4 January.
        start = today.addSecs(-518'400);
        break;
    case DateRangeType::month:
        // 29 days back, so the range spans 30 calendar days including today.
        start = today.addSecs(-2'505'600);
        break;
    case DateRangeType::custom:
        // Custom dates are widened to whole days: 5 March 14:30 as start becomes 00:00:00 and 5
        // March 09:00 as end becomes 23:59:59. A missing or invalid date falls back to today's
        // bound.
        start = startDate && startDate->isValid() ? startOfDay(startDate->date()) : today;
        end = endDate && endDate->isValid() ? endOfDay(endDate->date()) : end;
        break;
    }
    m_isToday = rangeType == DateRangeType::day;
    m_rangeType = rangeType;
    m_startDate = start;
    m_endDate = end;
    requestData(selectedPage.value_or(1), showToast, std::move(complete));
}

void HistoryRequestViewModel::refreshData()
{
    if (m_released) {
        return;
    }
    // Each call starts the delay afresh, so notices at 0, 200 and 400 ms lead to one request at
    // about 900 ms.
    m_refreshTimer->start(kRefreshDelayMs);
}

void HistoryRequestViewModel::requestData(int page, bool showToast, Complete complete)
{
    m_isLoading = true;
    Q_EMIT changed();
    // Pages count from 1; zero or a negative page becomes 1, which also keeps the MT offset below
    // from going negative.
    m_requestPage = std::max(page, 1);
    if (isMtServer(m_configs)) {
        // The MT side takes a row offset instead of a page number: page 3 with 20 rows a page
        // starts at offset 40.
        requestDataFromMT(m_startDate, m_endDate, (m_requestPage - 1) * kPageSize);
        return;
    }
    // The number is raised for every back-office request, and a reply is accepted only while its
    // own number is still the latest.
    requestBackOffice(++m_attempt, showToast, std::move(complete));
}

QCoro::Task<> HistoryRequestViewModel::requestBackOffice(quint64 attempt, bool showToast, Complete complete)
{
    if (m_cancelToken) {
        // The rows of the newer request replace these; the older reply is not wanted.
        m_cancelToken->cancel();
    }
    m_cancelToken = CancelToken::create();
    // The request keeps its own reference, because the member may be reset or replaced while the
    // reply is still on its way.
    const CancelTokenPtr token = m_cancelToken;
    QVariantMap params{
        {QStringLiteral("account"), m_session.userInfo().account},
        {QStringLiteral("pagenum"), QString::number(m_requestPage)},
        {QStringLiteral("pagesize"), QString::number(kPageSize)},
        {QStringLiteral("symbol"), symbol.value_or(QString())},
        {QStringLiteral("sorting"), QStringLiteral("desc")},
    };
    // The day range is sent without dates, so it rests on what the report returns when none are
    // given.
    if (m_rangeType != DateRangeType::day) {
        params.insert(QStringLiteral("beginDateTime"), m_startDate.toString(kDateFormat));
        params.insert(QStringLiteral("endDateTime"), m_endDate.toString(kDateFormat));
    }
    // The model can be destroyed while the coroutine is suspended, so after the co_await members
    // are reached only through this guarded pointer.
    const QPointer<HistoryRequestViewModel> self(this);
    // This model reports its own failures.
    HistoryPresenter *presenter = m_presenter.get();
    if (presenter) {
        // The toasts are off only while the call is being started and are on again before the
        // wait, so requests made elsewhere in the meantime keep theirs.
        presenter->setRequestErrorToastsShown(false);
    }
    QCoro::Task<HttpResponse> call = AF::get(m_http, AFUrl::getClosedTickets(m_session),
                                             {.cancelToken = token, .params = std::move(params)});
    if (presenter) {
        presenter->setRequestErrorToastsShown(true);
    }
    const HttpResponse response = co_await std::move(call);
    // The order matters: the null check has to come before the members are read. A reply dropped
    // here leaves the loading flag and the token to the newer request that owns them.
    if (!self || self->m_released || self->m_attempt != attempt) {
        co_return;
    }
    self->m_cancelToken.reset();
    self->handleReply(response, showToast, complete);
}

void HistoryRequestViewModel::handleReply(const HttpResponse &response, bool showToast,
                                          const Complete &complete)
{
    m_isLoading = false;
    const QString failed = Message::text(QStringLiteral("request_failed"));
    if (response.isClientFailure() || response.data.typeId() != QMetaType::QVariantMap) {
        const bool cancelled = response.exceptionType() == HttpExceptionType::cancel;
        Log::e(
            QStringLiteral("HistoryRequestViewModel: ClosedTickets failed: ") +
            (response.isClientFailure() ? response.exceptionMessage() : QStringLiteral("not a JSON object")));
        // A cancelled request is no failure to the trader, so it gets no toast, though the
        // callbacks still run with false.
        if (!cancelled) {
            Q_EMIT toastRequested(failed);
        }
        Q_EMIT changed();
        if (complete) {
            complete(false, failed);
        }
        if (onComplete) {
            onComplete();
        }
        return;
    }
    const QVariantMap body = response.data.toMap();
    const QVariant messageValue = body.value(QStringLiteral("message"));
    const QString message = messageValue.typeId() == QMetaType::QString ? messageValue.toString() : failed;
    const QVariant codeValue = body.value(QStringLiteral("code"));
    // A missing or non-numeric code counts as 0, which is the success code.
    const qint64 code = HistoryJson::isNumber(codeValue) ? qint64(codeValue.toDouble()) : 0;
    const QVariant dataValue = body.value(QStringLiteral("data"));
    const QVariantMap data = dataValue.typeId() == QMetaType::QVariantMap ? dataValue.toMap() : QVariantMap();

    // Rows are collected locally and swapped in at the end, so an error halfway through the list
    // leaves the displayed table untouched.
    QList<HistoryRow> rows;
    // With any other code the list stays empty, so the table is cleared further down while the
    // totals and paging keep their previous values.
    if (code != 0) {
        Q_EMIT toastRequested(message);
    } else {
        // The totals sit directly in the data object, beside the "Tickets" object that holds the
        // paging and the list.
        auto totals = HistoryTotalModel::fromJson(data);
        std::optional<HistoryPageModel> page;
        std::optional<HistoryReadError> error;
        if (auto *bad = std::get_if<HistoryReadError>(&totals)) {
            error = *bad;
        }
        const QVariant ticketsValue = data.value(QStringLiteral("Tickets"));
        if (!error && ticketsValue.typeId() == QMetaType::QVariantMap) {
            const QVariantMap tickets = ticketsValue.toMap();
            auto paging = HistoryPageModel::fromJson(tickets);
            if (auto *bad = std::get_if<HistoryReadError>(&paging)) {
                error = *bad;
            } else {
                page = std::get<HistoryPageModel>(paging);
            }
            const QVariant list = tickets.value(QStringLiteral("list"));
            const QVariantList elements =
                list.typeId() == QMetaType::QVariantList ? list.toList() : QVariantList();
            for (const QVariant &element : elements) {
                if (error) {
                    break;
                }
                const QVariantMap record = element.toMap();
                // Every element is read as a trade first, because its record type tells which kind
                // it is. A money movement is then read a second time from the same map; other
                // kinds are skipped.
                auto trade = HistoryDataModel::fromJson(record);
                if (auto *bad = std::get_if<HistoryReadError>(&trade)) {
                    error = *bad;
                    break;
                }
                const HistoryDataModel &model = std::get<HistoryDataModel>(trade);
                const QString kind = model.text(HistoryDataModel::recordType).value_or(QString());
                if (kind == QLatin1String("Ticket")) {
                    rows.append(tradeRow(m_business, model));
                } else if (kind == QLatin1String("DepositWithdrawal")) {
                    auto movement = HistoryDepositWithdrawModel::fromJson(record);
                    if (auto *bad = std::get_if<HistoryReadError>(&movement)) {
                        error = *bad;
                        break;
                    }
                    rows.append(std::get<HistoryDepositWithdrawModel>(movement));
                }
            }
        }
        if (error) {
            // Unreadable: what was shown stays.
            Log::e(QStringLiteral("HistoryRequestViewModel: ClosedTickets reply dropped: ") + error->message);
            Q_EMIT changed();
            return;
        }
        // Reached only when everything was readable, so totals, paging and rows change together. A
        // reply without "Tickets" keeps the old paging.
        m_totals = std::get<HistoryTotalModel>(totals);
        if (page) {
            m_pageInfo = page;
        }
    }
    m_rows = rows;
    Q_EMIT changed();
    finish(code == 0, message, showToast, complete);
}

void HistoryRequestViewModel::finish(bool success, const QString &message, bool showToast,
                                     const Complete &complete)
{
    if (showToast) {
        Q_EMIT toastRequested(message);
    }
    // The request's own callback runs before the lasting onComplete hook, and both run after the
    // new rows are in place and announced.
    if (complete) {
        complete(success, message);
    }
    if (onComplete) {
        onComplete();
    }
}

MessageHistoryModel HistoryRequestViewModel::tradeRow(const BusinessManager *business,
                                                      const HistoryDataModel &record)
{
    using F = HistoryDataModel;
    MessageHistoryModel row;
    // One leading '#' is removed before the lookup, since the symbol is searched by its bare name:
    // "#EURUSD" is looked up and shown as "EURUSD".
    QString name = record.text(F::Symbol).value_or(QString());
    if (name.startsWith(QLatin1Char('#'))) {
        name.remove(0, 1);
    }
    row.symbol = name;
    const SymbolPtr symbol = findSymbol(business, name);
    const double closed = record.number(F::QuantityClosed).value_or(0);
    // The table shows lots while the record carries units, so both are kept: 50000 units at a lot
    // size of 100000 give quantity 0.5 and closedQuantity 50000.
    row.quantity = closed / lotSizeOf(symbol);
    row.closedQuantity = closed;
    row.openTime = record.text(F::OpenDate).value_or(QString()) + QLatin1Char(' ') +
                   record.text(F::OpenTime).value_or(QString());
    row.closeTime = record.text(F::DateTime).value_or(QString());
    row.ticketNo = record.text(F::TicketNO);
    const QString side = record.text(F::Side).value_or(QString());
    // Only the first character decides, so "1", "B", "buy" and "Buy" all mean buy. An empty or
    // unknown text leaves the side at its default, all.
    const QChar first = side.isEmpty() ? QChar() : side.front();
    if (first == QLatin1Char('1') || first == QLatin1Char('B') || first == QLatin1Char('b')) {
        row.side = HistoryOrderSide::buy;
    } else if (first == QLatin1Char('2') || first == QLatin1Char('S') || first == QLatin1Char('s')) {
        row.side = HistoryOrderSide::sell;
    }
    row.status = HistoryOrderStatus::closed;
    row.openPL = record.number(F::OpenPL);
    row.closedPL = record.number(F::ClosedPL);
    row.openPrice = record.number(F::AvgOpenPrice);
    row.closePrice = record.number(F::AvgClosePrice);
    row.commission = record.number(F::Commission);
    row.conversionRate = record.number(F::AvgCloseConversionRate);
    row.swap = record.number(F::Swap);
    row.sl = record.number(F::SL);
    row.tp = record.number(F::TP);
    row.digits = digitsOf(symbol);
    row.comment = record.text(F::syscomment);
    return row;
}

void HistoryRequestViewModel::requestDataFromMT(const QDateTime &start, const QDateTime &end, int fetchOffset)
{
    TradeHistoryRequest request;
    request.acctList = QStringList{m_session.userInfo().account};
    request.startTime = start;
    request.endTime = end;
    request.fetchOffset = fetchOffset;
    request.fetchCnt = kPageSize;
    // Started before anything is sent, so the loading state also ends when there is no client to
    // send with.
    m_mtTimeout->start(kMtAnswerTimeoutMs);
    if (m_mtQuery) {
        m_mtQuery(request);
        return;
    }
    KorrinClientAPI *api = m_business ? m_business->api() : nullptr;
    if (!api) {
        return;
    }
    const QPointer<HistoryRequestViewModel> self(this);
    // This result reports only whether the query was accepted or failed; the deals themselves come
    // over the event bus. The loading check keeps a failure quiet once an answer or the time-out
    // has already ended the wait.
    QCoro::connect(api->queryTradeHistory(request), this, [self](const BizApiRet3 &result) {
        if (!result.success && self && self->m_isLoading) {
            Log::e(QStringLiteral("HistoryRequestViewModel: trade-history query failed: ") + result.message);
            self->m_mtTimeout->stop();
            self->m_isLoading = false;
            Q_EMIT self->toastRequested(Message::text(QStringLiteral("request_failed")));
            Q_EMIT self->changed();
        }
    });
}

QList<HistoryRow> HistoryRequestViewModel::mtRows(const BusinessManager *business,
                                                  const MtTradeHistory &history,
                                                  const std::optional<QString> &symbol,
                                                  HistoryTotalModel &totals)
{
    // The sums below dereference the optional fields, so reset() must leave each of them holding a
    // value.
    totals.reset();
    const QString filter = symbol.value_or(QString()).toLower();
    QList<HistoryRow> rows;
    // Walks the deals backwards, so the last one received becomes the first row.
    for (auto it = history.deals.crbegin(); it != history.deals.crend(); ++it) {
        const Ticket &deal = *it;
        // A substring match that ignores case: "usd" keeps EURUSD and USDJPY and drops EURGBP.
        // Skipped deals are left out of the totals too, so the sums match the visible rows.
        if (!filter.isEmpty() && !deal.sym.toLower().contains(filter)) {
            continue;
        }
        switch (deal.dealAction) {
        case MtDealAction::buy:
        case MtDealAction::sell:
            *totals.totalClosedPL += deal.clsPL;
            *totals.totalCommission += deal.opCmsn;
            *totals.totalSwap += deal.storage;
            break;
        case MtDealAction::balance:
            // Withdrawals keep their minus sign: balance deals of 100 and -30 give a deposit total
            // of 100 and a withdrawal total of -30.
            if (deal.clsPL > 0) {
                *totals.totalDeposit += deal.clsPL;
            } else {
                *totals.totalWithdraw += deal.clsPL;
            }
            break;
        default:
            break;
        }
        const SymbolPtr record = findSymbol(business, deal.sym);
        MessageHistoryModel row;
        row.symbol = deal.sym;
        // Opened and closed quantities are added, so a deal that carries just one of them shows
        // that one.
        row.quantity = (deal.opQty + deal.clsQty) / lotSizeOf(record);
        row.closedQuantity = deal.opQty + deal.clsQty;
        row.openTime = mtTime(deal.opTm);
        row.closeTime = mtTime(deal.clsTm);
        row.ticketNo = deal.tktId;
        row.side = sideOfDeal(deal);
        row.status = HistoryOrderStatus::closed;
        // Only a position record gets a floating result; for other records openPL stays absent
        // rather than zero.
        if (deal.recordType == MtTradeRecordType::position) {
            row.openPL = deal.pl;
        }
        row.closedPL = deal.clsPL;
        row.openPrice = deal.opPx;
        row.closePrice = deal.clsPx;
        row.commission = deal.opCmsn;
        row.conversionRate = deal.opCnvRt;
        row.swap = deal.storage;
        row.sl = deal.sl;
        row.tp = deal.tp;
        row.digits = digitsOf(record);
        row.comment = deal.comment;
        rows.append(row);
    }
    return rows;
}

void HistoryRequestViewModel::onMtHistory(const MtTradeHistory &history)
{
    if (m_released) {
        return;
    }
    // Totals are summed into a fresh object, so nothing from an earlier answer is carried over.
    HistoryTotalModel totals;
    m_rows = mtRows(m_business, history, symbol, totals);
    m_totals = totals;
    m_isLoading = false;
    m_mtTimeout->stop();
    // The answer also cancels a refresh that is still waiting out its delay.
    m_refreshTimer->stop();
    Q_EMIT changed();
    if (onComplete) {
        onComplete();
    }
}
