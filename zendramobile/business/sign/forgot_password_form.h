#pragma once

#include <QString>

#include <optional>

// The form of the forgot-password page.
struct ForgetPwd
{
    std::optional<QString> account;
    std::optional<QString> host;

    bool operator==(const ForgetPwd &) const = default;
};
