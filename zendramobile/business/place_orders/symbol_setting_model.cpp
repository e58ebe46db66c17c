/*
 * Turns a back-office answer, already decoded into variants, into a typed model and writes that
 * model back out as JSON. The outer fromJson checks the shape of the three parts, then hands the
 * symbol record and each swap entry to their own fromJson, which read through a MemberReader that
 * remembers the first wrong type. A failure at any level gives an empty result, so a caller gets
 * no half-filled model. Trade-schedule entries pass through unparsed in both directions.
 */
#include "business/place_orders/symbol_setting_model.h"

#include "zendra_mds/util/json_writer.h"

#include <cmath>

namespace {

// Reads one member into its field; false (with the reason) on a wrong type.
class MemberReader
{
public:
    // Keeps a reference to the map and the bare error pointer, so both must outlive the reader;
    // here it is a local beside them. A null error is allowed and merely loses the reason.
    MemberReader(const QVariantMap &json, QString *error)
        : m_json(json)
        , m_error(error)
    {}

    // Asked once after all members have been read; a single failure anywhere turns the whole
    // record down.
    bool ok() const { return m_ok; }

    // Leaves the field untouched when the member is missing, null or of a wrong type, so a fresh
    // record keeps it empty. Only the wrong type counts as a failure.
    void text(const char *name, std::optional<QString> &field)
    {
        const QVariant value = present(name);
        if (!value.isValid()) {
            return;
        }
        if (value.typeId() != QMetaType::QString) {
            fail(name, "a text");
            return;
        }
        field = value.toString();
    }

    void number(const char *name, std::optional<double> &field)
    {
        const QVariant value = present(name);
        if (!value.isValid()) {
            return;
        }
        if (!isNumber(value)) {
            fail(name, "a number");
            return;
        }
        field = value.toDouble();
    }

    // Whole numbers; a fraction is rounded to the nearest one.
    void integer(const char *name, std::optional<qint64> &field)
    {
        // Reads through number() into a local, so the type check and its error are shared. An
        // empty local means missing, null or already reported, and in each case there is nothing
        // left to do.
        std::optional<double> value;
        number(name, value);
        if (!value) {
            return;
        }
        // The bound lies just under 2^53 (about 9.007e15), up to which a double holds every whole
        // number exactly. NaN needs the isfinite test, since it compares false with any bound and
        // would reach llround, whose result is then unspecified.
        if (!std::isfinite(*value) || std::abs(*value) > 9.0e15) {
            fail(name, "a whole number in range");
            return;
        }
        // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
        field = qint64(std::llround(*value));
    }

private:
    // Lists the variant types accepted as numbers; booleans and texts fall to the default and are
    // refused.
    static bool isNumber(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
        }
    }

    // The member's value; invalid when it is missing or null.
    QVariant present(const char *name) const
    {
        // A missing key yields an invalid variant, which is null as well, so one test covers both
        // cases and the callers need only isValid().
        const QVariant value = m_json.value(QLatin1String(name));
        return value.isNull() ? QVariant() : value;
    }

    void fail(const char *name, const char *expected)
    {
        // Only the first failure writes the reason; later ones leave it alone. A text in
        // "Lot_Size" followed by a number in "Swap_Mode" reports: "Lot_Size" is not a number.
        if (m_ok && m_error) {
            *m_error = QStringLiteral("\"%1\" is not %2").arg(QLatin1String(name), QLatin1String(expected));
        }
        // Cleared even without an error pointer, so that ok() tells the truth to callers that did
        // not ask for the reason.
        m_ok = false;
    }

    const QVariantMap &m_json;
    QString *m_error;
    bool m_ok = true;
};

void setError(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
}

} // namespace

std::optional<SymbolSettingModel::Symbol> SymbolSettingModel::Symbol::fromJson(const QVariantMap &json,
                                                                               QString *error)
{
    Symbol s;
    MemberReader read(json, error);
    // Keys are matched letter by letter, and toJson writes the same spellings. A key changed on
    // one side alone would read as missing, which leaves the field empty without any error.
    read.text("Account", s.account);
    read.text("Symbol", s.symbol);
    read.integer("Number_of_Deciamal", s.numberOfDecimal);
    read.integer("Pip_Decimal", s.pipDecimal);
    read.integer("Lot_Size", s.lotSize);
    read.number("Max_Trade_Quantity", s.maxTradeQuantity);
    read.number("Min_Trade_Quantity", s.minTradeQuantity);
    read.number("Position_Limit", s.positionLimit);
    read.number("Initial_Margin", s.initialMargin);
    read.number("Maintenace_Margin", s.maintenanceMargin);
    read.number("Liquidation_Margin", s.liquidationMargin);
    read.text("Swap_Mode", s.swapMode);
    read.number("Swap_Long", s.swapLong);
    read.number("Swap_Short", s.swapShort);
    read.text("Swap_Cost_Value_CCY", s.swapCostValueCcy);
    // Every member has been tried by now, yet one wrong type discards the others too.
    if (!read.ok()) {
        return std::nullopt;
    }
    return s;
}

bool SymbolSettingModel::Symbol::swapIsInterest() const
{
    // An empty mode gives false, so the swaps then count as amounts rather than rates.
    return swapMode && swapMode->contains(QLatin1String("interest"), Qt::CaseInsensitive);
}

std::optional<SymbolSettingModel::SwapSchedule>
SymbolSettingModel::SwapSchedule::fromJson(const QVariantMap &json, QString *error)
{
    SwapSchedule entry;
    MemberReader read(json, error);
    read.text("symbol", entry.symbol);
    // Only the types are checked, not the ranges: a day of 9 is kept as it came.
    read.integer("day", entry.day);
    read.integer("factor", entry.factor);
    if (!read.ok()) {
        return std::nullopt;
    }
    return entry;
}

std::optional<SymbolSettingModel> SymbolSettingModel::fromJson(const QVariant &data, QString *error)
{
    // Expects the "data" value itself, not the whole answer around it.
    if (data.typeId() != QMetaType::QVariantMap) {
        setError(error, QStringLiteral("\"data\" is not an object"));
        return std::nullopt;
    }
    const QVariantMap json = data.toMap();
    const QVariant symbol = json.value(QStringLiteral("Symbol"));
    const QVariant swaps = json.value(QStringLiteral("SwapSchedule"));
    const QVariant trades = json.value(QStringLiteral("TradeSchedule"));
    // A missing key gives an invalid variant here, so absent parts are refused just like parts of
    // a wrong type. This is stricter than for the members inside "Symbol".
    if (symbol.typeId() != QMetaType::QVariantMap) {
        setError(error, QStringLiteral("\"Symbol\" is not an object"));
        return std::nullopt;
    }
    if (swaps.typeId() != QMetaType::QVariantList || trades.typeId() != QMetaType::QVariantList) {
        setError(error, QStringLiteral("\"SwapSchedule\" or \"TradeSchedule\" is not an array"));
        return std::nullopt;
    }
    SymbolSettingModel model;
    // The error pointer is passed down, so the reason set by the record's reader reaches the
    // caller unchanged.
    std::optional<Symbol> record = Symbol::fromJson(symbol.toMap(), error);
    if (!record) {
        return std::nullopt;
    }
    model.symbol = std::move(*record);
    for (const QVariant &element : swaps.toList()) {
        // One bad entry rejects the whole answer instead of being skipped, so a returned schedule
        // has as many entries as the array had.
        if (element.typeId() != QMetaType::QVariantMap) {
            setError(error, QStringLiteral("a swap-schedule entry is not an object"));
            return std::nullopt;
        }
        std::optional<SwapSchedule> entry = SwapSchedule::fromJson(element.toMap(), error);
        if (!entry) {
            return std::nullopt;
        }
        model.swapSchedule.append(*entry);
    }
    for (const QVariant &element : trades.toList()) {
        if (element.typeId() != QMetaType::QVariantMap) {
            setError(error, QStringLiteral("a trade-schedule entry is not an object"));
            return std::nullopt;
        }
        // Kept as a plain map without looking at its members, hence no type error can come from
        // inside a trade entry.
        model.tradeSchedule.append(element.toMap());
    }
    return model;
}

QByteArray SymbolSettingModel::toJson() const
{
    // Each begin call needs its matching end in this order, and finish() comes after the outermost
    // object is closed. The fields follow the order in which Symbol::fromJson reads them.
    JsonWriter w;
    w.beginObject();
    w.key("Symbol").beginObject();
    w.key("Account").optional(symbol.account);
    w.key("Symbol").optional(symbol.symbol);
    w.key("Number_of_Deciamal").optional(symbol.numberOfDecimal);
    w.key("Pip_Decimal").optional(symbol.pipDecimal);
    w.key("Lot_Size").optional(symbol.lotSize);
    w.key("Max_Trade_Quantity").optional(symbol.maxTradeQuantity);
    w.key("Min_Trade_Quantity").optional(symbol.minTradeQuantity);
    w.key("Position_Limit").optional(symbol.positionLimit);
    w.key("Initial_Margin").optional(symbol.initialMargin);
    w.key("Maintenace_Margin").optional(symbol.maintenanceMargin);
    w.key("Liquidation_Margin").optional(symbol.liquidationMargin);
    w.key("Swap_Mode").optional(symbol.swapMode);
    w.key("Swap_Long").optional(symbol.swapLong);
    w.key("Swap_Short").optional(symbol.swapShort);
    w.key("Swap_Cost_Value_CCY").optional(symbol.swapCostValueCcy);
    w.endObject();
    w.key("SwapSchedule").beginArray();
    for (const SwapSchedule &entry : swapSchedule) {
        w.beginObject();
        w.key("symbol").optional(entry.symbol);
        w.key("day").optional(entry.day);
        w.key("factor").optional(entry.factor);
        w.endObject();
    }
    w.endArray();
    w.key("TradeSchedule").beginArray();
    for (const QVariantMap &entry : tradeSchedule) {
        // The map is written whole, so members this model knows nothing about survive the round
        // trip.
        w.variant(entry);
    }
    w.endArray();
    w.endObject();
    return w.finish().text;
}

// The symbol record is left as it is, so initialMarginOrZero still gives its rate afterwards; the
// data manager drops the whole model right after this call.
void SymbolSettingModel::clear()
{
    swapSchedule.clear();
    for (QVariantMap &entry : tradeSchedule) {
        entry.clear();
    }
    tradeSchedule.clear();
}
