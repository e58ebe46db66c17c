/*
 * Tells the session how to make the History page, the Messages page and a history request model.
 * install() only stores makers; the objects are built when a maker is called, from what the
 * context holds then. One presenter, which covers the save dialog and the switch for error toasts,
 * is shared by the History pages and the request models.
 */
#include "business/history/ui/history_registration.h"

#include "business/history/history_presenter.h"
#include "business/history/history_request_view_model.h"
#include "business/history/ui/history_page_view.h"
#include "business/history/ui/message_page_view.h"
#include "business/shell/session_context.h"
#include "ui_kit/helpers/net_work_utils.h"

#include <QFileDialog>

namespace {

class DesktopHistoryPresenter final : public HistoryPresenter
{
public:
    // `network`, whose toast switch it sets (none: left alone), outlives it.
    explicit DesktopHistoryPresenter(NetWorkUtils *network)
        : m_network(network)
    {}

    QString askSavePath(const QString &title, const QString &proposedPath) override
    {
        // The dialog has no parent widget; cancelling it returns an empty string.
        return QFileDialog::getSaveFileName(nullptr, title, proposedPath);
    }
    void setRequestErrorToastsShown(bool shown) override
    {
        if (m_network) {
            m_network->showRequestErrors = shown;
        }
    }

private:
    NetWorkUtils *m_network;
};

} // namespace

void HistoryRegistration::install(SessionContext &context, TradeMessageManagerPtr messages)
{
    // The network pointer is read now, so it must be set before install(). The makers below share
    // the presenter and keep it alive.
    const std::shared_ptr<HistoryPresenter> presenter =
        std::make_shared<DesktopHistoryPresenter>(context.network);
    // The makers hold the context by reference, so it must outlive them, and the pointers they
    // dereference must be set by the time a page is made.
    context.bookPages.setPageMaker(
        BookPanelTitleType::history,
        [&context, presenter](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new HistoryPageView(context.globalData, context.business, context.serverEvents,
                                       context.app, *context.http, *context.configs, *context.accountSettings,
                                       *context.session, *context.symbols, *context.preferencesStore,
                                       presenter, parent, panel);
        });
    context.bookPages.setPageMaker(BookPanelTitleType::message,
                                   [&context, messages = std::move(messages)](QWidget *parent) -> QWidget * {
                                       return new MessagePageView(
                                           context.globalData, messages, context.business, context.app,
                                           *context.accountSettings, *context.session, parent);
                                   });
    context.makeHistoryRequestViewModel = [&context, presenter]() -> std::shared_ptr<QObject> {
        auto model = std::make_shared<HistoryRequestViewModel>(
            context.business, context.serverEvents, *context.http, *context.configs, *context.session,
            *context.preferencesStore, presenter);
        // Called before the model is handed out, so the caller receives one that is already
        // started.
        model->onReady();
        return model;
    };
}
