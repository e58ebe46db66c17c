/*
 * Turns one price alert into the texts, image paths and colours that show its state, and converts
 * whole alert lists to and from their stored text. The display texts build on the words of
 * quotesName and on priceText, so one alert reads alike wherever it appears. encode runs from list
 * to JSON to pure ASCII to Base64, and decode takes the same steps backwards, matching the words
 * that quotesName and compareName wrote. No state is kept between calls, and the trigger counter
 * never enters the stored text.
 */
#include "business/alerts/price_alert_model.h"

#include "core/languages/message_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/json_writer.h"
#include "zendra_mds/util/wire_format_error.h"

#include <QByteArray>

// The word serves three ends: it is the stored value, the message key in sideText and part of
// firedText. Changing "bid" here would make decode read newly stored bid alerts as ask.
QString PriceAlertModel::quotesName(PriceAlertQuotes quotes)
{
    return quotes == PriceAlertQuotes::bid ? QStringLiteral("bid") : QStringLiteral("ask");
}

QString PriceAlertModel::compareName(PriceAlertCompare compare)
{
    return compare == PriceAlertCompare::greater ? QStringLiteral("greater") : QStringLiteral("less");
}

QString PriceAlertModel::sideText(PriceAlertQuotes quotes)
{
    // Lower case comes first, so a translation written "BID" ends up as "Bid".
    return StringUtils::firstLetterCapitalize(Message::text(quotesName(quotes)).toLower());
}

QString PriceAlertModel::priceText(double price)
{
    return NumberFormat::shortest(price);
}

QString PriceAlertModel::condition() const
{
    return sideText(quotes) +
           (compare == PriceAlertCompare::greater ? QStringLiteral(" > ") : QStringLiteral(" < ")) +
           priceText(price);
}

QString PriceAlertModel::icon() const
{
    // Being switched off outranks having fired: an alert with open false and counter 3 shows the
    // off image. iconHoverColor tests in the same order, and the two must stay in step.
    if (!open) {
        return QStringLiteral("assets/images/desktop_images/price_alert_notification_off.png");
    }
    return counter > 0 ? QStringLiteral("assets/images/desktop_images/price_alert_check.png")
                       : QStringLiteral("assets/images/desktop_images/price_alert_notification.png");
}

unsigned PriceAlertModel::iconHoverColor() const
{
    if (!open) {
        return 0xFFE0472D;
    }
    return counter > 0 ? 0xFF2CCF03 : 0xFFD8C111;
}

QString PriceAlertModel::firedText() const
{
    return symName + QLatin1Char(' ') + quotesName(quotes) + QStringLiteral(" price ") +
           (compare == PriceAlertCompare::greater ? QLatin1Char('>') : QLatin1Char('<')) + QLatin1Char(' ') +
           priceText(price) + QLatin1Char('.');
}

namespace {

// Every character from 0x7F up as \uXXXX (UTF-16 units, so a character
// beyond the basic plane becomes its escaped surrogate pair). Outside
// strings the JSON text is ASCII, so the escapes land only inside strings.
QByteArray asciiOnly(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x7F) {
            out.append(char(unit));
        } else {
            out.append("\\u");
            out.append(QByteArray::number(unit, 16).rightJustified(4, '0'));
        }
    }
    return out;
}

QString textOf(const JsonObject &object, std::string_view key)
{
    // A missing key and a value of an unsuitable type both come back as an empty string, so
    // callers can compare the result directly.
    const std::optional<JsonValue> value = object.value(key);
    if (!value) {
        return {};
    }
    if (value->isText()) {
        return value->toText();
    }
    // Another writer's number id still names the alert.
    return value->isInteger() ? value->textForm() : QString();
}

} // namespace

QString PriceAlertCodec::encode(const PriceAlertList &alerts)
{
    // Every pointer in the list must be set, as each is dereferenced unchecked. The counter is
    // left out, so a decoded alert starts again at 0.
    JsonWriter w;
    w.beginArray();
    for (const PriceAlertPtr &alert : alerts) {
        w.beginObject();
        w.key("id").string(QStringView(alert->id));
        w.key("symName").string(QStringView(alert->symName));
        w.key("price").number(alert->price);
        w.key("quotes").string(QStringView(PriceAlertModel::quotesName(alert->quotes)));
        w.key("compare").string(QStringView(PriceAlertModel::compareName(alert->compare)));
        w.key("open").boolean(alert->open);
        w.endObject();
    }
    w.endArray();
    const JsonText json = w.finish();
    // A price that is no finite number cannot be written: the alert keeps 0.
    const QByteArray text = json.ok() ? json.text : QByteArrayLiteral("[]");
    return QString::fromLatin1(asciiOnly(text).toBase64());
}

std::optional<PriceAlertList> PriceAlertCodec::decode(const QString &stored)
{
    // An empty text is a valid "no alerts", kept apart from nullopt for an unreadable one. An
    // encoded empty list is not empty text: "[]" becomes "W10=".
    if (stored.isEmpty()) {
        return PriceAlertList();
    }
    // With this option a stray character makes the decoding fail; by default Qt would skip it and
    // return altered bytes.
    const auto bytes =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        return std::nullopt;
    }
    // One byte per character: older writers put Latin-1 characters here as they are.
    const QByteArray utf8 = QString::fromLatin1(*bytes).toUtf8();
    // The try spans the loop as well, so a format error met while reading a later entry drops the
    // alerts already collected and the whole result is nullopt.
    try {
        const JsonDocument document(utf8);
        if (!document.root().isArray()) {
            return std::nullopt;
        }
        PriceAlertList alerts;
        const JsonArray array = document.root().toArray();
        for (const JsonValue item : array) {
            if (!item.isObject()) {
                continue;
            }
            const JsonObject object = item.toObject();
            auto alert = std::make_shared<PriceAlertModel>();
            alert->id = textOf(object, "id");
            alert->symName = textOf(object, "symName");
            const std::optional<JsonValue> price = object.value("price");
            alert->price = price && price->isNumber() ? price->toNumber() : 0.0;
            // Just the exact word "bid" selects bid; a missing or unknown word gives ask, the
            // default of the model. The comparison below works likewise, with "less" as the word
            // to match.
            alert->quotes = textOf(object, "quotes") == QLatin1String("bid") ? PriceAlertQuotes::bid
                                                                             : PriceAlertQuotes::ask;
            alert->compare = textOf(object, "compare") == QLatin1String("less") ? PriceAlertCompare::less
                                                                                : PriceAlertCompare::greater;
            const std::optional<JsonValue> open = object.value("open");
            // Only a Boolean false switches the alert off. A missing member, or a number such as
            // 0, leaves it on.
            alert->open = !(open && open->isBool()) || open->toBool();
            alerts << alert;
        }
        return alerts;
    } catch (const WireFormatError &) {
        return std::nullopt;
    }
}
