/*
 * Hooks the history code into the application: record adapters go to a global registry, two page
 * makers to the book panel and a factory to the request-model interface. No page or model is built
 * until its maker or factory is called.
 */
#include "business/history/history_registration.h"

#include "app/global.h"
#include "business/books/desktop/book_panel_page_makers.h"
#include "business/books/modules/history_request_view_model_interface.h"
#include "business/history/history_page_view.h"
#include "business/history/history_record_adapters.h"
#include "business/history/history_request_view_model.h"
#include "business/history/message_page_view.h"

void HistoryRegistration::install(SessionContext &)
{
    // The flag lasts as long as the process, so a second install() adds no duplicate adapters.
    static bool adaptersAdded = false;
    if (!adaptersAdded) {
        adaptersAdded = true;
        Global::addRecordAdapter(std::make_shared<MessageHistoryModelAdapter>());
        Global::addRecordAdapter(std::make_shared<HistoryDepositWithdrawModelAdapter>());
        Global::addRecordAdapter(std::make_shared<DividendAdapter>());
    }
    BookPanelPageMakers::set(BookPanelTitleType::history,
                             [](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
                                 return new HistoryPageView(parent, panel);
                             });
    BookPanelPageMakers::set(BookPanelTitleType::message,
                             [](QWidget *parent) -> QWidget * { return new MessagePageView(parent); });
    HistoryRequestViewModelInterface::installFactory([]() -> std::shared_ptr<QObject> {
        // onReady() runs before the hand-over, so the caller receives a model that is already
        // loading and subscribed.
        auto model = std::make_shared<HistoryRequestViewModel>();
        model->onReady();
        return model;
    });
}
