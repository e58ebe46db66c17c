#pragma once

#include "core/network/cancel_token.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class GlobalDataManagerItem;

// What the back office answered to a preference request: the code (the
// "code" member when it holds a whole number, else -1), the message (the
// "message" text, else the translated "request_failed"), the record object
// of the fetch ({} when "data" holds none) and the HTTP status (-10000 or
// -10001 when the HTTP layer failed the request itself).
struct PreferenceAnswer
{
    qint64 code = -1;
    QString message;
    QVariantMap data;
    int status = -10001;
};

// What the price alerts ask of the account preference controller
// (GlobalDataManager::menuSettingsViewModel(), made through the factory the
// settings install): the stored record and a save of the alert list. While
// none is installed the alerts neither load nor save.
class AccountPreferenceStoreInterface
{
public:
    virtual ~AccountPreferenceStoreInterface() = default;

    // GET the signed-in login's record; the callback gets the answer unless
    // the controller was cleared meanwhile.
    virtual void getAccountPreferenceRequest(std::function<void(const PreferenceAnswer &)> callBack,
                                             CancelTokenPtr cancelToken = nullptr,
                                             bool isShowDialog = false) = 0;

    // Saves the current record with this "price_alert" text; only after the
    // back office accepted it, keeps the text and runs callBack. onRefused
    // runs when the save failed (refused, transport, cancelled).
    virtual void savePriceAlert(const QString &encoded, std::function<void()> callBack,
                                std::function<void()> onRefused = {}) = 0;

    // The interface of the held item, or nullptr when it implements none.
    static AccountPreferenceStoreInterface *of(const std::shared_ptr<GlobalDataManagerItem> &item);
};
