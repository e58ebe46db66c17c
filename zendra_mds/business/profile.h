#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class JsonObject;

// Trading-UI preferences that the server keeps for an account ("Profile"
// natively, "UserProfile" on MT). Every field may be absent.
struct Profile
{
    QVariant alertTransparent; // any JSON value, kept as received
    std::optional<qint64> sltpType;
    std::optional<bool> isTradeByLots;
    std::optional<qint64> priceIncrement;
    QVariant alertAppearSec; // any JSON value, kept as received
    std::optional<QString> language;
    std::optional<qint64> chartDays;
    std::optional<bool> isShowTradeLevels;
    std::optional<bool> isShowEntryTips;
    std::optional<bool> isRefreshOrderBox;
    std::optional<bool> isShowOrderConfirm;
    std::optional<bool> isShowNewsUpdate;
    std::optional<QString> theme;
    std::optional<QString> timezoneCity;
    std::optional<bool> isShowAskLine;
    std::optional<QString> marketDepth;
    std::optional<bool> oneClickTrading;
    std::optional<QString> priceAlertJson; // JSON held as text
    std::optional<QVariantMap> personalPreferenceJson;
    std::optional<QVariantMap> symbolListJson;

    Profile() = default;
    explicit Profile(const JsonObject &object);

    // The present fields under their keys.
    QVariantMap toMap() const;
    // JSON text of the present fields, in the order of the fields above.
    QByteArray toString() const;
    // Empties the two object preferences in place, when present.
    void clear();
};
