#pragma once

#include "ui_kit/widgets/text_input_formatter.h"

#include <optional>

// The rule of every field that holds a decimal amount or price: a lone "."
// becomes "0.", a lone "-" is let through, and an edit that makes the text
// unparsable or gives it more than maxDecimals digits after the point is
// refused (the field keeps its text). The result is always a caret.
class NumberTextInputFormatter : public TextInputFormatter
{
public:
    explicit NumberTextInputFormatter(int maxDecimals)
        : m_maxDecimals(maxDecimals)
    {}

    int maxDecimals() const { return m_maxDecimals; }

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

    // -1 without "."; else the characters between the first "." and the next
    // "." or the end.
    static int getValueDigit(const QString &text);
    // The text as a finite floating-point number (blanks around it ignored);
    // none when it does not parse.
    static std::optional<double> strToFloat(const QString &text);

private:
    int m_maxDecimals;
};
