#pragma once

#include <QString>
#include <QStringList>

// The script texts the program runs in the chart page: one call of a
// function that the page defines on its window object, with text arguments.
// Every argument goes in as a JSON string literal (quotes, backslashes,
// control characters and the two line separators U+2028 and U+2029 escaped),
// so no text can end the literal and run as script of its own:
//
//     ChartPageScript::guarded(u"switchSymbol", symbol)
//     // if (typeof window.switchSymbol === 'function') {window.switchSymbol("EUR/USD");}
namespace ChartPageScript {

QString literal(const QString &text);
// Runs only when the page defines the function.
QString guarded(const QString &function, const QStringList &arguments);
inline QString guarded(const QString &function, const QString &argument)
{
    return guarded(function, QStringList{argument});
}
// "window.f(...)": fails in the page when it lacks the function.
QString unguarded(const QString &function, const QString &argument);

} // namespace ChartPageScript
