#pragma once

#include <QString>

#include <memory>

// How the price alerts tell the trader something. The alerts' views install
// the desktop presenter at start-up (AlertsRegistration), so the manager and
// the models below them reach no widget; tests install one that records.
// While none is installed a notice goes to the log only.
class PriceAlertPresenter
{
public:
    virtual ~PriceAlertPresenter() = default;

    // A notice that goes by itself (an alert fired): the desktop one joins
    // the message stack in the window's top end corner.
    virtual void showToast(const QString &text) = 0;

    // Shows the notice through the installed presenter, or logs it.
    static void toast(const QString &text);

    // The installed presenter, or nullptr.
    static PriceAlertPresenter *current();
    // Replaces the installed presenter (nullptr removes it); answers the one before.
    static std::shared_ptr<PriceAlertPresenter> install(std::shared_ptr<PriceAlertPresenter> presenter);
};
