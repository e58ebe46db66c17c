#pragma once

#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class HttpUtils;
class NetWorkUtils;
class Session;

// The back office's copy of the account's symbol-list JSON, at
// "/BOAPI/v1/users/accountSymbolList?account=" + the shown login (the login
// percent-encoded as a query value).
class SymbolListBackOffice
{
public:
    virtual ~SymbolListBackOffice() = default;

    // The HTTP one, through the back-office client `http`, for the shown
    // login of `session`; it turns `network`'s toast switch off while it
    // stores the list (none: left alone). All three outlive it.
    static std::shared_ptr<SymbolListBackOffice> http(HttpUtils &http, const Session &session,
                                                      NetWorkUtils *network);

    // (the body's "code", its "data"); code -1 when the body is not a JSON
    // object or has no "code", "data" absent when missing or not an object.
    virtual QCoro::Task<std::pair<int, std::optional<QVariantMap>>> get() = 0;
    // True when the answer is HTTP 200 with "code" 0.
    virtual QCoro::Task<bool> put(QVariantMap json) = 0;
};
