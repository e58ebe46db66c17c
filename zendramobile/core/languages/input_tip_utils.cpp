/*
 * Composes hints and validation texts from a lead text and a field's text, both looked up by key
 * in the current language through Message; fieldPart() decides the casing and the joint.
 */
#include "core/languages/input_tip_utils.h"

#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"

namespace {

QString fieldPart(const QString &fieldKey)
{
    const QString text = Message::text(fieldKey);
    // The joining space comes from here, so a lead text that itself ended in a space would show
    // two.
    return LanguageUtils::exitUpperAndLowerLan() ? QLatin1Char(' ') + text.toLower() : text;
}

} // namespace

QString InputTipUtils::errorTipText(const QString &fieldKey, bool containYours)
{
    const QString lead =
        Message::text(containYours ? QStringLiteral("input_enter_tip") : QStringLiteral("input_tip"));
    return lead + fieldPart(fieldKey) + Message::text(QStringLiteral("punctuation_mark_period"));
}

QString InputTipUtils::hintText(const QString &fieldKey)
{
    return Message::text(QStringLiteral("input_enter_hint")) + fieldPart(fieldKey);
}

QString InputTipUtils::enterHintText()
{
    return Message::text(QStringLiteral("enter")) + fieldPart(QStringLiteral("symbol"));
}

QString InputTipUtils::selectHintText(const QString &fieldKey)
{
    return Message::text(QStringLiteral("input_select_hint")) + fieldPart(fieldKey);
}
