/*
 * Converts between JSON maps and typed history records. Each fromJson returns either the record or
 * a HistoryReadError naming the first key that did not fit. The shared read helpers take a missing
 * key and a null alike as absent and refuse other kinds, while the figures and the side of
 * HistoryDataModel are parsed leniently and stay empty when unusable. HistoryDataModel and
 * Dividend run through key tables indexed by field number in both directions; the other records
 * spell out their keys. The names of the order sides are mapped to and from their enum here too.
 */
#include "business/history/history_records.h"

#include "core/utils/number_util.h"
#include "core/utils/string_utils.h"

#include <cmath>

namespace {

// Indexed by the enum value, so the order must follow HistoryOrderSide. A missing entry would
// still compile and leave a null pointer at the end of the table.
constexpr std::array<const char *, kHistoryOrderSideCount> kSideNames{
    "all",
    "buy",
    "sell",
    "withdraw",
    "deposit",
    "balance",
    "credit",
    "charge",
    "correction",
    "bonus",
    "commission",
    "commissionDaily",
    "commissionMonthly",
    "agentDaily",
    "agentMonthly",
    "interestRate",
    "buyCanceled",
    "sellCanceled",
    "dividend",
    "dividendFranked",
    "tax",
    "agent",
    "soCompensation",
    "soCompensationCredit",
};

// Entry i is the JSON key of Field(i), so the two orders must agree. Map lookup is case-sensitive,
// which makes the mixed spelling, such as "comment" beside "Commission", significant.
constexpr std::array<const char *, HistoryDataModel::kFieldCount> kDataKeys{
    "SettlementDate",
    "TicketNO",
    "Account",
    "OpenDate",
    "OpenTime",
    "ClOrderID",
    "Side",
    "Quantity",
    "Symbol",
    "OpenPrice",
    "OpenConversionRate",
    "AvgOpenPrice",
    "AvgOpenConversionRate",
    "SL",
    "TP",
    "LastUpdatedDate",
    "LastUpdateTime",
    "LastMarketPrice",
    "LastConversionRate",
    "OpenPL",
    "QuantityClosed",
    "AvgClosePrice",
    "AvgCloseConversionRate",
    "ClosedPL",
    "PL",
    "Commission",
    "Swap",
    "SwapClose",
    "comment",
    "syscomment",
    "DateTime",
    "recordType",
};

// The positions are also the index bytes DividendAdapter stores, so moving an entry would put
// saved texts under other keys. "P&L", "P&L_C" and "P&L 0" are three separate fields.
constexpr std::array<const char *, Dividend::kFieldCount> kDividendKeys{
    "Account", "P&L_C", "Symbol", "Conv. Rate", "SourceEventID", "Cost",  "Side",   "Quote",
    "Price2",  "Price", "Qty",    "P&L",        "Value",         "P&L 0", "Ticket",
};

// How fromJson treats a field: text is strict and can fail the row, number and sideText take what
// can be converted and otherwise leave the field empty.
enum class Kind { text, number, sideText };

Kind kindOf(HistoryDataModel::Field field)
{
    using F = HistoryDataModel;
    switch (field) {
    case F::SettlementDate:
    case F::TicketNO:
    case F::Account:
    case F::OpenDate:
    case F::OpenTime:
    case F::ClOrderID:
    case F::Symbol:
    case F::LastUpdatedDate:
    case F::LastUpdateTime:
    case F::comment:
    case F::syscomment:
    case F::DateTime:
    case F::recordType:
        return Kind::text;
    case F::Side:
        return Kind::sideText;
    // Whatever is not listed above counts as a number. A new text field has to be added to the
    // list, or fromJson would drop its value unless it parses as a number.
    default:
        return Kind::number;
    }
}

// For the key amount and "a number" the message reads: "amount" is not a number.
HistoryReadError wrongKind(const QString &key, const char *expected)
{
    return HistoryReadError{QStringLiteral("\"") + key + QStringLiteral("\" is not ") +
                            QLatin1String(expected)};
}

// A text member: absent, null or a text; anything else fails.
bool readText(const QVariantMap &json, const QString &key, std::optional<QString> &out,
              HistoryReadError &error)
{
    // A missing key gives an invalid QVariant here, which isNull counts as null.
    const QVariant value = json.value(key);
    if (HistoryJson::isNull(value)) {
        out.reset();
        return true;
    }
    // No conversion: a ticket sent as the number 123 is refused, not turned into "123".
    if (value.typeId() != QMetaType::QString) {
        error = wrongKind(key, "a text");
        return false;
    }
    out = value.toString();
    return true;
}

// A numeric member: absent, null or any JSON number.
bool readNumber(const QVariantMap &json, const QString &key, std::optional<double> &out,
                HistoryReadError &error)
{
    const QVariant value = json.value(key);
    if (HistoryJson::isNull(value)) {
        out.reset();
        return true;
    }
    if (!HistoryJson::isNumber(value)) {
        error = wrongKind(key, "a number");
        return false;
    }
    // Integers are widened to double here, so beyond 2^53 they may lose their last digits.
    out = value.toDouble();
    return true;
}

// An integral member: absent, null or a number without fraction (2.0 is 2).
bool readInt(const QVariantMap &json, const QString &key, std::optional<qint64> &out, HistoryReadError &error)
{
    std::optional<double> number;
    if (!readNumber(json, key, number, error)) {
        return false;
    }
    // 2.5 fails the first test, and so does NaN, which is unequal to itself; infinity fails the
    // second. The limit of 9.0e15 lies just under 2^53, about 9.007e15, so accepted values are
    // exact as doubles and fit qint64.
    if (number && (std::trunc(*number) != *number || std::abs(*number) > 9.0e15)) {
        error = wrongKind(key, "a whole number");
        return false;
    }
    out = number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
    return true;
}

bool readBool(const QVariantMap &json, const QString &key, std::optional<bool> &out, HistoryReadError &error)
{
    const QVariant value = json.value(key);
    if (HistoryJson::isNull(value)) {
        out.reset();
        return true;
    }
    // A 1 or the text "true" is refused; only a JSON boolean passes.
    if (value.typeId() != QMetaType::Bool) {
        error = wrongKind(key, "true or false");
        return false;
    }
    out = value.toBool();
    return true;
}

// Absent becomes an invalid QVariant, which the read helpers take as absent again, so a record
// survives toJson followed by fromJson. A present value keeps its own type.
template<class T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

// ---- enumerations ----------------------------------------------------------------------------

QString HistoryOrderSides::name(HistoryOrderSide side)
{
    const int index = int(side);
    // An index outside the table, as from a cast of a bad number, gives "all" instead of reading
    // past the end.
    return index >= 0 && index < kHistoryOrderSideCount ? QLatin1String(kSideNames[std::size_t(index)])
                                                        : QStringLiteral("all");
}

HistoryOrderSide HistoryOrderSides::fromTitle(const QString &title)
{
    // Both sides are lowered, so "BuyCanceled" and "buycanceled" each match entry 16, buyCanceled.
    // An unknown title also ends as all, so callers cannot tell it from a real "all".
    const QString lower = title.toLower();
    for (int i = 0; i < kHistoryOrderSideCount; ++i) {
        if (QLatin1String(kSideNames[std::size_t(i)]).toString().toLower() == lower) {
            return HistoryOrderSide(i);
        }
    }
    return HistoryOrderSide::all;
}

QList<HistoryOrderSide> HistoryOrderSides::availableValues(bool mtServer)
{
    using S = HistoryOrderSide;
    if (!mtServer) {
        return {S::all, S::buy, S::sell, S::withdraw, S::deposit};
    }
    QList<S> values{S::all, S::buy, S::sell};
    // Starting at balance leaves out withdraw and deposit, which stand before it in the order of
    // the names. A side appended to the enum joins this list by itself, but not the short one
    // above.
    for (int i = int(S::balance); i < kHistoryOrderSideCount; ++i) {
        values.append(S(i));
    }
    return values;
}

// ---- JSON kinds ------------------------------------------------------------------------------

bool HistoryJson::isNumber(const QVariant &value)
{
    return NumberUtil::isNumber(value);
}

bool HistoryJson::isNull(const QVariant &value)
{
    // Covers both a missing key, which is an invalid QVariant, and a JSON null, which is a valid
    // one holding nullptr. An empty text is not null.
    return !value.isValid() || value.isNull();
}

// ---- HistoryDataModel ------------------------------------------------------------------------

const char *HistoryDataModel::key(Field field)
{
    // There is no range check, so the field must be a real one below kFieldCount.
    return kDataKeys[std::size_t(field)];
}

std::variant<HistoryDataModel, HistoryReadError> HistoryDataModel::fromJson(const QVariantMap &json)
{
    // Returned only when each text field passed; on an error the partly filled model is dropped.
    HistoryDataModel model;
    HistoryReadError error;
    for (int i = 0; i < kFieldCount; ++i) {
        const Field field = Field(i);
        const QString name = QLatin1String(key(field));
        switch (kindOf(field)) {
        case Kind::text: {
            std::optional<QString> text;
            if (!readText(json, name, text, error)) {
                return error;
            }
            model.m_values[std::size_t(i)] = orNull(text);
            break;
        }
        case Kind::number:
            // Numbers or numeric texts; anything else is taken as absent.
            if (const std::optional<double> number = NumberUtil::parseToDouble(json.value(name))) {
                // Stored as a double even when it came as a text, because number() accepts nothing
                // but that type.
                model.m_values[std::size_t(i)] = *number;
            }
            break;
        case Kind::sideText:
            if (const std::optional<QString> text = StringUtils::parseToString(json.value(name))) {
                // Stored as QString, so text(Side) finds it.
                model.m_values[std::size_t(i)] = *text;
            }
            break;
        }
    }
    return model;
}

QVariantMap HistoryDataModel::toJson() const
{
    QVariantMap json;
    for (int i = 0; i < kFieldCount; ++i) {
        // Absent fields are inserted as well, with an invalid value, so the map has a key for each
        // field.
        json.insert(QLatin1String(key(Field(i))), m_values[std::size_t(i)]);
    }
    return json;
}

std::optional<QString> HistoryDataModel::text(Field field) const
{
    const QVariant &value = m_values[std::size_t(field)];
    // Answers only for a stored text; asking for a number field gives none instead of a formatted
    // figure.
    return value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<double> HistoryDataModel::number(Field field) const
{
    const QVariant &value = m_values[std::size_t(field)];
    // Likewise without conversion: a text field holding "12.5" gives none.
    return value.typeId() == QMetaType::Double ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// ---- Dividend --------------------------------------------------------------------------------

const char *Dividend::key(int index)
{
    // Like HistoryDataModel::key, this needs an index from 0 to kFieldCount - 1.
    return kDividendKeys[std::size_t(index)];
}

std::variant<Dividend, HistoryReadError> Dividend::fromJson(const QVariantMap &json)
{
    Dividend dividend;
    HistoryReadError error;
    for (int i = 0; i < kFieldCount; ++i) {
        // Unlike the figures of HistoryDataModel, these stay texts even for prices and quantities,
        // so a JSON number in one of them fails the dividend.
        if (!readText(json, QLatin1String(key(i)), dividend.m_values[std::size_t(i)], error)) {
            return error;
        }
    }
    return dividend;
}

QVariantMap Dividend::toJson() const
{
    QVariantMap json;
    for (int i = 0; i < kFieldCount; ++i) {
        json.insert(QLatin1String(key(i)), orNull(m_values[std::size_t(i)]));
    }
    return json;
}

// ---- HistoryDepositWithdrawModel ------------------------------------------------------------

std::variant<HistoryDepositWithdrawModel, HistoryReadError>
HistoryDepositWithdrawModel::fromJson(const QVariantMap &json)
{
    HistoryDepositWithdrawModel model;
    HistoryReadError error;
    // The && chain stops at the first failure, so error holds the message of the first wrong
    // member in this order and the later ones are not looked at.
    const bool read = readInt(json, QStringLiteral("NO"), model.no, error) &&
                      readText(json, QStringLiteral("agent"), model.agent, error) &&
                      readNumber(json, QStringLiteral("amount"), model.amount, error) &&
                      readText(json, QStringLiteral("Id"), model.id, error) &&
                      readText(json, QStringLiteral("txntime"), model.txntime, error) &&
                      readText(json, QStringLiteral("type"), model.type, error) &&
                      readText(json, QStringLiteral("txndate"), model.txndate, error) &&
                      readText(json, QStringLiteral("account"), model.account, error) &&
                      readText(json, QStringLiteral("DateTime"), model.dateTime, error) &&
                      readText(json, QStringLiteral("recordType"), model.recordType, error) &&
                      readText(json, QStringLiteral("comment"), model.comment, error) &&
                      readText(json, QStringLiteral("ccy"), model.ccy, error);
    if (!read) {
        return error;
    }
    const QVariant dividend = json.value(QStringLiteral("Dividend"));
    // Anything but a filled map, such as a null, a text or {}, leaves the dividend unset without
    // an error. A filled map must parse, and one wrong member in it fails the whole movement.
    if (dividend.typeId() == QMetaType::QVariantMap && !dividend.toMap().isEmpty()) {
        auto parsed = Dividend::fromJson(dividend.toMap());
        if (auto *failed = std::get_if<HistoryReadError>(&parsed)) {
            return *failed;
        }
        model.dividend = std::get<Dividend>(parsed);
    }
    return model;
}

QVariantMap HistoryDepositWithdrawModel::toJson() const
{
    // The keys have to match those in fromJson letter for letter, including the mixed case of
    // "NO", "Id" and "DateTime".
    return QVariantMap{
        {QStringLiteral("NO"), orNull(no)},
        {QStringLiteral("agent"), orNull(agent)},
        {QStringLiteral("amount"), orNull(amount)},
        {QStringLiteral("Id"), orNull(id)},
        {QStringLiteral("txntime"), orNull(txntime)},
        {QStringLiteral("type"), orNull(type)},
        {QStringLiteral("txndate"), orNull(txndate)},
        {QStringLiteral("account"), orNull(account)},
        {QStringLiteral("DateTime"), orNull(dateTime)},
        {QStringLiteral("recordType"), orNull(recordType)},
        {QStringLiteral("comment"), orNull(comment)},
        {QStringLiteral("Dividend"), dividend ? QVariant(dividend->toJson()) : QVariant()},
        {QStringLiteral("ccy"), orNull(ccy)},
    };
}

// ---- totals and paging ----------------------------------------------------------------------

std::variant<HistoryTotalModel, HistoryReadError> HistoryTotalModel::fromJson(const QVariantMap &json)
{
    HistoryTotalModel totals;
    HistoryReadError error;
    // Totals are read strictly: one member of the wrong kind fails them all, while a missing one
    // just stays absent.
    const bool read = readNumber(json, QStringLiteral("TotalProfitLoss"), totals.totalProfitLoss, error) &&
                      readNumber(json, QStringLiteral("TotalDeposit"), totals.totalDeposit, error) &&
                      readNumber(json, QStringLiteral("TotalWithdraw"), totals.totalWithdraw, error) &&
                      readNumber(json, QStringLiteral("NetTotal"), totals.netTotal, error) &&
                      readNumber(json, QStringLiteral("TotalCommission"), totals.totalCommission, error) &&
                      readNumber(json, QStringLiteral("TotalSwap"), totals.totalSwap, error) &&
                      readNumber(json, QStringLiteral("TotalClosedPL"), totals.totalClosedPL, error);
    if (!read) {
        return error;
    }
    return totals;
}

void HistoryTotalModel::reset()
{
    // Sets zeros, not absent values, so totals after a reset differ from parsed ones whose members
    // were missing.
    totalProfitLoss = 0.0;
    totalDeposit = 0.0;
    totalWithdraw = 0.0;
    netTotal = 0.0;
    totalCommission = 0.0;
    totalSwap = 0.0;
    totalClosedPL = 0.0;
}

std::variant<HistoryPageModel, HistoryReadError> HistoryPageModel::fromJson(const QVariantMap &json)
{
    HistoryPageModel page;
    HistoryReadError error;
    // Each member may be missing without an error, so callers must be ready for an absent page
    // number or flag. Counts go through readInt, so 3.5 pages would fail the whole page.
    const bool read = readInt(json, QStringLiteral("total"), page.total, error) &&
                      readInt(json, QStringLiteral("pages"), page.pages, error) &&
                      readInt(json, QStringLiteral("size"), page.size, error) &&
                      readBool(json, QStringLiteral("hasNextPage"), page.hasNextPage, error) &&
                      readBool(json, QStringLiteral("isLastPage"), page.isLastPage, error) &&
                      readBool(json, QStringLiteral("hasPreviousPage"), page.hasPreviousPage, error) &&
                      readInt(json, QStringLiteral("pageSize"), page.pageSize, error) &&
                      readBool(json, QStringLiteral("isFirstPage"), page.isFirstPage, error) &&
                      readInt(json, QStringLiteral("pageNum"), page.pageNum, error);
    if (!read) {
        return error;
    }
    return page;
}
