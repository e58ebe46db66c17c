#pragma once

#include <QRegularExpression>

// Input filters of text fields: each pattern matches one allowed character.
class FormatUtils
{
public:
    static QRegularExpression number() { return QRegularExpression(QStringLiteral("[0-9]")); }
    static QRegularExpression numberAndDots() { return QRegularExpression(QStringLiteral("[0-9.]")); }
    static QRegularExpression username() { return QRegularExpression(QStringLiteral("[a-zA-Z0-9_.-]")); }
    static QRegularExpression host() { return QRegularExpression(QStringLiteral("[/a-zA-Z0-9_.:-]")); }
};
