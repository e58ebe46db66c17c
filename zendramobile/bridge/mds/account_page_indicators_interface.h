#pragma once

#include <functional>
#include <memory>
#include <utility>

// The observable flags of the account page's data manager that others set:
// the view-only indicator (written when the server changes an account's
// view-only setting). The account page's data manager implements it; the
// main window installs the lookup that reaches it, so the bridge needs no
// view of the window's data.
class AccountPageIndicatorsInterface
{
public:
    using Lookup = std::function<std::shared_ptr<AccountPageIndicatorsInterface>()>;

    virtual ~AccountPageIndicatorsInterface() = default;

    virtual void setViewOnlyIndicator(bool viewOnly) = 0;

    // The account page's indicators, or nullptr while none can be reached.
    static std::shared_ptr<AccountPageIndicatorsInterface> current()
    {
        return lookup() ? lookup()() : nullptr;
    }
    static void install(Lookup reach) { lookup() = std::move(reach); }

private:
    static Lookup &lookup()
    {
        static Lookup reach;
        return reach;
    }
};
