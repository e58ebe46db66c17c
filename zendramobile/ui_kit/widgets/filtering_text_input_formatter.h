#pragma once

#include "ui_kit/widgets/text_input_formatter.h"

#include <QRegularExpression>

// Keeps only the characters of an edit that match a one-character pattern
// (the account list keeps the characters of a login name). The caret keeps
// its place among the characters that stay.
class FilteringTextInputFormatter : public TextInputFormatter
{
public:
    static std::shared_ptr<const FilteringTextInputFormatter> allow(const QRegularExpression &character);

    explicit FilteringTextInputFormatter(const QRegularExpression &character);

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    QRegularExpression m_allowed;
};
