#pragma once

#include <QString>

// One access server of the sign-in reply's list: a display name and the host
// (no scheme, no path).
struct AccessServer
{
    QString name;
    QString ip;

    bool operator==(const AccessServer &) const = default;
};
