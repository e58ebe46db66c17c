#pragma once

#include <QString>

// Text-field helpers that work on any field with setText and setCursorPosition
// (QLineEdit and the program's own input fields), so this layer needs no widgets.
class ValueExtend
{
public:
    // Replaces the field's text and puts the cursor, with nothing selected,
    // after its last character.
    template<class TextField>
    static void customValue(TextField &field, const QString &text)
    {
        field.setText(text);
        field.setCursorPosition(int(text.size()));
    }
};
