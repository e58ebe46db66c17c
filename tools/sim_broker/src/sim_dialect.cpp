/*
 * Writes the records both dialects share: errors, account values and security type names. Only
 * errInfo depends on the dialect, asking the subclass through isMt() which codes and keys to use.
 */
#include "sim_dialect.h"

QJsonObject SimDialect::errInfo(SimError error, const QString &detail) const
{
    QString text = SimErrors::text(error, isMt());
    if (!detail.isEmpty()) {
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    }
    // WrongValue with the detail "x" gives EC 6 and "Message is broken. (x)" here, but code 7
    // below.
    if (isMt()) {
        return QJsonObject{{QStringLiteral("EC"), SimErrors::code(error, true)},
                           {QStringLiteral("Desc"), text}};
    }
    return QJsonObject{{QStringLiteral("code"), SimErrors::code(error, false)},
                       {QStringLiteral("desc"), text}};
}

// liqdMrgn and mntnMrgn are fixed shares of the required margin: 200 gives 60 and 100.
QJsonObject SimDialect::acctValue(const SimAccountValues &v)
{
    return QJsonObject{{QStringLiteral("login"), v.login},
                       {QStringLiteral("numTickets"), v.numTickets},
                       {QStringLiteral("bal"), v.balance},
                       {QStringLiteral("clsPL"), v.closedPL},
                       {QStringLiteral("commission"), v.commission},
                       {QStringLiteral("liqdMrgn"), v.requiredMargin * 0.3},
                       {QStringLiteral("mntnMrgn"), v.requiredMargin * 0.5},
                       {QStringLiteral("rqdMrgn"), v.requiredMargin}};
}

QString SimDialect::secTypeName(int secType)
{
    // The names belong to SimSymbol, so a temporary one carries the type to them.
    SimSymbol s;
    s.secType = secType;
    return s.secTypeName();
}
