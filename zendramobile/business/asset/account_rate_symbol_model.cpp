/*
 * Builds the display name of an asset class from the record's text codes, matching them against
 * the enum values written as decimal text.
 */
#include "business/asset/account_rate_symbol_model.h"

#include "core/utils/number_format.h"
#include "zendra_mds/business/biz_obj_def.h"

#include <QMetaEnum>

namespace {

// The value name of the sub-class whose code, as decimal text, is `code`;
// empty when the class has no sub-classes or no sub-class has the code.
QString subClassName(SecurityType type, const QString &code)
{
    const std::optional<qint64> number = NumberFormat::parseInteger(code);
    // Only the plain decimal form counts: "01" does not match, even if it parses as 1, because 1
    // is written "1".
    if (!number || QString::number(*number) != code) {
        return {};
    }
    // Works for the optional of each sub-class enum; no value gives an empty name.
    const auto name = [](auto member) -> QString {
        if (!member) {
            return {};
        }
        const QMetaEnum meta = QMetaEnum::fromType<std::decay_t<decltype(*member)>>();
        return QString::fromLatin1(meta.valueToKey(int(*member)));
    };
    switch (type) {
    case SecurityType::Futures:
        return name(secSubtypeFuturesFrom(*number));
    case SecurityType::CFD:
        return name(secSubtypeCFDFrom(*number));
    case SecurityType::Crypto:
        return name(secSubtypeCryptoFrom(*number));
    default:
        return {};
    }
}

} // namespace

QString AccountRateSymbolModel::assetTypeName() const
{
    // A missing code reads as "0", and a code that matches no enum value leaves the type at na.
    const QString index = assettype.value_or(QStringLiteral("0"));
    const QMetaEnum meta = QMetaEnum::fromType<SecurityType>();
    SecurityType type = SecurityType::na;
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (QString::number(meta.value(i)) == index) {
            type = SecurityType(meta.value(i));
            break;
        }
    }
    // This class returns early, so its sub-type is ignored and only the metals flag chooses the
    // name.
    if (type == SecurityType::FOR) {
        return isMetals.value_or(false) ? QStringLiteral("Metals") : QStringLiteral("FX");
    }
    const QString name = QString::fromLatin1(meta.valueToKey(int(type)));
    const QString subClass = subClassName(type, subType.value_or(QStringLiteral("0")));
    // The sub-class follows after a space, or is left out when none was found.
    return subClass.isEmpty() ? name : name + QLatin1Char(' ') + subClass;
}
