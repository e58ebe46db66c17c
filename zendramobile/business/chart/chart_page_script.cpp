/*
 * Builds script text for calls into the chart page, with the arguments always passing through the
 * literal function before they are joined.
 */
#include "business/chart/chart_page_script.h"

#include "zendra_mds/util/json_writer.h"

namespace {

// Arguments a and b give window.f("a", "b"), and an empty list gives window.f(). The function name
// goes in unescaped, so callers must pass a fixed identifier, not outside text.
QString call(const QString &function, const QStringList &arguments)
{
    QStringList literals;
    literals.reserve(arguments.size());
    for (const QString &argument : arguments) {
        literals.append(ChartPageScript::literal(argument));
    }
    return QStringLiteral("window.") + function + u'(' + literals.join(QStringLiteral(", ")) + u')';
}

} // namespace

QString ChartPageScript::literal(const QString &text)
{
    QString quoted = QString::fromUtf8(JsonWriter::quoted(QStringView(text)));
    // Valid in JSON but line terminators in older script engines.
    quoted.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    quoted.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return quoted;
}

QString ChartPageScript::guarded(const QString &function, const QStringList &arguments)
{
    return QStringLiteral("if (typeof window.") + function + QStringLiteral(" === 'function') {") +
           call(function, arguments) + QStringLiteral(";}");
}

QString ChartPageScript::unguarded(const QString &function, const QString &argument)
{
    // The braces make a list of one, so even an empty argument is passed, as "".
    return call(function, {argument});
}
