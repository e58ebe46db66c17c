#pragma once

#include "ui_kit/widgets/text_input_formatter.h"

#include <functional>
#include <optional>

// The rules that keep the lots editor's text a valid size while it is typed.
// Each gets the text before the edit and the text the edit proposes (with its
// caret) and answers the text and caret the field keeps.

// At most `decimals` digits after the last "."; never two "."; a lone "."
// becomes "0.".
class DecimalTextInputFormatter : public TextInputFormatter
{
public:
    explicit DecimalTextInputFormatter(int decimals)
        : m_decimals(decimals)
    {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    int m_decimals;
};

// Groups the integer part by thousands with "," and keeps one "K" or "M"
// suffix, upper-cased, with the caret before it; nothing is typed after the
// suffix.
class ThousandsFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// Refuses an edit whose text, without ",", "K" and "M", is longer than the
// maximum (-1: no maximum).
class LotsLengthLimitingTextInputFormatter : public TextInputFormatter
{
public:
    explicit LotsLengthLimitingTextInputFormatter(int maxLength)
        : m_maxLength(maxLength)
    {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    int m_maxLength;
};

// How the lots editor reads its text: the number and its unit suffix ("K",
// "M", or empty when the whole text is a number). A text that does not start
// with a number gives no value.
struct LotsTextReading
{
    std::optional<double> value;
    QString unit;

    static LotsTextReading read(const QString &text);
};

// The rules of the lots editor, in the order they run: allowed characters
// (digits; "kKmM" by quantity; "." with decimals), decimals, grouping, length.
TextInputFormatter::List lotsEditorFormatters(bool byLots, int decimals, int maxLength);

// Rules read again at every edit, so a field follows what it is bound to
// (the digits of the symbol shown now, the lots editor's decimals after a
// change of symbol) with the one set of rules it was given when it was made.
class FollowingFormatter : public TextInputFormatter
{
public:
    explicit FollowingFormatter(std::function<List()> rules)
        : m_rules(std::move(rules))
    {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    std::function<List()> m_rules;
};

// The rules of a price or slippage field: digits, "." only where decimals
// are allowed, at most `decimals` of them, at most `maxCharacters` characters
// as typed (the grouping shown while the field has no focus is not counted,
// so the grouped text is never cut).
TextInputFormatter::List numberFieldFormatters(int decimals, int maxCharacters);
