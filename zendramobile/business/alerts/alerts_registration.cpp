/*
 * Hands over two factories instead of finished objects, one for the shared price alert manager and
 * one for its book panel page. Neither lambda captures anything, so nothing here has to outlive
 * the call.
 */
#include "business/alerts/alerts_registration.h"

#include "business/alerts/desktop/price_alert_page_view.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/books/desktop/book_panel_page_makers.h"
#include "business/shell/global_data_manager.h"

void AlertsRegistration::install(SessionContext &)
{
    GlobalDataManager::setFactory(GlobalDataManager::Item::priceAlertViewModel,
                                  [] { return std::make_shared<PriceAlertDataManager>(); });
    BookPanelPageMakers::set(BookPanelTitleType::priceAlert,
                             [](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
                                 return new PriceAlertPageView(parent, panel);
                             });
}
