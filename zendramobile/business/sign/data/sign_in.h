#pragma once

#include <QString>

#include <optional>

// The sign-in form being edited, shared by the sign-in page's form holder and
// the sign-in view model.
struct SignIn
{
    std::optional<QString> account;  // the login typed (upper case)
    std::optional<QString> password; // the password typed
    // The form host: the selected host, or its fastest access server during a sign-in.
    std::optional<QString> host;
    std::optional<bool> isLive; // live (true) or demo account, set by the sign-in

    bool operator==(const SignIn &) const = default;
};
