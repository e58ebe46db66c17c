#pragma once

#include <QString>

// The methods of the HTTP layer with their wire names; the front uses the
// first three.
enum class HttpMethod { get, post, put, delete_, patch, head };

inline QString httpMethodWireName(HttpMethod method)
{
    switch (method) {
    case HttpMethod::get:
        return QStringLiteral("GET");
    case HttpMethod::post:
        return QStringLiteral("POST");
    case HttpMethod::put:
        return QStringLiteral("PUT");
    case HttpMethod::delete_:
        return QStringLiteral("DELETE");
    case HttpMethod::patch:
        return QStringLiteral("PATCH");
    case HttpMethod::head:
        return QStringLiteral("HEAD");
    }
    return QStringLiteral("GET");
}
