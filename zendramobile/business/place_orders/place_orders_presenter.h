#pragma once

#include <QString>

#include <functional>
#include <memory>

class Session;

// What order entry asks of the views around it beyond its models' signals:
// the confirmation before an order goes, the trading guard's refusal, the
// lock that drops a second press of an order button, and quiet from the HTTP
// layer's own failure toasts while a request is made whose failures the
// feature reports itself. The order entry's views install the desktop
// presenter at start-up (PlaceOrdersRegistration), so the command, the view
// model and the managers reach no widget; tests install one that records.
class PlaceOrdersPresenter
{
public:
    virtual ~PlaceOrdersPresenter() = default;

    // Asks the question; `onYes` runs after YES.
    virtual void askConfirmation(const QString &question, std::function<void()> onYes) = 0;
    // Whether the account may not trade now; the refusal has been shown
    // (a view-only account, or trading switched off, which the trader may
    // switch on from the refusal).
    virtual bool refuseTrading() = 0;
    // Whether this press of an order button may act: false within the short
    // lock after the last one.
    virtual bool takeButtonPress() = 0;
    // Off while such a request is made, on again right after it.
    virtual void setRequestErrorToastsShown(bool shown) = 0;

    // Asks through the installed presenter. While none is installed nothing
    // is asked and nothing runs (logged).
    static void confirm(const QString &question, std::function<void()> onYes);
    // Through the installed presenter; without one the signed-in state
    // `session` decides (view-only or trading off refuses) and the refusal is
    // only logged.
    static bool tradingRefused(const Session &session);
    // Through the installed presenter; without one every press acts.
    static bool buttonPressTaken();
    // Through the installed presenter; without one the toasts stay as they are.
    static void requestErrorToastsShown(bool shown);

    // The installed presenter, or nullptr.
    static PlaceOrdersPresenter *current();
    // Replaces the installed presenter (nullptr removes it); answers the one before.
    static std::shared_ptr<PlaceOrdersPresenter> install(std::shared_ptr<PlaceOrdersPresenter> presenter);
};
