#pragma once

#include <QString>

#include <memory>
#include <vector>

class QLineEdit;

// The text of a field with its selection (a caret when base equals extent).
struct TextEditingValue
{
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;

    static TextEditingValue caretAt(const QString &text, int caret) { return {text, caret, caret}; }
    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool isCollapsed() const { return selectionBase == selectionExtent; }

    bool operator==(const TextEditingValue &other) const = default;
};

// A rule applied to every edit of a text field: given the value before and
// the value the edit proposes, it answers the value the field takes.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;

    using List = std::vector<std::shared_ptr<const TextInputFormatter>>;

    // Runs the rules one after another, each on the result of the one before.
    static TextEditingValue apply(const List &formatters, const TextEditingValue &oldValue,
                                  const TextEditingValue &newValue);
    // Puts the rules on a line edit: every edit by the user passes them, and
    // the field shows what they answer.
    static void attach(QLineEdit *field, List formatters);
};
