/*
 * Keeps a message list for each login, filled from two sides: live messages are pushed to the
 * front, while refreshData asks the trading server for history one page at a time. setup must run
 * first, because the pages arrive as events on the bus; the awaited result of a request is used
 * only to spot a failure. Each request leaves an Outstanding entry. onHistory pairs an answer with
 * its entry, drops it if the list was cleared meanwhile, and otherwise turns its reports into
 * messages through messagesOf. Adding to or replacing a list ends in notify, which calls the
 * observers.
 */
#include "business/books/trade_message_manager.h"

#include "app/global/app_utils.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/books/execution_report_extend.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/dividend_message_model.h"
#include "business/common/trade_message/trade_message_model.h"
#include "business/common/trade_message/transact_message_model.h"
#include "business/common/trade_notice_presenter.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "core/utils/time_utils.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"

#include <qcoro/qcorotask.h>

#include <cmath>
#include <utility>

namespace {

// setup registers the history handler under this key and unSubscribe removes it by the same key,
// so the two must not drift apart.
const QString kReportStreamKey = QStringLiteral("TradeMessageManager._reportStream");
const QString kMessageTimeFormat = QStringLiteral("yyyy.MM.dd HH:mm:ss");

QDateTime endOfDay(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

// The trading server reads a history window on its own wall clock: late in
// the day of a server ahead of this machine, the machine's "today" ends
// before the server's now, and the latest events fell outside the window.
QDateTime serverWallClock(const QDateTime &now, const AppUtils &app)
{
    return TimeUtils::serverWallClock(now, app.timezone());
}

// The hint wins over the description. With neither, the result is an empty string.
QString errorText(const KorrinErrInfo &errInfo)
{
    const QString hint = errInfo.hint.value_or(QString());
    return hint.isEmpty() ? errInfo.desc.value_or(QString()) : hint;
}

// The quantity is passed in and not read from the report, because messagesOf falls back to the
// original quantity when the report's own is zero.
std::shared_ptr<TradeMessageModel> tradeMessage(const ExecutionReport &r, ExecutionMode mode, double quantity)
{
    auto message = std::make_shared<TradeMessageModel>();
    message->lastMsg = ExecutionReportExtend::lastMsg(r, mode);
    message->timeText = TimeUtils::getFormatTimeByDate(r.txTime, kMessageTimeFormat);
    message->tradeQuantity = quantity;
    message->sideStr = ExecutionReportExtend::sideStr(r, mode);
    message->fullIdText = ExecutionReportExtend::fullId(r, mode);
    message->symbol = r.symbol;
    message->errorMsg = errorText(r.errInfo);
    message->event = ExecutionReportExtend::tradeInfoTuple(r).event;
    message->ticketId = r.tktId;
    message->orderId = r.ordId.isEmpty() ? r.clOrdId : r.ordId;
    message->orderType = r.ordType;
    message->action = r.actionType;
    message->tag = r.tagType;
    return message;
}

// The "Reject Enter" of the replacement that a refused cancel-replace never
// placed; the history reports only the refused cancel.
ExecutionReport refusedReplacement(const ExecutionReport &r)
{
    // The caller must have checked replaceOrderRef, which is dereferenced here without a test.
    // Prices, type, side and quantity come from it; symbol, time, ticket and error come from the
    // refused report, so the message shows the wanted order with the reason it was refused.
    const ExecReportOrder &replacement = *r.replaceOrderRef;
    ExecutionReport s;
    s.comment = QStringLiteral("Reject Enter");
    s.refEvent = QStringLiteral("Replace");
    s.execTypeText = QStringLiteral("8");
    s.execType = r.execType;
    s.px = replacement.px;
    s.px2 = replacement.px2;
    s.sl = replacement.sl;
    s.tp = replacement.tp;
    s.ordType = replacement.ordType;
    s.side = replacement.side;
    s.ordQty = replacement.ordQty;
    s.tif = replacement.tif;
    s.actionType = ActionType::order;
    s.sym = r.sym;
    s.symbol = r.symbol;
    s.txTime = r.txTime;
    s.execDst = r.execDst;
    s.mmid = r.mmid;
    s.errInfo = r.errInfo;
    s.ordId = r.origClOrdId;
    s.tktId = r.tktId;
    // The original values repeat the replacement's own, so the built report holds no difference
    // between the two: a replacement at 1.12 has both px and origPx at 1.12.
    s.origSl = replacement.sl;
    s.origTp = replacement.tp;
    s.origPx = replacement.px;
    s.origPx2 = replacement.px2;
    s.origOrderRef = QVariantMap{};
    s.replaceOrderRef = r.replaceOrderRef;
    return s;
}

// The cancel of the order that a replace took the place of; the history
// reports only the replace.
ExecutionReport replacedOrderCancel(const ExecutionReport &r)
{
    // The orig fields of the replace become the current fields here. When a replace moved a price
    // from 1.10 to 1.12, this report has px 1.10.
    ExecutionReport c;
    c.comment = QStringLiteral("Cancel");
    c.execTypeText = QStringLiteral("6");
    c.execType = execTypeFrom(c.execTypeText);
    c.px = r.origPx;
    c.px2 = r.origPx2;
    c.sl = r.origSl;
    c.tp = r.origTp;
    c.ordType = r.origOrdType;
    c.side = r.origSide;
    c.ordQty = r.origOrdQty;
    c.tif = r.origTif;
    c.actionType = ActionType::order;
    c.sym = r.sym;
    c.symbol = r.symbol;
    c.txTime = r.txTime;
    c.execDst = r.execDst;
    c.mmid = r.mmid;
    // The ids cross over: the cancel carries the replaced order's id as its ordId, and the ordId
    // of the replace report as its clOrdId.
    c.ordId = r.origClOrdId;
    c.origClOrdId = r.origClOrdId;
    c.clOrdId = r.ordId;
    c.tktId = r.tktId;
    c.origSl = r.origSl;
    c.origTp = r.origTp;
    c.origOrderRef = QVariantMap{};
    return c;
}

} // namespace

TradeMessageManager::TradeMessageManager(BusinessManager *business, const AppUtils &app,
                                         const SettingsDataManager &settings, Session &session,
                                         EventBus &events, std::shared_ptr<TradeNoticePresenter> notices)
    : m_business(business)
    , m_app(app)
    , m_settings(settings)
    , m_session(&session)
    , m_events(events)
    , m_notices(std::move(notices))
{}

const UserInfo &TradeMessageManager::user() const
{
    // Static because a reference is returned: a local object would be gone by the time the caller
    // reads it.
    static const UserInfo signedOut;
    return m_session ? std::as_const(*m_session).userInfo() : signedOut;
}

TradeMessageManager::~TradeMessageManager()
{
    // The handler on the event bus captures this, so it has to be off the bus before the object
    // goes.
    unSubscribe();
}

QString TradeMessageManager::orCurrent(const QString &login) const
{
    return login.isEmpty() ? user().account : login;
}

void TradeMessageManager::setup()
{
    if (m_subscribed) {
        return;
    }
    m_subscribed = true;
    m_events.on<TradeHistoryRecord>(kReportStreamKey, this,
                                    [this](const TradeHistoryRecord &record) { onHistory(record); });
}

void TradeMessageManager::unSubscribe()
{
    if (m_subscribed) {
        m_events.off(kReportStreamKey);
    }
    m_subscribed = false;
}

void TradeMessageManager::refreshData(bool isLoadMore)
{
    if (!m_subscribed) {
        Log::d(QStringLiteral("TradeMessageManager---refreshData---_reportStream: null"));
        return;
    }
    // The account is fixed here. A switch to another account before the answer comes does not
    // change where the page is filed.
    const QString login = user().account;
    int fetchOffset = 1;
    // Offsets count from 1, so after 50 entries the next page starts at 51. With nothing received
    // yet, a load-more turns into a first page and clears the list as a refresh does.
    if (isLoadMore && m_receivedMap.value(login) > 0) {
        fetchOffset = m_receivedMap.value(login) + 1;
    } else {
        // Clearing raises the login's generation, so it must come before the Outstanding entry
        // records that number; the other way round, the answer to this very request would be
        // dropped.
        clearData(login);
    }

    const QDateTime now = serverWallClock(AppClock::current().currentDateTime(), m_app);
    TradeHistoryRequest request;
    request.acctList = QStringList{login};
    // Each end has its own default, and only the defaults use the server's clock. With the server
    // at 01:30 on the 31st, the window runs from 01:30 on the 1st to 23:59:59 on the 31st.
    request.startTime = startDate.value_or(now.addSecs(-kDefaultWindowSecs));
    request.endTime = endDate.value_or(endOfDay(now.date()));
    request.fetchOffset = fetchOffset;
    request.fetchCnt = kPageSize;
    request.sorting = QStringLiteral("desc");

    QCoro::Task<BizApiRet3> sent;
    if (m_historyQuery) {
        sent = m_historyQuery(request);
    } else {
        KorrinClientAPI *api = m_business ? m_business->api() : nullptr;
        if (!api) {
            return;
        }
        sent = api->queryTradeHistory(request);
    }
    // Entered before the result callback is attached, so that a failure finds the entry it has to
    // remove.
    m_outstanding.append(Outstanding{login, fetchOffset, m_listGeneration.value(login), m_allGeneration});
    // After a success the entry stays until the history event reaches onHistory. Passing this as
    // the context keeps the callback from running once the manager is gone.
    QCoro::connect(std::move(sent), this, [this, login, fetchOffset](const BizApiRet3 &result) {
        if (result.success) {
            return;
        }
        Log::e(QStringLiteral("TradeMessageManager---refreshData---queryTradeHistory: ") + result.message);
        // No answer will come for it.
        for (qsizetype i = 0; i < m_outstanding.size(); ++i) {
            if (m_outstanding[i].login == login && m_outstanding[i].fetchOffset == fetchOffset) {
                m_outstanding.removeAt(i);
                break;
            }
        }
        notify(false);
    });
}

void TradeMessageManager::setupDate(const QDateTime &end, const QDateTime &start)
{
    // Only the calendar day of the end counts: 14:20 becomes 23:59:59 of that day, while the start
    // keeps its time. Nothing is requested here; the window applies from the next refreshData.
    startDate = start;
    endDate = endOfDay(end.date());
}

void TradeMessageManager::onHistory(const TradeHistoryRecord &record)
{
    const TradeHistoryRequest &request = record.request;
    const QString answered = request.acctList.value(0);
    qsizetype index = -1;
    // The oldest match wins. After two quick refreshes both entries have offset 1: the first
    // answer takes the older entry, whose generation is out of date, and is dropped, and the
    // second fills the list. An answer that names no account is matched by offset alone.
    for (qsizetype i = 0; i < m_outstanding.size(); ++i) {
        const Outstanding &sent = m_outstanding.at(i);
        if (sent.fetchOffset == request.fetchOffset && (answered.isEmpty() || sent.login == answered)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        Log::d(QStringLiteral("TradeMessageManager: a history answer nobody waits for, dropped (") +
               answered + QStringLiteral(", offset ") + NumberFormat::integer(request.fetchOffset) +
               QLatin1Char(')'));
        return;
    }
    // Taken off the list before the generation check, so a stale answer uses up its entry too and
    // leaves nothing for a later answer to match by mistake.
    const Outstanding sent = m_outstanding.takeAt(index);
    if (sent.allGeneration != m_allGeneration || sent.listGeneration != m_listGeneration.value(sent.login)) {
        // The list was cleared since the request went out.
        return;
    }
    const QString &login = sent.login;
    m_requestCountMap[login] = m_requestCountMap.value(login) + 1;
    // Counts the entries received, not the messages made from them: a page of 50 entries that
    // gives 45 messages is still a full page for canRequestMore.
    m_lastPageSizeMap[login] = int(record.trdHis.size());

    const ExecutionMode mode = executionModeFrom(m_session ? m_session->executionMode() : QString());
    const QList<TradeMessagePtr> messages = messagesOf(record.trdHis, mode);
    // The received count is updated before reset or addAll, because those call the observers, and
    // one of them may ask for the next page at once. Pages of 50 and then 30 entries leave 80, so
    // a further request would start at 81.
    if (request.fetchOffset == 1) {
        m_receivedMap[login] = int(record.trdHis.size());
        reset(messages, login);
    } else {
        m_receivedMap[login] = m_receivedMap.value(login) + int(record.trdHis.size());
        addAll(messages, login);
    }
}

QList<TradeMessagePtr> TradeMessageManager::messagesOf(const QList<ExecutionReport> &reports,
                                                       ExecutionMode mode)
{
    QList<TradeMessagePtr> messages;
    // Works on a copy, since a refused replace rewrites its report below. Deposits and dividends
    // are settled first and skip the shown test; an order or ticket report gives no message, one
    // or two.
    for (ExecutionReport r : reports) {
        if (r.depoWthd) {
            // An amount that cannot be read or is not finite counts as 0.0, and the entry is still
            // listed. The message takes the record's own mt, not the title worked out from the
            // sign.
            const std::optional<double> amount = NumberFormat::parseDouble(r.depoWthd->amount);
            const Transact transact = depositedWithdrawn(r.depoWthd->ccy, r.settDate,
                                                         amount && std::isfinite(*amount) ? *amount : 0.0);
            messages.append(
                std::make_shared<TransactMessageModel>(transact.text, transact.time, r.depoWthd->mt));
            continue;
        }
        if (r.dividend) {
            const DividendModel &d = *r.dividend;
            auto dividend = std::make_shared<DividendMessageModel>();
            dividend->amount = d.amount;
            dividend->amount2 = d.amount2;
            dividend->exchangeRate = d.exchangeRate;
            dividend->dividendType = d.type;
            dividend->ccy = d.ccy;
            dividend->ccy2 = d.ccy2;
            dividend->side = d.side;
            dividend->amountPerUnit = d.amountPerUnit;
            dividend->qty = d.qty;
            dividend->symbolNameText = d.symbol;
            // The settlement date goes in as received, unlike deposit and order times, which are
            // put into kMessageTimeFormat.
            dividend->timeText = r.settDate;
            dividend->ticketNumber = d.ticketNumber;
            dividend->symbol = r.symbol;
            messages.append(dividend);
            continue;
        }
        if (!ExecutionReportExtend::tradeInfoTuple(r).shown) {
            continue;
        }
        const bool onOrder = r.actionType != ActionType::ticket;
        if (onOrder && r.replaceOrderRef && r.execType == ExecType::Rejected &&
            r.comment == QLatin1String("Reject Cancel") && r.refEvent == QLatin1String("Replace")) {
            // The refused cancel shows the order as it stayed.
            r.px = r.origPx;
            r.px2 = r.origPx2;
            r.sl = r.origSl;
            r.tp = r.origTp;
            r.ordQty = r.origOrdQty;
            r.ordType = r.origOrdType;
            r.side = r.origSide;
            r.tif = r.origTif;
            const ExecutionReport s = refusedReplacement(r);
            // In a newest-first page this puts the refused replacement above the refused cancel,
            // which is appended next.
            messages.append(tradeMessage(s, mode, s.ordQty));
        }
        // A report with a zero quantity shows the original one: 0 with an original of 3 gives 3.
        messages.append(tradeMessage(r, mode, r.ordQty != 0 ? r.ordQty : r.origOrdQty));
        if (onOrder && r.origOrderRef && r.execTypeText == QLatin1String("5") &&
            r.comment == QLatin1String("Replace")) {
            // Appended after the replace, so in a newest-first list the cancel reads as the
            // earlier of the two.
            const ExecutionReport c = replacedOrderCancel(r);
            messages.append(tradeMessage(c, mode, c.ordQty));
        }
    }
    return messages;
}

TradeMessageManager::Transact TradeMessageManager::depositedWithdrawn(const QString &currency,
                                                                      const QString &txTime, double amount)
{
    Transact transact;
    // The sign shows only in the title: -1234.5 gives "Withdrawal" and a text made from 1234.5.
    // Zero counts as a deposit.
    transact.text = currency + QLatin1Char(' ') + StringUtils::getDecimalPrice(2, std::abs(amount));
    transact.title = amount >= 0 ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal");
    QString text = txTime;
    // The parser gets the date without slashes, so 2030/01/15 becomes 20300115. A time it refuses
    // does not cost the message: the current time is used and the text received is logged.
    text.remove(QLatin1Char('/'));
    QDateTime time;
    try {
        time = Util::parseTime(text, false);
    } catch (const WireFormatError &error) {
        Log::e(QStringLiteral("Deposit or withdrawal time not read: ") + txTime);
        time = AppClock::current().currentDateTime();
    }
    transact.time = TimeUtils::getFormatTimeByDate(time, kMessageTimeFormat);
    return transact;
}

void TradeMessageManager::dealDepositedWithdrawn(const QString &currency, const QString &txTime,
                                                 const QString &account, int type, double value)
{
    if (type != 1) {
        return;
    }
    const Transact transact = depositedWithdrawn(currency, txTime, std::isfinite(value) ? value : 0.0);
    // The notice needs the current account and the setting, while keeping the message needs only
    // the current or the default account. A deposit on the default account while another is
    // current is therefore listed without a notice.
    const bool current = account == user().account;
    if (current && m_settings.showOrderEntryMessageOrDefault()) {
        if (m_notices) {
            m_notices->showTradeMessage(transact.title + QLatin1Char(' ') + transact.text);
        }
    }
    if (current || account == user().defaultAccount) {
        // The empty login files the message under the current account, even when the money moved
        // on the default one.
        push(std::make_shared<TransactMessageModel>(transact.text, transact.time, transact.title), QString());
    }
}

void TradeMessageManager::push(TradeMessagePtr message, const QString &login)
{
    pushAll({std::move(message)}, login);
}

void TradeMessageManager::pushAll(const QList<TradeMessagePtr> &messages, const QString &login)
{
    QList<TradeMessagePtr> &list = m_messageMap[orCurrent(login)];
    // New messages go in front in the order given: C, D pushed onto B, A gives C, D, B, A.
    list = messages + list;
    notify(true);
}

void TradeMessageManager::addAll(const QList<TradeMessagePtr> &messages, const QString &login)
{
    m_messageMap[orCurrent(login)].append(messages);
    notify(true);
}

void TradeMessageManager::reset(const QList<TradeMessagePtr> &messages, const QString &login)
{
    m_messageMap[orCurrent(login)] = messages;
    notify(true);
}

void TradeMessageManager::clearData(const std::optional<QString> &account)
{
    if (!account) {
        m_messageMap.clear();
        m_requestCountMap.clear();
        m_receivedMap.clear();
        m_lastPageSizeMap.clear();
        // This one step makes every unanswered request stale, whatever its login, so the counters
        // of the single logins can stay as they are.
        ++m_allGeneration;
        return;
    }
    m_messageMap.remove(*account);
    m_requestCountMap.remove(*account);
    m_receivedMap.remove(*account);
    m_lastPageSizeMap.remove(*account);
    // Counted up and never removed with the rest. If it started again from 0, a late answer to a
    // request sent at 0 would pass the check in onHistory.
    m_listGeneration[*account] = m_listGeneration.value(*account) + 1;
}

void TradeMessageManager::clearAll()
{
    unSubscribe();
    clearData();
    m_outstanding.clear();
    // The observers are dropped without a last call, so they are not told that the lists were
    // emptied.
    m_observers.clear();
    pendingToasts.clear();
}

bool TradeMessageManager::canRequestMore(const QString &login) const
{
    // A login without an answer counts as 0 and gives false. After exactly 100 entries this still
    // says true; an empty answer to the next request then ends the paging.
    return m_lastPageSizeMap.value(login, 0) >= kPageSize;
}

void TradeMessageManager::addObserver(QObject *observer, Observer callback)
{
    if (!observer) {
        return;
    }
    // Adding the same object again replaces its callback. The QPointer beside the raw key is what
    // lets notify recognise an observer that has been destroyed.
    m_observers[observer] = {QPointer<QObject>(observer), std::move(callback)};
}

void TradeMessageManager::removeObserver(QObject *observer)
{
    m_observers.erase(observer);
}

void TradeMessageManager::notify(bool changed)
{
    // The callbacks are copied out before the first is called, because a callback may add or
    // remove observers and so disturb a loop over the map. One removed during the round is still
    // called in it. Entries of destroyed observers are erased on the way.
    QList<Observer> callbacks;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        if (!it->second.first) {
            it = m_observers.erase(it);
            continue;
        }
        callbacks.append(it->second.second);
        ++it;
    }
    for (const Observer &callback : callbacks) {
        if (callback) {
            callback(changed);
        }
    }
}
