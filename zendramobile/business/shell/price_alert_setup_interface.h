#pragma once

#include <QString>

#include <memory>

class GlobalDataManagerItem;

// What the account preferences hand the price-alert manager
// (PriceAlertDataManager, GlobalDataManager::priceAlertViewModel()) after
// each apply: the encoded alert list of the "price_alert" preference. The
// manager derives from GlobalDataManagerItem and from this interface; while
// none is installed the preferences restore no alerts.
class PriceAlertSetupInterface
{
public:
    virtual ~PriceAlertSetupInterface() = default;

    // Replaces the alert list by the decoded text; "" means no alerts.
    virtual void setupPriceAlertFromData(const QString &encoded) = 0;

    static PriceAlertSetupInterface *of(const std::shared_ptr<GlobalDataManagerItem> &item);
};
