#pragma once

#include <QObject>

// A shared view model or page data manager of the main window that its own
// subsystem makes (account page, settings, market watch, books, price
// alerts). GlobalDataManager holds it from first use until log-out and tears
// it down through clear(). The subsystem derives its class from this one and
// installs a factory in the session's GlobalDataManager (setFactory).
class GlobalDataManagerItem : public QObject
{
public:
    using QObject::QObject;

    // The log-out teardown: cancels the item's subscriptions and empties its data.
    virtual void clear() = 0;
};
