#pragma once

#include <functional>
#include <memory>

// The observable flags of the account page's data manager that others set:
// the view-only indicator (written when the server changes an account's
// view-only setting). The account page's data manager implements it; the
// main window's registration hands the lookup that reaches it to the
// message handlers it makes, so the bridge needs no view of the window's data.
class AccountPageIndicatorsInterface
{
public:
    using Lookup = std::function<std::shared_ptr<AccountPageIndicatorsInterface>()>;

    virtual ~AccountPageIndicatorsInterface() = default;

    virtual void setViewOnlyIndicator(bool viewOnly) = 0;
};
