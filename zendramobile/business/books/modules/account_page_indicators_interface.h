#pragma once

// The observable flags of the account page's data manager that others set:
// the view-only indicator (written when the server changes an account's
// view-only setting). The account page's data manager implements it next to
// GlobalDataManagerItem; whoever reaches it through
// GlobalDataManager::accountPageDataManager() casts to this interface.
class AccountPageIndicatorsInterface
{
public:
    virtual ~AccountPageIndicatorsInterface() = default;

    virtual void setViewOnlyIndicator(bool viewOnly) = 0;
};
