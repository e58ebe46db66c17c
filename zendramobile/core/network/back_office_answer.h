#pragma once

#include "core/network/http_response.h"

#include <QString>

// The "code" and "message" of a back-office answer body.
struct BackOfficeAnswer
{
    // -1 when the body has no "code" or it is not a whole number.
    qint64 code = -1;
    // The body's "message", else the fallback.
    QString message;

    static BackOfficeAnswer read(const HttpResponse &response, const QString &fallbackMessage);
};
