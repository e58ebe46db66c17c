#pragma once

#include <QString>

#include <functional>

class Session;

// What order entry asks of the views around it beyond its models' signals:
// the confirmation before an order goes, the trading guard's refusal, the
// lock that drops a second press of an order button, and quiet from the HTTP
// layer's own failure toasts while a request is made whose failures the
// feature reports itself. The order entry's registration makes the desktop
// presenter and sets it in the session context
// (SessionContext::placeOrdersPresenter), which hands it to the view model,
// the command and the symbol-settings manager, so none of them reaches a
// widget; tests hand one that records.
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

    // Asks through `presenter`. Without one nothing is asked and nothing
    // runs (logged).
    static void confirm(PlaceOrdersPresenter *presenter, const QString &question,
                        std::function<void()> onYes);
    // Through `presenter`; without one the signed-in state `session` decides
    // (view-only or trading off refuses) and the refusal is only logged.
    static bool tradingRefused(PlaceOrdersPresenter *presenter, const Session &session);
    // Through `presenter`; without one every press acts.
    static bool buttonPressTaken(PlaceOrdersPresenter *presenter);
    // Through `presenter`; without one the toasts stay as they are.
    static void requestErrorToastsShown(PlaceOrdersPresenter *presenter, bool shown);
};
