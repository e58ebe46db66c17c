/*
 * Turns the calculated account values into the texts and the gauge setting the views show. The
 * formatting methods work from their arguments alone and keep nothing between calls. The five
 * asset-class values share one lookup and then formatPositionSize, so a class without an entry
 * shows zeros. The list behind availableSecList is the one shared state, and AssetViewModel fills
 * and clears it.
 */
#include "business/asset/asset_account_info.h"

#include "app/global/app_configs.h"
#include "business/asset/asset_account_value_format.h"
#include "core/storage/session.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"
#include "res/colors/asset_colors.h"

#include <cmath>

namespace {

std::optional<double> positionValue(const AccountInfo &info, const QString &secClass)
{
    // find gives a null pointer when the class has no entry, so a stored 0 stays apart from a
    // missing value.
    if (const double *value = info.calculated.positionValueBySecType.find(secClass)) {
        return *value;
    }
    return std::nullopt;
}

} // namespace

QList<SecurityType> &AssetAccountInfo::availableSecList()
{
    static QList<SecurityType> list;
    return list;
}

QString AssetAccountInfo::marginLevel(const AccountInfo &info, const AppConfigs &configs)
{
    const double level = info.calculated.marginLevel;
    const QString percent = QStringLiteral("%");
    if (level <= 0) {
        return percent;
    }
    // The level is a fraction: 12.345 becomes 1234.50 and, once grouped, 1,234.50.
    const QString value = AssetAccountValueFormat::formatValue(NumberFormat::fixed(level * 100, 2));
    return configs.directionMode == DirectionMode::dRTL ? percent + value : value + percent;
}

std::pair<double, QColor> AssetAccountInfo::pctValueDesktop(const AccountInfo &info)
{
    const double ratio = info.calculated.marginRatio;
    if (std::isnan(ratio) || ratio <= 0) {
        return {0, AssetColors::gaugeSafe()};
    }
    // The first bound above the ratio wins, so the tests must stay in rising order: 0.07 fails the
    // 0.05 test and draws 0.35 in the warning colour. From 0.5 up the ratio itself is the fill.
    if (ratio < 0.05) {
        return {0.2, AssetColors::gaugeDanger()};
    }
    if (ratio < 0.1) {
        return {0.35, AssetColors::gaugeWarning()};
    }
    if (ratio < 0.2) {
        return {0.5, AssetColors::gaugeCaution()};
    }
    if (ratio < 0.5) {
        return {0.5, AssetColors::gaugeSafe()};
    }
    return {ratio, AssetColors::gaugeSafe()};
}

QString AssetAccountInfo::leverageRatio(const AccountInfo &info)
{
    // The fraction is cut, so 33.9 shows as 33:1. Adding 0.0 turns the negative zero that -0.4
    // truncates to into plain zero, which keeps a minus sign out of the text.
    const double leverage = info.calculated.leverage;
    // Without equity the leverage has no finite value; showing 0:1 keeps the
    // view readable instead of failing on it.
    const double whole = std::isfinite(leverage) ? std::trunc(leverage) + 0.0 : 0.0;
    return NumberFormat::fixed(whole, 0) + QStringLiteral(":1");
}

QString AssetAccountInfo::fxValue(const AccountInfo &info, const Session &session)
{
    return formatPositionSize(positionValue(info, QStringLiteral("FOR")), session);
}

QString AssetAccountInfo::metalValue(const AccountInfo &info, const Session &session)
{
    return formatPositionSize(positionValue(info, QStringLiteral("Metals")), session);
}

QString AssetAccountInfo::cfdValue(const AccountInfo &info, const Session &session)
{
    return formatPositionSize(positionValue(info, QStringLiteral("CFD")), session);
}

QString AssetAccountInfo::stockValue(const AccountInfo &info, const Session &session)
{
    return formatPositionSize(positionValue(info, QStringLiteral("Stock")), session);
}

QString AssetAccountInfo::cryptoValue(const AccountInfo &info, const Session &session)
{
    return formatPositionSize(positionValue(info, QStringLiteral("Crypto")), session);
}

QString AssetAccountInfo::formatPositionSize(std::optional<double> value, const Session &session)
{
    const int decimals = session.acctValueDecimals;
    return value ? NumberFormat::fixed(*value, decimals) : StringUtils::formatZeroes(decimals);
}
