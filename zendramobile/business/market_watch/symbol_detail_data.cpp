/*
 * Turns loosely typed answers (QVariant maps and lists) and a Symbol record into pairs of label
 * and text for a table. Plain members pass through valueText, roundedText or quantityText, and
 * weekdays through two lookups, one by number and one by English name. The schedule builders make
 * one text per day, with sessions separated by a comma and a line break. systemScheduleItems
 * unpacks the list that systemScheduleRows then takes. Nothing is kept between calls, so rows must
 * be built again to follow a change of language.
 */
#include "business/market_watch/symbol_detail_data.h"

#include "core/languages/message_utils.h"
#include "core/network/json_variant.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "zendra_mds/util/json_writer.h"

#include <array>
#include <cmath>

namespace {

// The index is the weekday counted from Sunday = 0. kDayNames must keep the same order, because
// dayLabelOfName finds the index there and reads the label key here.
const std::array<QString, 7> kDayKeys{
    QStringLiteral("week_sunday_short"),   QStringLiteral("week_monday_short"),
    QStringLiteral("week_tuesday_short"),  QStringLiteral("week_wednesday_short"),
    QStringLiteral("week_thursday_short"), QStringLiteral("week_friday_short"),
    QStringLiteral("week_saturday_short")};
const std::array<QString, 7> kDayNames{QStringLiteral("sunday"),   QStringLiteral("monday"),
                                       QStringLiteral("tuesday"),  QStringLiteral("wednesday"),
                                       QStringLiteral("thursday"), QStringLiteral("friday"),
                                       QStringLiteral("saturday")};
// An hour slot with this text counts as closed and adds nothing to the day.
const QString kClosedHour = QStringLiteral("00:00-00:00");
// The ends of an hour slot are minute and second, so this one means traded to the last second of
// the hour, and kHourStart means open from its first.
const QString kHourEnd = QStringLiteral("59:59");
const QString kHourStart = QStringLiteral("00:00");
const QString kBreak = QStringLiteral(",\n");

// Pads with zeros but does not cut: 7 gives "07" and 24 gives "24", which tradeScheduleRows needs
// for the end of a day.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Reads numeric types directly and text after dropping grouping commas, so "1,000.5" gives 1000.5.
// Text that is no finite number, and values of other types such as a bool or a list, give nullopt.
std::optional<double> numberOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
        value.typeId() == QMetaType::Int) {
        return value.toDouble();
    }
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        text.remove(u',');
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok && std::isfinite(number)) {
            return number;
        }
    }
    return std::nullopt;
}

// Accepts whole numbers, including a Double without a fraction: 3.0 gives 3, while 3.5 gives
// nullopt. Text is not parsed, so "3" gives nullopt as well.
std::optional<qint64> integerOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        // The finite test has to come along with the floor test, because infinity equals its own
        // floor and has no qint64 value.
        if (std::isfinite(number) && number == std::floor(number)) {
            return qint64(number);
        }
    }
    return std::nullopt;
}

} // namespace

QString SymbolDetailData::dayLabelOfCode(const QString &code)
{
    bool ok = false;
    const int day = code.toInt(&ok);
    // Comparing with the number written back rejects spellings that toInt accepts, such as "01" or
    // "+1". The range test keeps the index inside kDayKeys.
    if (!ok || code != QString::number(day) || day < 0 || day > 6) {
        return {};
    }
    return Message::text(kDayKeys.at(std::size_t(day)));
}

QString SymbolDetailData::dayLabelOfName(const QString &name)
{
    const QString lower = name.toLower();
    for (std::size_t day = 0; day < kDayNames.size(); ++day) {
        if (kDayNames.at(day) == lower) {
            return Message::text(kDayKeys.at(day));
        }
    }
    return {};
}

QString SymbolDetailData::valueText(const QVariant &value)
{
    QString text;
    if (!value.isValid() || value.isNull()) {
        return text;
    }
    // A Double goes to the decimal branch even when it is whole, so that plainDecimal decides how
    // it is written.
    if (const std::optional<qint64> whole = integerOf(value); whole && value.typeId() != QMetaType::Double) {
        text = NumberFormat::integer(*whole);
    } else if (value.typeId() == QMetaType::Double) {
        text = NumberFormat::plainDecimal(value.toDouble());
    } else {
        text = value.toString();
    }
    // This applies to text members too: "1,000" becomes "1000", and a comma in ordinary words is
    // lost as well.
    text.remove(u',');
    return text;
}

// Counts the decimals in the written text and rounds only when there are more than `digits`. For
// "1.23456" and 2 digits there are 5 places, the scale is 100, 123.456 rounds to 123 and the
// result is 1.23. A text with few enough places comes back untouched, so "1.50" keeps its zero.
QString SymbolDetailData::roundedText(const QVariant &value, int digits)
{
    const QString text = valueText(value);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return text;
    }
    const qsizetype point = text.indexOf(u'.');
    const qsizetype places = point < 0 ? 0 : text.size() - point - 1;
    if (places <= digits) {
        return text;
    }
    const double scale = std::pow(10.0, digits);
    return NumberFormat::shortest(std::round(number * scale) / scale);
}

QString SymbolDetailData::quantityText(const QVariant &value)
{
    return StringUtils::getThousandthStyle(numberOf(value).value_or(0), false);
}

SymbolDetailPairs SymbolDetailData::infoRows(const QString &name, const QVariantMap &settings, int digits)
{
    const auto label = [](const char *key) {
        return Message::text(QString::fromLatin1(key));
    };
    // The keys must be spelled exactly as the answer spells them, odd spellings included. A key
    // that is not found gives an invalid QVariant, which ends as empty text or as a quantity of 0,
    // with no error.
    const auto member = [&settings](const char *key) {
        return settings.value(QString::fromLatin1(key));
    };
    // The swap mode decides the unit of both swap rows. If it contains "interest" in any case, the
    // values are percentages; otherwise the currency follows after a space, so "-2.5" with "USD"
    // reads "-2.5 USD".
    const QString swapMode = valueText(member("Swap_Mode"));
    const QString swapUnit = swapMode.toLower().contains(QStringLiteral("interest"))
                                 ? QStringLiteral("%")
                                 : QLatin1Char(' ') + valueText(member("Swap_Cost_Value_CCY"));
    const QString percent = QStringLiteral("%");
    return {
        {label("symbol"), name},
        {label("number_of_decimal"), valueText(member("Number_of_Deciamal"))},
        {label("pip_decimal"), valueText(member("Pip_Decimal"))},
        {label("lot_size_new"), quantityText(member("Lot_Size"))},
        {label("max_trade_quantity"), quantityText(member("Max_Trade_Quantity"))},
        {label("min_trade_quantity"), quantityText(member("Min_Trade_Quantity"))},
        {label("position_limit") + QStringLiteral("(USD)"), quantityText(member("Position_Limit"))},
        {label("initial_margin"), roundedText(member("Initial_Margin"), digits) + percent},
        {label("maintenace_margin"), valueText(member("Maintenace_Margin")) + percent},
        {label("liquidation_margin"), roundedText(member("Liquidation_Margin"), digits) + percent},
        {label("swap_mode"), swapMode},
        {label("swap_long"), valueText(member("Swap_Long")) + swapUnit},
        {label("swap_short"), valueText(member("Swap_Short")) + swapUnit},
    };
}

SymbolDetailPairs SymbolDetailData::swapRows(const QVariantList &items)
{
    SymbolDetailPairs rows;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        // The day goes through valueText first, so the number 3 and the text "3" find the same
        // label. An item with an unknown day still gets a row, with an empty label.
        rows.append({dayLabelOfCode(valueText(map.value(QStringLiteral("day")))),
                     valueText(map.value(QStringLiteral("factor")))});
    }
    return rows;
}

// Each item is one day with slots under the keys "0" to "23", and touching slots are merged into
// sessions. With 9 = "30:00-59:59", 10 = "00:00-59:59" and 11 = "00:00-15:00", the three form one
// run, written as 09:30:00 to 11:15:00.
SymbolDetailPairs SymbolDetailData::tradeScheduleRows(const QVariantList &items, const QString &symbol)
{
    // One open slot: the hour comes from the key, and start and end are the minute and second
    // inside that hour.
    struct Range
    {
        int hour;
        QString start;
        QString end;
    };
    SymbolDetailPairs rows;
    bool anyText = false;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        const std::optional<qint64> day = integerOf(map.value(QStringLiteral("Day")));
        const QVariant first = map.value(QStringLiteral("0"));
        // An item without a whole-number day, or whose slot "0" is not a range text, gets no row
        // at all.
        if (!day || first.typeId() != QMetaType::QString || !first.toString().contains(u'-')) {
            continue;
        }
        QString text;
        // An item for another symbol keeps its row with empty text, so its day is still listed if
        // some other day has sessions.
        if (map.value(QStringLiteral("DEST")).toString() == symbol) {
            QList<QList<Range>> runs;
            for (int hour = 0; hour < 24; ++hour) {
                const QString range = map.value(QString::number(hour)).toString();
                if (range.isEmpty() || range == kClosedHour || !range.contains(u'-')) {
                    continue;
                }
                const Range current{hour, range.section(u'-', 0, 0), range.section(u'-', 1)};
                // A slot extends the run when the previous one lasted to the end of its hour, this
                // one starts at the top, and no hour lies between. Full slots at 9 and 11 stay two
                // runs. The empty test must come first, since last() needs an element.
                const bool continues = !runs.isEmpty() && runs.last().last().end == kHourEnd &&
                                       current.start == kHourStart && runs.last().last().hour + 1 == hour;
                if (continues) {
                    runs.last().append(current);
                } else {
                    runs.append({current});
                }
            }
            QStringList written;
            for (const QList<Range> &run : std::as_const(runs)) {
                const Range &last = run.last();
                // An end of 59:59 is written as the start of the next hour: a run ending with hour
                // 16 shows 17:00:00, and one ending with hour 23 shows 24:00:00.
                const QString end = last.end == kHourEnd ? twoDigits(last.hour + 1) + QStringLiteral(":00:00")
                                                         : twoDigits(last.hour) + QLatin1Char(':') + last.end;
                written << twoDigits(run.first().hour) + QLatin1Char(':') + run.first().start +
                               QStringLiteral(" - \n") + end;
            }
            text = written.join(kBreak);
        }
        anyText = anyText || !text.isEmpty();
        // dayLabelOfCode takes text, so the number is written out first. A day outside 0 to 6
        // gives an empty label.
        rows.append({dayLabelOfCode(NumberFormat::integer(*day)), text});
    }
    return anyText ? rows : SymbolDetailPairs();
}

SymbolDetailPairs SymbolDetailData::systemScheduleRows(const QVariantList &items)
{
    SymbolDetailPairs rows;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        const QVariant schedule = map.value(QStringLiteral("Schedule"));
        QString text;
        // A schedule that is not a list leaves the text empty, and the day keeps its row.
        if (schedule.typeId() == QMetaType::QVariantList) {
            QStringList entries;
            for (const QVariant &entry : schedule.toList()) {
                entries << valueText(entry);
            }
            text = entries.join(kBreak);
            const qsizetype dash = text.indexOf(u'-');
            if (dash >= 0) {
                text.replace(dash, 1, QStringLiteral(" - \n"));
            }
        }
        // Days come as English names here, not as the numeric codes of the trade schedule.
        rows.append({dayLabelOfName(valueText(map.value(QStringLiteral("Day")))), text});
    }
    return rows;
}

// Parses in two steps: the member is a string that itself holds a JSON document. A wrong type or a
// failed parse ends in an empty list, and so does a document without the schedule list, because
// toList gives an empty one.
QVariantList SymbolDetailData::systemScheduleItems(const QVariant &body)
{
    const QVariant inner = body.toMap().value(QStringLiteral("responseData"));
    if (inner.typeId() != QMetaType::QString) {
        return {};
    }
    const std::optional<QVariant> document = JsonVariant::parse(inner.toString().toUtf8());
    if (!document || document->typeId() != QMetaType::QVariantMap) {
        return {};
    }
    return document->toMap().value(QStringLiteral("TradingSchedule")).toList();
}

// Reads typed fields, so no absent members have to be handled as in infoRows. Margins are written
// unrounded, and there are no swap rows.
SymbolDetailPairs SymbolDetailData::mtInfoRows(const Symbol &symbol)
{
    const auto label = [](const char *key) {
        return Message::text(QString::fromLatin1(key));
    };
    return {
        {label("symbol"), symbol.sym},
        {label("number_of_decimal"), NumberFormat::integer(symbol.dec)},
        {label("lot_size_new"), StringUtils::getThousandthStyle(symbol.lotSize, false)},
        {label("max_trade_quantity"), StringUtils::getThousandthStyle(symbol.maxQty, false)},
        {label("min_trade_quantity"), StringUtils::getThousandthStyle(symbol.minQty, false)},
        {label("initial_margin"), NumberFormat::plainDecimal(symbol.marginInitial) + QStringLiteral("%")},
        {label("maintenace_margin"),
         NumberFormat::plainDecimal(symbol.marginMaintenance) + QStringLiteral("%")},
    };
}

// The position in `sessions` is the weekday, Sunday first. A session from 9:30 to 16:0 is written
// as 09:30:00 to 16:00:00, with the seconds fixed at 00. A day without sessions keeps a row with
// empty text.
SymbolDetailPairs SymbolDetailData::mtScheduleRows(const Symbol &symbol)
{
    SymbolDetailPairs rows;
    for (qsizetype day = 0; day < symbol.sessions.size(); ++day) {
        QStringList sessions;
        for (const MTSessionTrade &session : symbol.sessions.at(day)) {
            sessions << twoDigits(session.openHours) + QLatin1Char(':') + twoDigits(session.openMinutes) +
                            QStringLiteral(":00 - \n") + twoDigits(session.closeHours) + QLatin1Char(':') +
                            twoDigits(session.closeMinutes) + QStringLiteral(":00");
        }
        // Positions past Saturday get an empty label instead of reading beyond kDayKeys.
        rows.append(
            {day < qsizetype(kDayKeys.size()) ? Message::text(kDayKeys.at(std::size_t(day))) : QString(),
             sessions.join(kBreak)});
    }
    return rows;
}

// Moves the sign to the other end: "12.5%" becomes "%12.5" in right-to-left layouts, and the
// reverse happens in left-to-right ones. The removal takes out each percent sign in the text, so
// exactly one is left.
QString SymbolDetailData::percentShown(const QString &value, bool rtl)
{
    if (rtl && value.endsWith(u'%')) {
        return QStringLiteral("%") + QString(value).remove(u'%');
    }
    if (!rtl && value.startsWith(u'%')) {
        return QString(value).remove(u'%') + QStringLiteral("%");
    }
    return value;
}

// Gives an object with the single member MsgType. The object must be closed before finish() takes
// the text.
QString SymbolDetailData::systemScheduleMessage()
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("MsgType").string("GetSystemSchedule");
    writer.endObject();
    return QString::fromUtf8(writer.finish().text);
}
