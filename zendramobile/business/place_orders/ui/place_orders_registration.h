#pragma once

#include "business/place_orders/place_orders_presenter.h"

class NetWorkUtils;
struct SessionContext;

// What order entry installs at start-up (AppEntry::start): the order-result
// messages as the receiver of the execution data and order rejections, the
// presenter below, and the title bar's order-entry maker.
class PlaceOrdersRegistration
{
public:
    // Idempotent.
    static void install(SessionContext &context);
};

// The desktop presenter: the movable alert box on the main window, the
// application's trading guard and button lock, the HTTP layer's switch for
// its failure toasts.
class MovableAlertPlaceOrdersPresenter final : public PlaceOrdersPresenter
{
public:
    // `network`, whose toast switch it sets (none: left alone), outlives it.
    explicit MovableAlertPlaceOrdersPresenter(NetWorkUtils *network = nullptr)
        : m_network(network)
    {}

    void askConfirmation(const QString &question, std::function<void()> onYes) override;
    bool refuseTrading() override;
    bool takeButtonPress() override;
    void setRequestErrorToastsShown(bool shown) override;

private:
    NetWorkUtils *m_network;
};
