#pragma once

#include <QString>

// How the price alerts tell the trader something. The alerts' registration
// makes the desktop presenter and hands it to the data managers it makes
// (AlertsRegistration), so the manager and the models below them reach no
// widget; tests hand one that records. A manager handed none sends a notice
// to the log only.
class PriceAlertPresenter
{
public:
    virtual ~PriceAlertPresenter() = default;

    // A notice that goes by itself (an alert fired): the desktop one joins
    // the message stack in the window's top end corner.
    virtual void showToast(const QString &text) = 0;

    // Shows the notice through `presenter`, or logs it when there is none.
    static void toast(PriceAlertPresenter *presenter, const QString &text);
};
