#pragma once

#include <QString>

// Hint and validation texts composed from several keys. In English, Spanish
// and Portuguese the field's text is lower-cased and joined with a space; in
// the other languages it is joined as it stands, with nothing between.
class InputTipUtils
{
public:
    // "Please enter your limit price." ("Please input limit price." without "your").
    static QString errorTipText(const QString &fieldKey, bool containYours = true);
    // "Enter your user name": the hint of an empty input field.
    static QString hintText(const QString &fieldKey);
    // "Enter symbol": the hint of the symbol search fields.
    static QString enterHintText();
    // "Select your start date": the hint of a choice field.
    static QString selectHintText(const QString &fieldKey);
};
