/*
 * Shows the trade messages of the current account as a table with a filter and a date range,
 * loading them in pages. onReady subscribes to settings, account, message and language changes and
 * sends the first request; clear ends the work and allows another onReady. A request puts the page
 * in a busy state, and when the message store reports back, queryDataBy runs the stored messages
 * through the current filter and rebuilds all rows. The filter is held twice, as the kind and text
 * on display and as the m_filter that passes tests, so both have to change together.
 */
#include "business/history/message_page_data_manager.h"

#include "app/global/app_utils.h"
#include "business/books/trade_message_manager.h"
#include "business/common/buses/account_changed_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/common/trade_message/trade_message_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QFont>
#include <QFontMetricsF>

#include <array>
#include <cmath>

namespace {

using T = BookTableTitleType;
// Smallest width of the message column, in pixels, before the margin is added.
constexpr double kMinMessageWidth = 50;

double numberOf(const QString &text)
{
    // Empty or unreadable text counts as 0.
    return NumberFormat::parseDouble(text.trimmed()).value_or(0);
}

bool isMovement(const TradeMessageInterface &message)
{
    // Deposits and withdrawals are left out as soon as an amount or symbol filter is set, even if
    // their values would match.
    const TradeEventType event = message.tradeEventType();
    return event == TradeEventType::deposit || event == TradeEventType::withdrawal;
}

// Each event's name on this page: composed in English, never looked up in
// the language tables (the filter keeps and parses these names too).
struct EventTexts
{
    TradeEventType event;
    const char *name;
};

// The "NA" entry must stay last, because eventTexts falls back to the final element for an event
// that has no entry.
constexpr std::array kEventTexts{
    EventTexts{TradeEventType::distributed, "Distributed"},
    EventTexts{TradeEventType::allocated, "Allocated"},
    EventTexts{TradeEventType::dividend, "Dividend"},
    EventTexts{TradeEventType::deposit, "Deposit"},
    EventTexts{TradeEventType::withdrawal, "Withdrawal"},
    EventTexts{TradeEventType::filled, "Filled"},
    EventTexts{TradeEventType::enter, "Enter"},
    EventTexts{TradeEventType::rejectEnter, "Reject Enter"},
    EventTexts{TradeEventType::cancel, "Cancel"},
    EventTexts{TradeEventType::rejectCancel, "Reject Cancel"},
    EventTexts{TradeEventType::x, "X"},
    EventTexts{TradeEventType::replace, "Replace"},
    EventTexts{TradeEventType::rejectReplace, "Reject Replace"},
    EventTexts{TradeEventType::modify, "Modify"},
    EventTexts{TradeEventType::modifyConfirmed, "Modify Confirmed"},
    EventTexts{TradeEventType::modifyRejected, "Modify Rejected"},
    EventTexts{TradeEventType::allEvent, "All Events"},
    EventTexts{TradeEventType::na, "NA"},
};

const EventTexts &eventTexts(TradeEventType event)
{
    for (const EventTexts &texts : kEventTexts) {
        if (texts.event == event) {
            return texts;
        }
    }
    return kEventTexts.back();
}

double textWidth(const QString &text)
{
    QFont font(QStringLiteral("Trebuchet_MS"));
    font.setPixelSize(14);
    return QFontMetricsF(font).horizontalAdvance(text);
}

bool ticketMode(Session &session)
{
    return session.executionMode() == QLatin1String("ticket");
}

} // namespace

// The columns are chosen once, here, from the execution mode of the session at this moment: ticket
// mode adds the ticket and action columns. Nothing is subscribed or requested before onReady.
MessagePageDataManager::MessagePageDataManager(std::shared_ptr<TradeMessageManager> messages,
                                               BusinessManager *business, const AppUtils &app,
                                               const SettingsDataManager &accountSettings, Session &session,
                                               QObject *parent)
    : MsgHistoryDataManager(business, parent)
    , m_messages(std::move(messages))
    , m_app(app)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_key(QStringLiteral("MessagePageDataManager@") + QString::number(quintptr(this), 16))
    , m_loadTimeout(new AppTimer(this))
{
    // Guards against a request that is never answered. Without it m_loaded would stay false and
    // loadMore would refuse every further call. On timeout the rows stay as they are and only the
    // busy state ends.
    m_loadTimeout->setSingleShot(true);
    connect(m_loadTimeout, &AppTimer::timeout, this, [this] {
        if (!m_loaded) {
            Log::e(QStringLiteral("MessagePageDataManager: no trade-history answer; the busy state ends"));
            setLoaded(true);
        }
    });
    m_columns = {T::account};
    if (ticketMode(m_session)) {
        m_columns.append(T::ticket);
    }
    m_columns.append(T::orderId);
    if (ticketMode(m_session)) {
        m_columns.append(T::action);
    }
    m_columns.append({T::event, T::message, T::date, T::time});
}

MessagePageDataManager::~MessagePageDataManager()
{
    // In a destructor this call runs the clear of this class, not of a derived one. It does
    // nothing if the page was never ready or has been cleared already.
    clear();
}

// The order matters: widths come first because buildRows writes into them, then the subscriptions,
// and the request last, so that its answer finds an observer. Calling it again while ready has no
// effect, which keeps the handlers from being registered twice.
void MessagePageDataManager::onReady()
{
    if (m_ready) {
        return;
    }
    m_ready = true;
    m_columnWidths.clear();
    for (T type : std::as_const(m_columns)) {
        m_columnWidths.append(bookColumnWidth(type));
    }
    m_tableWidth = 0;
    for (double width : std::as_const(m_columnWidths)) {
        m_tableWidth += width;
    }
    // Message texts are composed from the account settings, so a changed order-entry setting means
    // rebuilding the rows. m_key contains this object's address, which keeps several pages apart
    // on the same bus and lets clear remove only its own handlers.
    m_accountSettings.changes().on<QString>(m_key, this, [this](const QString &event) {
        if (event == SettingsEvent::settingsOrderEntryValueChanged) {
            queryDataBy();
        }
    });
    m_session.accountChanges().on<QString>(m_key, this, [this](const QString &event) {
        if (event == AccountChangedEvent::accountChangedNotification) {
            // Rows of the former account go at once instead of staying visible until the answer
            // for the new one arrives. This also ends the busy state, which firstPageRequest then
            // starts again.
            updateData({});
            firstPageRequest();
        }
    });
    m_messages->addObserver(this, [this](bool) { queryDataBy(); });
    // clear does not undo this connection. UniqueConnection therefore prevents a second one when
    // onReady runs again, and retranslate checks m_ready itself.
    connect(&Message::instance(), &Message::languageChanged, this, &MessagePageDataManager::retranslate,
            Qt::UniqueConnection);
    m_messages->setup();
    firstPageRequest();
}

// Puts everything back to the starting state: all events, no other criteria, and today as the
// range. The shown filter and m_filter are set side by side so that they agree.
void MessagePageDataManager::firstPageRequest()
{
    filterKind = MessageFilterType::event;
    filterValue = eventName(TradeEventType::allEvent);
    m_filter = Filter{TradeEventType::allEvent, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    setMiddleExpandInitValue();
    setupDate(DateRangeType::day);
    Q_EMIT changed();
    queryByDate();
}

// Only sets the label and the dates; queryByDate must follow to fetch anything. A range other than
// week or month starts and ends at the present moment, which queryByDate widens to a full day.
void MessagePageDataManager::setupDate(DateRangeType range)
{
    Log::d(QStringLiteral("MessagePageDataManager--setupDate--DateRangeType.") + DateRanges::labelKey(range));
    const QDateTime now = AppClock::current().currentDateTime();
    QDateTime start = now;
    if (range == DateRangeType::week) {
        // 604,800 seconds are 7 days. As whole days are queried, a week chosen on the 10th runs
        // from the 3rd at 00:00:00 to the 10th at 23:59:59, before any shift to the server's
        // clock.
        start = now.addSecs(-604'800);
    } else if (range == DateRangeType::month) {
        // 2,592,000 seconds are 30 days, whatever the length of the month.
        start = now.addSecs(-2'592'000);
    }
    rangeLabel = DateRanges::labelKey(range);
    const int offset = m_app.timezone();
    startDate = DateRanges::toServerClock(start, offset);
    endDate = DateRanges::toServerClock(now, offset);
}

void MessagePageDataManager::queryByDate()
{
    // With either date missing no request is sent and the busy state stays as it was.
    if (!startDate || !endDate) {
        return;
    }
    const QDateTime from(startDate->date(), QTime(0, 0, 0));
    const QDateTime to(endDate->date(), QTime(23, 59, 59));
    // The end of the range goes first, then its start.
    m_messages->setupDate(to, from);
    // Must come before refreshData: if the store notified its observers during that call, a later
    // setLoaded(false) would put a finished page back into the busy state.
    setLoaded(false);
    m_messages->refreshData(false);
}

// Asks for the next page and tells whether a request was sent. While one is still running the call
// is refused, so scrolling cannot pile up requests.
bool MessagePageDataManager::loadMore()
{
    if (!m_loaded || !m_messages->canRequestMore(m_session.userInfo().account)) {
        return false;
    }
    setLoaded(false);
    m_messages->refreshData(true);
    return true;
}

// Keeps the flag and the timer together: busy starts the timeout, loaded stops it. Listeners are
// told on each call, even when the flag keeps its value, because updateData relies on this signal
// to announce new rows.
void MessagePageDataManager::setLoaded(bool loaded)
{
    m_loaded = loaded;
    if (loaded) {
        m_loadTimeout->stop();
    } else {
        m_loadTimeout->start(kLoadTimeoutMs);
    }
    Q_EMIT changed();
}

// A message has to meet every criterion that is set; one that is absent or empty is skipped. The
// cheap comparisons come first, and the price search, which has to compose the message text, comes
// last.
bool MessagePageDataManager::passes(const TradeMessageInterface &message, const Filter &filter) const
{
    if (filter.tradeType && *filter.tradeType != TradeEventType::allEvent &&
        message.tradeEventType() != *filter.tradeType) {
        return false;
    }
    const bool trade = message.type() == TradeMsgType::trade;
    if (filter.side && *filter.side != HistoryOrderSide::all) {
        if (!trade) {
            return false;
        }
        // The cast relies on the type check above: a message of type trade must be a
        // TradeMessageModel.
        const QString word = static_cast<const TradeMessageModel &>(message).sideStr.toLower();
        const bool buy = word == QLatin1String("bought") || word == QLatin1String("buy");
        const bool sell = word == QLatin1String("sold") || word == QLatin1String("sell");
        // The last condition covers sides other than buy and sell, such as a dividend: no trade
        // message can match them, so all are rejected.
        if ((*filter.side == HistoryOrderSide::buy && !buy) ||
            (*filter.side == HistoryOrderSide::sell && !sell) ||
            (*filter.side != HistoryOrderSide::buy && *filter.side != HistoryOrderSide::sell)) {
            return false;
        }
    }
    if (filter.amount && !filter.amount->isEmpty()) {
        // Compared as exact doubles, with a missing quantity taken as 0. An amount of 1000 keeps
        // 1000 and drops 1000.5.
        if (isMovement(message) || message.tradeQty().value_or(0) != numberOf(*filter.amount)) {
            return false;
        }
    }
    if (filter.symName && !filter.symName->isEmpty()) {
        if (isMovement(message) || message.symbolName().value_or(QString()) != *filter.symName) {
            return false;
        }
    }
    if (filter.price && !filter.price->isEmpty()) {
        if (!trade) {
            return false;
        }
        const double wanted = numberOf(*filter.price);
        bool found = false;
        // The price is looked for in the composed text, word by word, and any word that is a
        // number may match, not only a price. Commas are removed first, so a word "1,234.50"
        // matches a filter of 1234.5.
        for (QString piece : message.message(m_accountSettings).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            piece.remove(QLatin1Char(','));
            const std::optional<double> number = NumberFormat::parseDouble(piece);
            if (number && *number == wanted) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Without an argument the current filter is applied again, which is how new messages and changed
// settings reach the table. No request is sent, only messages already in the store are filtered.
void MessagePageDataManager::queryDataBy(std::optional<Filter> filter)
{
    if (filter) {
        m_filter = *filter;
    }
    updateData(filteredMessages());
}

QList<TradeMessagePtr> MessagePageDataManager::filteredMessages() const
{
    QList<TradeMessagePtr> kept;
    // The account is read afresh on each call, so after an account change the rows come from the
    // new account's messages.
    for (const TradeMessagePtr &message : m_messages->getMessages(m_session.userInfo().account)) {
        if (message && passes(*message, m_filter)) {
            kept.append(message);
        }
    }
    return kept;
}

// Ends the busy state once the rows are in place, so listeners of changed find the new rows. Code
// that must leave a running request busy calls buildRows directly, as retranslate does.
void MessagePageDataManager::updateData(const QList<TradeMessagePtr> &messages)
{
    buildRows(messages);
    setLoaded(true);
}

void MessagePageDataManager::retranslate()
{
    // Needed because the language connection outlives clear; a cleared page must not fill itself
    // with rows again.
    if (!m_ready) {
        return;
    }
    // The shown "All" of the side filter is a translated text.
    if (filterKind == MessageFilterType::side &&
        m_filter.side.value_or(HistoryOrderSide::all) == HistoryOrderSide::all) {
        filterValue = Message::text(QStringLiteral("all"));
    }
    // The event names are translated texts; a page still loading stays so.
    buildRows(filteredMessages());
    Q_EMIT changed();
}

// Rebuilds all rows from scratch and fits the message column to its longest text. It does not emit
// changed, so the caller has to.
void MessagePageDataManager::buildRows(const QList<TradeMessagePtr> &messages)
{
    m_rows.clear();
    double messageWidth = kMinMessageWidth;
    const QString account = m_session.userInfo().account;
    const bool tickets = ticketMode(m_session);
    for (const TradeMessagePtr &message : messages) {
        const QString text = message->message(m_accountSettings);
        messageWidth = std::max(messageWidth, textWidth(text));
        const auto *trade = message->type() == TradeMsgType::trade
                                ? static_cast<const TradeMessageModel *>(message.get())
                                : nullptr;
        const QString time = message->time();
        BookRow row;
        for (T type : std::as_const(m_columns)) {
            QString cell;
            switch (type) {
            case T::account:
                cell = account;
                break;
            case T::ticket:
                if (trade) {
                    cell = trade->ticketId;
                } else if (message->type() == TradeMsgType::dividend) {
                    // Cuts off as many characters as "Ticket#" has, which is 7, without checking
                    // that they are that prefix: "Ticket#1234" gives "1234".
                    cell = message->fullId().mid(QStringLiteral("Ticket#").size());
                }
                break;
            case T::orderId:
                if (trade) {
                    // In ticket mode the order id is used directly. Otherwise it is taken from the
                    // full id, so "Order#42" gives "42"; remove works on a copy.
                    cell =
                        tickets ? trade->orderId : QString(trade->fullId()).remove(QStringLiteral("Order#"));
                }
                break;
            case T::action:
                cell = ticketActionText(message->actionType(m_session));
                break;
            case T::event:
                cell = eventName(message->tradeEventType());
                break;
            case T::message:
                cell = text;
                break;
            case T::date:
                // The time text is split at its spaces, the first word being the date and the last
                // the time. "yyyy.MM.dd HH:mm:ss" gives "yyyy/MM/dd" here and "HH:mm:ss" in the
                // time column. Text without a space would appear in both.
                cell = time.section(QLatin1Char(' '), 0, 0).replace(QLatin1Char('.'), QLatin1Char('/'));
                break;
            case T::time:
                cell = time.section(QLatin1Char(' '), -1);
                break;
            default:
                break;
            }
            // Every column gets a cell, even an empty one, so that cells and columns share the
            // same index.
            row.append(DataCellTypeObj{100, type, cell, std::nullopt});
        }
        m_rows.append(row);
    }
    const qsizetype message = m_columns.indexOf(T::message);
    // The size check matters because m_columnWidths is empty before onReady and after clear, while
    // m_columns keeps its entries.
    if (message >= 0 && message < m_columnWidths.size()) {
        // Rounded up with 10 pixels to spare: a longest text of 200.3 gives a column of 211.
        m_columnWidths[message] = std::ceil(messageWidth) + 10;
    }
    m_tableWidth = 0;
    for (double width : std::as_const(m_columnWidths)) {
        m_tableWidth += width;
    }
}

bool MessagePageDataManager::selectTimeCustom() const
{
    return rangeLabel == DateRanges::labelKey(DateRangeType::custom);
}

// True for the filter kinds with a list of values to pick from; for amount and price
// middleExpandListValue returns an empty list.
bool MessagePageDataManager::showMiddleExpand() const
{
    return filterKind == MessageFilterType::event || filterKind == MessageFilterType::side ||
           filterKind == MessageFilterType::symbol;
}

QStringList MessagePageDataManager::middleExpandListValue() const
{
    QStringList values;
    switch (filterKind) {
    case MessageFilterType::event:
        for (TradeEventType event : offeredEvents()) {
            values.append(eventName(event));
        }
        break;
    case MessageFilterType::side:
        // Only "all" is translated; "buy" and "sell" stay in English in every language.
        values = {Message::text(QStringLiteral("all")), QStringLiteral("buy"), QStringLiteral("sell")};
        break;
    case MessageFilterType::symbol:
        values = symbols();
        break;
    default:
        break;
    }
    return values;
}

// The value shown at first: the current one if there is any, else the "all" entry of the event or
// side filter. For the other kinds it may be empty.
QString MessagePageDataManager::middleExpandInitValue() const
{
    if (!filterValue.isEmpty()) {
        return filterValue;
    }
    if (filterKind == MessageFilterType::event) {
        return eventName(TradeEventType::allEvent);
    }
    if (filterKind == MessageFilterType::side) {
        return Message::text(QStringLiteral("all"));
    }
    return filterValue;
}

// Resets the shown value after filterKind has been set. Only the text changes, so m_filter still
// holds its former criteria until queryDataBy receives new ones. For amount and price the text is
// left alone.
void MessagePageDataManager::setMiddleExpandInitValue()
{
    switch (filterKind) {
    case MessageFilterType::event:
        filterValue = eventName(TradeEventType::allEvent);
        break;
    case MessageFilterType::side:
        filterValue = Message::text(QStringLiteral("all"));
        break;
    case MessageFilterType::symbol:
        filterValue.clear();
        break;
    default:
        break;
    }
}

// Undoes onReady and may be called repeatedly. m_columns is kept, so a later onReady can compute
// the widths again.
void MessagePageDataManager::clear()
{
    if (!m_ready) {
        return;
    }
    m_ready = false;
    m_rows.clear();
    m_columnWidths.clear();
    m_accountSettings.changes().off(m_key);
    m_session.accountChanges().off(m_key);
    // Otherwise a pending timeout could still fire and emit changed on a cleared page.
    m_loadTimeout->stop();
    m_messages->removeObserver(this);
    MsgHistoryDataManager::clear();
}

QString MessagePageDataManager::filterKey(MessageFilterType kind)
{
    switch (kind) {
    case MessageFilterType::event:
        return QStringLiteral("event");
    case MessageFilterType::side:
        return QStringLiteral("order_side");
    case MessageFilterType::amount:
        return QStringLiteral("amount");
    case MessageFilterType::symbol:
        return QStringLiteral("order_history_symbol_title");
    case MessageFilterType::price:
        return QStringLiteral("price");
    }
    // Reached only by a value outside the enum, as each filter kind returns above.
    return {};
}

// The events offered in the filter, in display order. The modify events and "NA" are left out, yet
// messages with them still appear under "All Events".
QList<TradeEventType> MessagePageDataManager::offeredEvents()
{
    using E = TradeEventType;
    return {E::allEvent,     E::enter,      E::filled,      E::rejectEnter,   E::cancel,
            E::rejectCancel, E::x,          E::replace,     E::rejectReplace, E::dividend,
            E::deposit,      E::withdrawal, E::distributed, E::allocated};
}

QString MessagePageDataManager::eventName(TradeEventType event)
{
    // The names are string literals, so wrapping the pointer is sound; the conversion to QString
    // makes a copy.
    return QLatin1String(eventTexts(event).name);
}
