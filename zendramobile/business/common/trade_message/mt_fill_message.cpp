/*
 * Turns a gateway deal into a fill message in two forms: a finished line for the toast and a
 * record for the messages page. Both share the same head, side and tail. The line fixes lots or
 * units at the time of the call, while the record keeps the raw quantity and composes its text
 * when read.
 */
#include "business/common/trade_message/mt_fill_message.h"

#include "core/utils/app_clock.h"
#include "core/utils/string_utils.h"
#include "core/utils/time_utils.h"
#include "zendra_mds/util/util.h"
#include "zendra_mds/util/wire_format_error.h"

namespace {

QString quantityText(double value)
{
    return StringUtils::getDecimalPriceWithoutZeroNum(6, value);
}

// The deal's time as the messages show it; now when the record's is unreadable.
QString timeText(const Ticket &deal)
{
    // Stays invalid when parsing throws, so a failed parse and an invalid result both end in the
    // fallback to the current time. The closing time is preferred, and the opening time is used
    // when that is empty.
    QDateTime time;
    try {
        time = Util::parseTime(deal.clsTm.isEmpty() ? deal.opTm : deal.clsTm, false);
    } catch (const WireFormatError &) {
    }
    if (!time.isValid()) {
        time = AppClock::current().currentDateTime();
    }
    return TimeUtils::getFormatTimeByDate(time, QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

} // namespace

std::optional<MtFillMessage> MtFillMessage::of(const Ticket &deal, bool tradeByLots)
{
    const bool trade = deal.dealAction == MtDealAction::buy || deal.dealAction == MtDealAction::sell;
    // Written as a negated comparison so that a NaN quantity is turned away along with zero and
    // negative ones.
    if (deal.recordType != MtTradeRecordType::deal || !trade || !(deal.opQty > 0)) {
        return std::nullopt;
    }
    const SymbolPtr &symbol = deal.symbol;
    const QString name = symbol ? symbol->sym : deal.sym;
    // A closing price of 0 counts as not set, and the opening price is shown instead.
    const double price = deal.clsPx != 0 ? deal.clsPx : deal.opPx;
    const QString side =
        deal.dealAction == MtDealAction::buy ? QStringLiteral("Bought") : QStringLiteral("Sold");
    const QString head = QStringLiteral("Ticket#") + deal.tktId;

    QString lots;
    if (tradeByLots) {
        const double lotSize = symbol && symbol->lotSize != 0 ? symbol->lotSize : 1.0;
        const double count = deal.opQty / lotSize;
        // The plural starts above one: 150000 units at a lot size of 100000 count 1.5 and read
        // "lots", while 1 and 0.5 read "lot". The trailing blank lets the piece drop out whole
        // when trading in units.
        lots = quantityText(count) + QLatin1Char(' ') +
               (count > 1 ? QStringLiteral("lots") : QStringLiteral("lot")) + QLatin1Char(' ');
    }
    const QString tail =
        name + QStringLiteral(" at ") +
        StringUtils::getDecimalPrice(symbol ? std::optional<int>(symbol->dec) : std::nullopt, price);

    MtFillMessage fill;
    fill.text = head + QStringLiteral(" Filled ") + side + QLatin1Char(' ') + lots +
                quantityText(deal.opQty) + QLatin1Char(' ') + tail;
    auto message = std::make_shared<TradeMessageModel>();
    message->lastMsg = tail;
    message->timeText = timeText(deal);
    message->sideStr = side;
    message->tradeQuantity = deal.opQty;
    message->fullIdText = head;
    message->symbol = symbol;
    message->event = TradeEventType::filled;
    message->ticketId = deal.tktId;
    message->orderType = OrderType::market;
    // With a neutral action the record's actionType() gives aggregation in ticket mode, whatever
    // the tag, and na in the other modes.
    message->action = ActionType::neutral;
    fill.message = std::move(message);
    return fill;
}
