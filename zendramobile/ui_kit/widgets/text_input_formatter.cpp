/*
 * Passes each user edit of a line edit through a chain of rules and writes the answer back to the
 * field. The attached handlers share one remembered value, which serves as the "before" side of
 * the next edit. Caret moves, selection changes and texts set by the program refresh it, while a
 * user edit replaces it with the rules' result.
 */
#include "ui_kit/widgets/text_input_formatter.h"

#include <QLineEdit>
#include <QObject>

#include <memory>

TextEditingValue TextInputFormatter::apply(const List &formatters, const TextEditingValue &oldValue,
                                           const TextEditingValue &newValue)
{
    TextEditingValue value = newValue;
    for (const auto &formatter : formatters) {
        if (formatter) {
            // Each rule sees the same pre-edit value, but the proposal already changed by the
            // rules before it, so list order matters.
            value = formatter->formatEditUpdate(oldValue, value);
        }
    }
    return value;
}

namespace {

TextEditingValue valueOf(const QLineEdit *field)
{
    const int caret = field->cursorPosition();
    if (!field->hasSelectedText()) {
        return TextEditingValue::caretAt(field->text(), caret);
    }
    // With "abcd", characters 1 to 3 selected and the caret at 1, the result is base 3, extent 1:
    // a backward selection.
    const int start = field->selectionStart();
    const int end = start + int(field->selectedText().size());
    // The caret is the moving end of the selection.
    return caret == start ? TextEditingValue{field->text(), end, start}
                          : TextEditingValue{field->text(), start, end};
}

void show(QLineEdit *field, const TextEditingValue &value)
{
    // setText moves the caret to the end and clears the undo history, so an unchanged text is left
    // alone.
    if (field->text() != value.text) {
        field->setText(value.text);
    }
    if (value.isCollapsed()) {
        field->setCursorPosition(std::clamp(value.selectionExtent, 0, int(value.text.size())));
    } else {
        // A backward selection gives a negative length, such as 3 and -2, which leaves the caret
        // at 1.
        field->setSelection(value.selectionBase, value.selectionExtent - value.selectionBase);
    }
}

} // namespace

void TextInputFormatter::attach(QLineEdit *field, List formatters)
{
    if (!field) {
        return;
    }
    // The value before each edit: what the field showed after the last one.
    auto last = std::make_shared<TextEditingValue>(valueOf(field));
    QObject::connect(field, &QLineEdit::cursorPositionChanged, field, [field, last](int, int) {
        // A differing text means an edit has not passed the rules yet, so the value before it must
        // stay.
        if (field->text() == last->text) {
            *last = valueOf(field);
        }
    });
    QObject::connect(field, &QLineEdit::selectionChanged, field, [field, last] {
        if (field->text() == last->text) {
            *last = valueOf(field);
        }
    });
    QObject::connect(field, &QLineEdit::textChanged, field, [field, last] {
        // A text set by the program is taken as it is; an edit by the user
        // is left to textEdited, which follows.
        if (!field->isModified()) {
            *last = valueOf(field);
        }
    });
    QObject::connect(field, &QLineEdit::textEdited, field, [field, last, formatters = std::move(formatters)] {
        const TextEditingValue result = apply(formatters, *last, valueOf(field));
        *last = result;
        // setText does not emit textEdited, so showing the result cannot run the rules again.
        show(field, result);
    });
}
