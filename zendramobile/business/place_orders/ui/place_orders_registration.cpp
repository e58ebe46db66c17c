/*
 * Fills a session context with order entry's parts: the message manager, the presenter and the
 * maker of the entry panel. The presenter passes confirmations, the trading guard, the button lock
 * and the toast switch on to application-wide helpers. The context's trades, configs, account
 * settings and session are dereferenced during installation, so they must be set beforehand.
 */
#include "business/place_orders/ui/place_orders_registration.h"

#include "app/global.h"
#include "business/place_orders/place_orders_msg_manager.h"
#include "business/place_orders/ui/place_order_entry_widget.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/widgets/dialog_util.h"

#include <memory>

MovableAlertPlaceOrdersPresenter::MovableAlertPlaceOrdersPresenter(Session &session, NetWorkUtils *network)
    : m_session(&session)
    , m_network(network)
{}

void MovableAlertPlaceOrdersPresenter::askConfirmation(const QString &question, std::function<void()> onYes)
{
    MovableAlertArgs args;
    args.okCallBack = std::move(onYes);
    DialogUtil::showMovableAlertInfoDialog(Global::navigatorKey(), question, std::move(args));
}

bool MovableAlertPlaceOrdersPresenter::refuseTrading()
{
    return m_session && Global::globalPermissionIfViewOnly(*m_session);
}

bool MovableAlertPlaceOrdersPresenter::takeButtonPress()
{
    return Global::validDelayButtonCanClick();
}

void MovableAlertPlaceOrdersPresenter::setRequestErrorToastsShown(bool shown)
{
    if (m_network) {
        m_network->showRequestErrors = shown;
    }
}

void PlaceOrdersRegistration::install(SessionContext &context)
{
    // A second install keeps the existing manager, so whoever already shares it goes on working
    // with the same object.
    if (!context.orderMessages) {
        context.orderMessages = std::make_shared<PlaceOrdersMsgManager>(
            context.orderRequests, context.business, context.serverEvents, *context.trades, context.app,
            *context.configs, *context.accountSettings, *context.session, context.tradeMessageSink);
    }
    // A test's own presenter stays.
    if (!context.placeOrdersPresenter) {
        context.placeOrdersPresenter =
            std::make_shared<MovableAlertPlaceOrdersPresenter>(*context.session, context.network);
    }
    // The lambda holds the context by reference, so the context must outlive the maker. A panel is
    // created without a parent on each call, which leaves its ownership to the caller.
    context.titleBar.makePlaceOrderEntry = [&context](const QString &symbol) -> QWidget * {
        return new PlaceOrderEntryWidget(symbol, context);
    };
}
