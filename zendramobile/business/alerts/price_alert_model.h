#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Which side of a quote an alert watches; the order is the stored index.
enum class PriceAlertQuotes { bid, ask };
// The direction of the crossing; the order is the stored index.
enum class PriceAlertCompare { greater, less };

// One price alert of the signed-in account. The list lives in the back
// office's account preference record; the trigger counter only in the local
// preferences of this computer.
struct PriceAlertModel
{
    QString id; // the creation millisecond (the next free number when taken), unique in the list
    QString symName;
    double price = 0;
    PriceAlertQuotes quotes = PriceAlertQuotes::ask;
    PriceAlertCompare compare = PriceAlertCompare::greater;
    bool open = true;
    qint64 counter = 0;

    // "Bid > 1.1", "Ask < 1.0": the translated side, the direction, the price.
    QString condition() const;
    // The state image and its hover colour: fired, armed, switched off.
    QString icon() const;
    unsigned iconHoverColor() const;
    // "EUR/USD bid price > 1.1." (not translated).
    QString firedText() const;

    static QString quotesName(PriceAlertQuotes quotes);
    static QString compareName(PriceAlertCompare compare);
    // "Bid" or "Ask" in the interface language.
    static QString sideText(PriceAlertQuotes quotes);
    // The price's shortest decimal form, whole numbers with ".0".
    static QString priceText(double price);
};

using PriceAlertPtr = std::shared_ptr<PriceAlertModel>;
using PriceAlertList = QList<PriceAlertPtr>;

// The stored form of the alert list: a JSON array of objects with "id",
// "symName", "price", "quotes", "compare" and "open" in this order, every
// character of the JSON text one byte, in standard Base64. Characters outside
// ASCII are written as \uXXXX escapes, so that the one-byte form carries any
// symbol name whole and readers of the one-byte form still read it.
namespace PriceAlertCodec {

QString encode(const PriceAlertList &alerts);
// The alerts of a stored text (no alerts for ""); nothing when the text is
// not Base64 of a JSON array. Entries that are not objects are skipped;
// missing or unreadable members take their defaults.
std::optional<PriceAlertList> decode(const QString &stored);

} // namespace PriceAlertCodec
