/*
 * Checks and rewrites the text of the lots, price and slippage fields while it is typed, and reads
 * a lots text back as a number. Each rule gets the text before and after an edit and answers
 * either the old one, which refuses the edit, or the text and caret to keep. The lots rules form a
 * chain whose order counts: grouping adds commas, and the length rule after it leaves them out of
 * its count. FollowingFormatter asks for its chain anew at each edit.
 */
#include "business/place_orders/ui/lots_input_formatters.h"

#include "core/utils/string_utils.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/number_text_input_formatter.h"

#include <QRegularExpression>

namespace {

bool isSuffix(QChar c)
{
    return c == u'K' || c == u'M' || c == u'k' || c == u'm';
}

bool hasUpperSuffix(const QString &text)
{
    return text.contains(u'K') || text.contains(u'M');
}

} // namespace

TextEditingValue DecimalTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                             const TextEditingValue &newValue) const
{
    const QString &text = newValue.text;
    if (text.count(u'.') >= 2) {
        return oldValue;
    }
    const qsizetype point = text.lastIndexOf(u'.');
    if (point >= 0) {
        // Only digits count, so a suffix does not use up a decimal: with two decimals "1.25K"
        // passes and "1.255" is refused.
        int digits = 0;
        for (qsizetype i = point + 1; i < text.size(); ++i) {
            if (text.at(i).isDigit()) {
                ++digits;
            }
        }
        if (digits > m_decimals) {
            return oldValue;
        }
    }
    if (text == QStringLiteral(".")) {
        return TextEditingValue::caretAt(QStringLiteral("0."), newValue.selectionExtent + 1);
    }
    return TextEditingValue::caretAt(text, newValue.selectionExtent);
}

TextEditingValue ThousandsFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                      const TextEditingValue &newValue) const
{
    const QString &proposed = newValue.text;
    int suffixes = 0;
    for (const QChar c : proposed) {
        suffixes += isSuffix(c) ? 1 : 0;
    }
    if (suffixes > 1) {
        return oldValue;
    }
    // With the caret at the end, an edit that leaves the suffix in the text is typing after it:
    // "1K" to "1K5" is refused. Deleting the suffix passes, because "1" has none left.
    const bool oldEndsWithSuffix = oldValue.text.endsWith(u'K') || oldValue.text.endsWith(u'M');
    if (newValue.selectionExtent >= proposed.size() && oldEndsWithSuffix && hasUpperSuffix(proposed)) {
        return oldValue;
    }
    QString rest = proposed;
    rest.remove(u',');
    if (rest.isEmpty()) {
        return newValue;
    }
    QString suffix;
    if (isSuffix(rest.back())) {
        suffix = rest.back().toUpper();
        rest.chop(1);
    }
    const qsizetype firstPoint = rest.indexOf(u'.');
    QString integer = firstPoint >= 0 ? rest.left(firstPoint) : rest;
    const QString fraction = firstPoint >= 0 ? rest.mid(rest.lastIndexOf(u'.') + 1) : QString();
    // An integer part that is empty, as in ".5", or does not fit in 64 bits stays as typed instead
    // of being grouped.
    bool ok = false;
    const qint64 number = integer.toLongLong(&ok);
    if (ok && !integer.isEmpty()) {
        integer = StringUtils::getThousandthStyle(number);
    }
    QString result = integer;
    if (firstPoint >= 0) {
        result += u'.' + fraction;
    }
    result += suffix;
    // The caret goes to the end of the number wherever the edit was: "1234.5k" becomes "1,234.5K"
    // with the caret at 7, before the "K".
    QString withoutSuffix = result;
    withoutSuffix.remove(u'K');
    withoutSuffix.remove(u'M');
    return TextEditingValue::caretAt(result, int(withoutSuffix.size()));
}

TextEditingValue
LotsLengthLimitingTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const
{
    if (m_maxLength == -1) {
        return newValue;
    }
    QString bare = newValue.text;
    bare.remove(u',');
    bare.remove(u'K');
    bare.remove(u'M');
    return bare.size() > m_maxLength ? oldValue : newValue;
}

LotsTextReading LotsTextReading::read(const QString &text)
{
    LotsTextReading reading;
    QString bare = text;
    bare.remove(u',');
    if (bare.isEmpty()) {
        return reading;
    }
    bool ok = false;
    const double whole = bare.toDouble(&ok);
    if (ok) {
        reading.value = whole;
        return reading;
    }
    // Here the text is not a plain number: "2.5K" gives the value 2.5 and the unit "K", while "K"
    // alone gives a unit but no value.
    qsizetype end = 0;
    while (end < bare.size() && (bare.at(end).isDigit() || bare.at(end) == u'.')) {
        ++end;
    }
    const double leading = bare.left(end).toDouble(&ok);
    if (ok) {
        reading.value = leading;
    }
    if (end < bare.size()) {
        reading.unit = bare.at(end).toUpper();
    }
    return reading;
}

TextInputFormatter::List lotsEditorFormatters(bool byLots, int decimals, int maxLength)
{
    // By quantity with decimals the set ends up as "[0-9kKmM.]"; by lots without decimals it is
    // "[0-9]".
    QString allowed = byLots ? QStringLiteral("[0-9") : QStringLiteral("[0-9kKmM");
    if (decimals != 0) {
        allowed += QStringLiteral(".");
    }
    allowed += u']';
    return {FilteringTextInputFormatter::allow(QRegularExpression(allowed)),
            std::make_shared<DecimalTextInputFormatter>(decimals), std::make_shared<ThousandsFormatter>(),
            std::make_shared<LotsLengthLimitingTextInputFormatter>(maxLength)};
}

TextEditingValue FollowingFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                      const TextEditingValue &newValue) const
{
    // Without a rules function the list is empty, so no rule is applied.
    return apply(m_rules ? m_rules() : List(), oldValue, newValue);
}

TextInputFormatter::List numberFieldFormatters(int decimals, int maxCharacters)
{
    if (decimals < 1) {
        return {FilteringTextInputFormatter::allow(QRegularExpression(QStringLiteral("[0-9]"))),
                std::make_shared<LotsLengthLimitingTextInputFormatter>(maxCharacters)};
    }
    return {FilteringTextInputFormatter::allow(QRegularExpression(QStringLiteral("[0-9.]"))),
            std::make_shared<LotsLengthLimitingTextInputFormatter>(maxCharacters),
            std::make_shared<NumberTextInputFormatter>(decimals)};
}
