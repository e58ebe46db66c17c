/*
 * Builds the table of closed trades and account movements: which columns there are, how wide each
 * is, and the text and colour of each cell. setupTitles must run before setHistoryValue, because
 * every row gets one cell per entry of m_columns, in that order. setHistoryValue empties the old
 * rows and hands each record to one of three builders, depending on its type, its side and the
 * server kind. Two values travel between rows during a rebuild: the widest comment, which sizes
 * the comment column at the end, and m_lotsDecimals, which a dividend movement sets and lotsOf
 * reads. setupDate works apart from the rows and fills only the range label and the two dates.
 */
#include "business/history/history_tab_model.h"

#include "bridge/mds/business_manager.h"
#include "business/common/order_common_function.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/lots_qty_editor_data_model.h"
#include "business/trade/symbol_map.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/number_format.h"
#include "core/utils/number_util.h"
#include "core/utils/string_utils.h"
#include "res/colors/book_colors.h"

#include <QFont>
#include <QFontMetricsF>

#include <cmath>

namespace {

using T = BookTableTitleType;

// Decimals used when a row carries no digits of its own.
constexpr int kDefaultPriceDigits = 5;

DataCellTypeObj cellOf(T type, const QString &text, std::optional<QColor> color = std::nullopt)
{
    return DataCellTypeObj{100, type, text, std::move(color)};
}

// A comment as one line at 14 px in the table's comment font.
double textWidth(const QString &text)
{
    // This font and size have to match what the table draws, since the comment column is sized
    // from the result. A pixel size, unlike a point size, does not change with the screen's DPI.
    QFont font(QStringLiteral("Trebuchet_MS"));
    font.setPixelSize(14);
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString price(std::optional<double> value, std::optional<int> digits)
{
    return StringUtils::getDecimalPrice(digits.value_or(kDefaultPriceDigits), value.value_or(0));
}

QString money(std::optional<double> value)
{
    return StringUtils::getDecimalPrice(2, value.value_or(0));
}

QString level(std::optional<double> value, std::optional<int> digits)
{
    // An absent level and a level of exactly 0 both mean "not set" and give a bare "0". Any other
    // value gets the row's decimals.
    const double number = value.value_or(0);
    return number == 0 ? QStringLiteral("0") : price(number, digits);
}

bool isTradeSide(HistoryOrderSide side)
{
    return side == HistoryOrderSide::buy || side == HistoryOrderSide::sell;
}

} // namespace

HistoryTabModel::HistoryTabModel(BusinessManager *business, const SettingsDataManager &accountSettings,
                                 const Session &session, const SymbolMap &symbols, QObject *parent)
    : MsgHistoryDataManager(business, parent)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_symbols(symbols)
{}

// Widths and sort models are appended in step with m_columns, so one index addresses the same
// column in all three lists. Rows already built are not touched and keep the cells of the former
// columns until the next setHistoryValue.
void HistoryTabModel::setupTitles(bool tradeByLot)
{
    m_columns = {T::ticket, T::openTime, T::side};
    if (tradeByLot) {
        m_columns.append(T::lots);
    }
    m_columns.append({T::quantity, T::symbol, T::openPrice, T::closeTime, T::closePrice, T::slTp, T::convRate,
                      T::commission, T::swap, T::realizedPL, T::comment});
    m_columnWidths.clear();
    m_sortModels.clear();
    for (T type : std::as_const(m_columns)) {
        double width = bookColumnWidth(type);
        if (type == T::side) {
            width = 100;
        } else if (type == T::comment) {
            // Only a starting width: setHistoryValue replaces it once the comments have been
            // measured.
            width = kMinCommentWidth;
        }
        m_columnWidths.append(width);
        m_sortModels.append(ColumnSortModel{type, ColumnSortType::none});
    }
    calTableWidth();
}

// Start and end are worked out in local time first and moved to the server's clock last, so
// "today" means the user's calendar day. Both ends count as days: with a start six days back, a
// week covers seven calendar days including today.
void HistoryTabModel::setupDate(DateRangeType range, const QDateTime &now, int serverOffsetMinutes)
{
    const QDateTime today(now.date(), QTime(0, 0, 0));
    const QDateTime endOfToday(now.date(), QTime(23, 59, 59));
    QDateTime start = today;
    switch (range) {
    case DateRangeType::all:
        // 31,536,000 seconds are 365 days, counted back from the present moment and not from
        // midnight as the other ranges are.
        start = now.addSecs(-31'536'000);
        break;
    case DateRangeType::day:
    case DateRangeType::custom:
        break;
    case DateRangeType::week:
        // 518,400 seconds are 6 days before today's midnight.
        start = today.addSecs(-518'400);
        break;
    case DateRangeType::month:
        // 2,505,600 seconds are 29 days, so the range holds 30 calendar days with today, whatever
        // the length of the month.
        start = today.addSecs(-2'505'600);
        break;
    }
    // For the full range the label keeps its former value; only the dates change.
    if (range != DateRangeType::all) {
        rangeLabel = DateRanges::labelKey(range);
    }
    // A custom range starts out as today from 00:00:00 to 23:59:59 and is stored without the shift
    // to the server's clock.
    if (range == DateRangeType::custom) {
        startDate = start;
        endDate = endOfToday;
        return;
    }
    startDate = DateRanges::toServerClock(start, serverOffsetMinutes);
    endDate = DateRanges::toServerClock(endOfToday, serverOffsetMinutes);
}

bool HistoryTabModel::selectTimeCustom() const
{
    return rangeLabel == DateRanges::labelKey(DateRangeType::custom);
}

void HistoryTabModel::calTableWidth()
{
    m_tableWidth = 0;
    for (double width : std::as_const(m_columnWidths)) {
        m_tableWidth += width;
    }
}

void HistoryTabModel::clearValues()
{
    m_cells.clear();
}

// Drops the columns together with their widths and sort models, as the three lists must stay the
// same length. setupTitles has to run again before new rows can get cells.
void HistoryTabModel::clear()
{
    clearValues();
    m_columnWidths.clear();
    m_columns.clear();
    m_sortModels.clear();
    rangeLabel.clear();
    pickedSymbol.clear();
    MsgHistoryDataManager::clear();
}

QColor HistoryTabModel::plColor(double value, bool dark)
{
    // A value that is not a number fails this test and the next one, and so reaches the last
    // return.
    if (value > 0) {
        return BookColors::amountAbove();
    }
    if (value == 0) {
        return BookColors::amountZeroGrey(dark);
    }
    return BookColors::amountBelow();
}

// Fills in both texts first, then decides which level, if any, closed the trade. At most one of
// the two gets a colour.
SlTpParts HistoryTabModel::slTpParts(const MessageHistoryModel &row, bool mtServer)
{
    SlTpParts parts;
    parts.sl = level(row.sl, row.digits);
    parts.tp = level(row.tp, row.digits);
    const double close = row.closePrice.value_or(0);
    // Without a side or a positive close price there is nothing to compare the levels with.
    // Writing !(close > 0) instead of close <= 0 also turns away a close price that is not a
    // number.
    if (mtServer || !isTradeSide(row.side) || !(close > 0)) {
        return parts;
    }
    const double sl = row.sl.value_or(0);
    const double tp = row.tp.value_or(0);
    const bool slSet = sl != 0;
    const bool tpSet = tp != 0;
    const bool buy = row.side == HistoryOrderSide::buy;
    // A buy is stopped when the price falls to the stop or below it. With a stop of 1.1000 and a
    // close of 1.0998, sl >= close holds and the stop is marked. For a sell the comparison is
    // mirrored.
    bool markSl = slSet && (buy ? sl >= close : sl <= close);
    // The stop comes first: when both levels would match, the take-profit stays unmarked.
    bool markTp = !markSl && tpSet && (buy ? tp <= close : tp >= close);
    // A close between the two levels proves neither of them, so this comment text is taken as the
    // sign that one of them did close the trade. The only level set is marked, or else the nearer
    // one.
    if (!markSl && !markTp && row.comment.value_or(QString()) == QLatin1String("RISK_OCO") &&
        (slSet || tpSet)) {
        if (tpSet && !slSet) {
            markTp = true;
        } else if (slSet && !tpSet) {
            markSl = true;
        } else {
            const double toSl = buy ? close - sl : sl - close;
            const double toTp = buy ? tp - close : close - tp;
            // For a buy closed at 1.1050 with a stop of 1.1000 and a take-profit of 1.1060, the
            // distances are 0.0050 and 0.0010, so the take-profit is marked. Equal distances mark
            // neither, because both comparisons are strict.
            markSl = toSl < toTp;
            markTp = toTp < toSl;
        }
    }
    if (markSl) {
        parts.slColor = BookColors::amountBelow();
    } else if (markTp) {
        parts.tpColor = BookColors::amountAbove();
    }
    return parts;
}

// The SL/TP parts go back through slTp as well as into the joined cell text, because a cell holds
// a single colour and the two parts may differ.
BookRow HistoryTabModel::tradeCells(const MessageHistoryModel &row, const CellContext &context,
                                    SlTpParts &slTp) const
{
    slTp = slTpParts(row, context.mtServer);
    const std::optional<int> digits = row.digits;
    BookRow cells;
    for (T type : m_columns) {
        switch (type) {
        case T::ticket:
            cells.append(cellOf(type, row.ticketNo.value_or(QString())));
            break;
        case T::openTime:
            cells.append(cellOf(type, row.openTime.value_or(QString())));
            break;
        case T::side:
            cells.append(cellOf(type, Message::text(HistoryOrderSides::name(row.side))));
            break;
        case T::lots:
            // The lots column takes row.quantity as it stands, while the quantity column takes
            // closedQuantity; no lot size is applied here, unlike in lotsOf.
            cells.append(cellOf(type, StringUtils::getThousandthStyle(row.quantity.value_or(0))));
            break;
        case T::quantity:
            cells.append(cellOf(type, StringUtils::getThousandthStyle(row.closedQuantity.value_or(0))));
            break;
        case T::symbol:
            cells.append(cellOf(type, row.symbol));
            break;
        case T::openPrice:
            cells.append(cellOf(type, price(row.openPrice, digits)));
            break;
        case T::closeTime:
            cells.append(cellOf(type, row.closeTime.value_or(QString())));
            break;
        case T::closePrice:
            cells.append(cellOf(type, price(row.closePrice, digits)));
            break;
        case T::slTp:
            cells.append(cellOf(type, slTp.sl + QLatin1Char('/') + slTp.tp));
            break;
        case T::convRate:
            cells.append(cellOf(type, price(row.conversionRate, digits)));
            break;
        case T::commission:
            cells.append(cellOf(type, money(row.commission)));
            break;
        case T::swap:
            cells.append(cellOf(type, money(row.swap)));
            break;
        case T::realizedPL:
            cells.append(cellOf(type, money(row.closedPL), plColor(row.closedPL.value_or(0), context.dark)));
            break;
        default:
            // The comment column ends up here, so a trade's comment is not shown. It only takes
            // part in the marking done by slTpParts. The empty cell must still be added to keep
            // the cells aligned with the columns.
            cells.append(cellOf(type, QString()));
            break;
        }
    }
    return cells;
}

// Divides a quantity by the symbol's lot size: 250,000 at a lot size of 100,000 gives 2.5. Text
// that is no number counts as 0. The decimals are those left in m_lotsDecimals by an earlier row
// of the same rebuild, or 6 if none set them.
QString HistoryTabModel::lotsOf(const QString &quantity, const QString &symbol) const
{
    const double number = NumberUtil::parseToDouble(quantity).value_or(0);
    const BusinessManager *manager = business();
    const SymbolPtr record = manager ? manager->findSymByName(symbol) : nullptr;
    // With no manager or an unknown symbol an empty optional goes in, which leaves the choice of
    // lot size to handlingLotSize.
    const double lotSize = OrderCommonFunction::handlingLotSize(
        record ? std::optional<double>(record->contractSz) : std::nullopt);
    const double lots = DoubleFit::precision(number / lotSize, m_lotsDecimals.value_or(6));
    QString text = NumberFormat::plainDecimal(lots);
    // Whole results still show a decimal, so "2" becomes "2.0".
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

// Rows that are neither a buy nor a sell. Only a dividend has a quantity and lots; for other sides
// both cells are empty, as are the price, rate and fee columns. commentWidth only ever grows here,
// so the caller ends up with the widest comment.
BookRow HistoryTabModel::otherDealCells(const MessageHistoryModel &row, const CellContext &context,
                                        double &commentWidth)
{
    const bool dividend = row.side == HistoryOrderSide::dividend;
    const QString quantity =
        dividend ? NumberFormat::plainDecimal(row.closedQuantity.value_or(0)) : QString();
    const QString comment = row.comment.value_or(QString());
    commentWidth = std::max(commentWidth, textWidth(comment));
    BookRow cells;
    for (T type : std::as_const(m_columns)) {
        switch (type) {
        case T::ticket:
            cells.append(cellOf(type, row.ticketNo.value_or(QString())));
            break;
        case T::openTime:
            // Such a deal has a single moment, its close time, which is shown in the open-time
            // column; the close-time column stays empty.
            cells.append(cellOf(type, row.closeTime.value_or(QString())));
            break;
        case T::side:
            cells.append(cellOf(type, HistoryOrderSides::name(row.side)));
            break;
        case T::lots:
            cells.append(cellOf(type, dividend ? lotsOf(quantity, row.symbol) : QString()));
            break;
        case T::quantity:
            cells.append(cellOf(type, quantity));
            break;
        case T::symbol:
            cells.append(cellOf(type, row.symbol));
            break;
        case T::realizedPL:
            cells.append(cellOf(type, money(row.closedPL), plColor(row.closedPL.value_or(0), context.dark)));
            break;
        case T::comment:
            cells.append(cellOf(type, comment));
            break;
        default:
            cells.append(cellOf(type, QString()));
            break;
        }
    }
    return cells;
}

BookRow HistoryTabModel::movementCells(const HistoryDepositWithdrawModel &row, const CellContext &context,
                                       double &commentWidth)
{
    const std::optional<Dividend> &dividend = row.dividend;
    // The lots editor's decimals of the dividend's symbol; they hold for the
    // later rows of this rebuild as well.
    const QString dividendSymbol = dividend ? dividend->symbol().value_or(QString()) : QString();
    // A symbol missing from the map leaves the decimals found by an earlier row in place. This has
    // to happen before the cells are built, since the lots cell reads them through lotsOf.
    if (const SymbolModelPtr model = m_symbols.value(dividendSymbol); model && model->symbol()) {
        m_lotsDecimals =
            LotsQtyEditorDataModel::fromSym(*model->symbol(), m_accountSettings, m_session)->decimals;
    }
    double amount = row.amount.value_or(0);
    // A positive amount counts as money paid out unless the type is exactly "Deposit": 250 under
    // another type becomes -250 and gets the colour for losses. Amounts that are already negative
    // keep their sign.
    if (amount > 0 && row.type.value_or(QString()) != QLatin1String("Deposit")) {
        amount = -amount;
    }
    QString comment = row.comment.value_or(QString());
    if (dividend) {
        comment += QLatin1Char(' ') + row.ccy.value_or(QString());
    }
    commentWidth = std::max(commentWidth, textWidth(comment));
    // Rows without a dividend symbol show their currency in the symbol column instead.
    const QString symbol = dividend && dividend->symbol() ? *dividend->symbol() : row.ccy.value_or(QString());
    BookRow cells;
    for (T type : std::as_const(m_columns)) {
        switch (type) {
        case T::ticket:
            cells.append(cellOf(type, dividend ? dividend->ticket().value_or(QString()) : QString()));
            break;
        case T::openTime:
            cells.append(cellOf(type, row.dateTime.value_or(QString())));
            break;
        case T::side:
            cells.append(cellOf(type, row.type.value_or(QString())));
            break;
        case T::lots:
            cells.append(
                cellOf(type, dividend ? lotsOf(dividend->qty().value_or(QString()), symbol) : QString()));
            break;
        case T::quantity:
            cells.append(cellOf(type, dividend ? dividend->qty().value_or(QString()) : QString()));
            break;
        case T::symbol:
            cells.append(cellOf(type, symbol));
            break;
        case T::realizedPL:
            cells.append(cellOf(type, money(amount), plColor(amount, context.dark)));
            break;
        case T::comment:
            cells.append(cellOf(type, comment));
            break;
        default:
            cells.append(cellOf(type, QString()));
            break;
        }
    }
    return cells;
}

// Needs the columns from setupTitles. Rows keep the order of the list passed in, and an empty list
// leaves an empty table with the comment column at its minimum width.
void HistoryTabModel::setHistoryValue(const QList<HistoryRow> &rows, const CellContext &context)
{
    clearValues();
    // Decimals learned in the previous rebuild must not leak into this one, or the same rows could
    // show different lots.
    m_lotsDecimals.reset();
    double commentWidth = kMinCommentWidth;
    for (const HistoryRow &row : rows) {
        HistoryCellRow cells;
        if (const auto *trade = std::get_if<MessageHistoryModel>(&row)) {
            // On an MT server the records mix trades with other deals, so the side decides. On the
            // own server every record of this type is treated as a trade, whatever its side.
            if (!context.mtServer || isTradeSide(trade->side)) {
                cells.cells = tradeCells(*trade, context, cells.slTp);
            } else {
                cells.cells = otherDealCells(*trade, context, commentWidth);
            }
        } else {
            // std::get throws if the row holds any other type, so a new kind of history row needs
            // its own branch before this one.
            cells.cells = movementCells(std::get<HistoryDepositWithdrawModel>(row), context, commentWidth);
        }
        m_cells.append(cells);
    }
    const qsizetype comment = m_columns.indexOf(T::comment);
    // Rounded up because text widths are fractional and a narrower column would cut the longest
    // comment.
    if (comment >= 0) {
        m_columnWidths[comment] = std::ceil(commentWidth);
    }
    calTableWidth();
}
