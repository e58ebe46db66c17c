#pragma once

#include "business/place_orders/place_orders_presenter.h"

#include <QPointer>

class NetWorkUtils;
class Session;
struct SessionContext;

// What order entry installs at start-up (AppEntry::start): the order-result
// messages, kept in the context for the message handlers' execution data and
// order rejections (filed in the books' trade messages the context holds), the
// presenter below (set in the context unless it has one), and the title
// bar's order-entry maker.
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
    // The trading guard reads the signed-in state `session`; once that is
    // gone (a test's, between its cases) the guard refuses nothing.
    explicit MovableAlertPlaceOrdersPresenter(Session &session, NetWorkUtils *network = nullptr);

    void askConfirmation(const QString &question, std::function<void()> onYes) override;
    bool refuseTrading() override;
    bool takeButtonPress() override;
    void setRequestErrorToastsShown(bool shown) override;

private:
    QPointer<Session> m_session;
    NetWorkUtils *m_network;
};
