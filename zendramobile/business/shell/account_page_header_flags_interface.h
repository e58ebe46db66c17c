#pragma once

#include <QString>

#include <functional>

// The observable flags of the account page's data manager that the title
// bar reads and writes: the summary-header switch (shows the native account
// strip), the trading-locked flag (the lock) and the view-only flag. The
// account page's data manager implements it next to GlobalDataManagerItem;
// the title bar reaches it by casting GlobalDataManager::accountPageDataManager().
class AccountPageHeaderFlagsInterface
{
public:
    virtual ~AccountPageHeaderFlagsInterface() = default;

    virtual bool showSummaryHeader() const = 0;
    virtual bool tradingLocked() const = 0;
    virtual void setTradingLocked(bool locked) = 0;
    virtual bool viewOnly() const = 0;

    // Runs the listener after any of the three flags changed; a key added
    // again replaces its listener.
    virtual void addHeaderFlagsListener(const QString &key, std::function<void()> listener) = 0;
    virtual void removeHeaderFlagsListener(const QString &key) = 0;
};
