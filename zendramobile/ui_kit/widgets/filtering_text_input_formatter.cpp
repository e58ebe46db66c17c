/*
 * Filters an edit one UTF-16 unit at a time and moves both selection ends by the same test.
 */
#include "ui_kit/widgets/filtering_text_input_formatter.h"

std::shared_ptr<const FilteringTextInputFormatter>
FilteringTextInputFormatter::allow(const QRegularExpression &character)
{
    return std::make_shared<const FilteringTextInputFormatter>(character);
}

// Anchoring makes the pattern cover the whole character; unanchored, one that can match nothing,
// such as [a-z]*, would let everything through.
FilteringTextInputFormatter::FilteringTextInputFormatter(const QRegularExpression &character)
    : m_allowed(QRegularExpression::anchoredPattern(character.pattern()), character.patternOptions())
{}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                               const TextEditingValue &newValue) const
{
    TextEditingValue result;
    // Counts the kept characters before a position: with [a-z], "a-b c" becomes "abc" and a caret
    // at 4 moves to 2.
    const auto kept = [&](int position) {
        int count = 0;
        for (int i = 0; i < position && i < newValue.text.size(); ++i) {
            if (m_allowed.match(newValue.text.mid(i, 1)).hasMatch()) {
                ++count;
            }
        }
        return count;
    };
    for (int i = 0; i < newValue.text.size(); ++i) {
        const QString character = newValue.text.mid(i, 1);
        if (m_allowed.match(character).hasMatch()) {
            result.text += character;
        }
    }
    result.selectionBase = kept(newValue.selectionBase);
    result.selectionExtent = kept(newValue.selectionExtent);
    return result;
}
