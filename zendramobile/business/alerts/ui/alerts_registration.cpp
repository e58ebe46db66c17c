#include "business/alerts/ui/alerts_registration.h"

#include "business/alerts/price_alert_data_manager.h"
#include "business/alerts/price_alert_presenter.h"
#include "business/alerts/ui/price_alert_page_view.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/toast_utils.h"

namespace {

class MessageStackPriceAlertPresenter final : public PriceAlertPresenter
{
public:
    // `turnOff`, the stack's "don't show again" (the session context's),
    // outlives the presenter.
    explicit MessageStackPriceAlertPresenter(const std::function<void()> &turnOff)
        : m_turnOff(turnOff)
    {}

    void showToast(const QString &text) override { ToastUtils::show(text, m_turnOff); }

private:
    const std::function<void()> &m_turnOff;
};

} // namespace

void AlertsRegistration::install(SessionContext &context, AppStateUtils &appState)
{
    // One presenter for every sign-in's manager.
    auto presenter = std::make_shared<MessageStackPriceAlertPresenter>(context.turnOffOrderEntryMessages);
    context.globalData.setFactory(
        GlobalDataManager::Item::priceAlertViewModel, [&context, &appState, presenter] {
            auto manager = std::make_shared<PriceAlertDataManager>(
                context.globalData, context.business, context.quotes, *context.accountSettings,
                *context.session, *context.preferencesStore, presenter);
            // The counters are written when the program leaves the foreground too.
            // One key for every sign-in's manager: the next one replaces the
            // listener, and a cleared or gone one writes nothing.
            appState.addOnBackgroundListener(
                [weak = std::weak_ptr<PriceAlertDataManager>(manager)] {
                    if (const auto current = weak.lock()) {
                        current->saveCounter();
                    }
                },
                QStringLiteral("PriceAlertDataManager"));
            return manager;
        });
    context.bookPages.setPageMaker(
        BookPanelTitleType::priceAlert, [&context](QWidget *parent, BookPanelViewModel *panel) -> QWidget * {
            return new PriceAlertPageView(context.globalData, *context.accountSettings, context.serverEvents,
                                          parent, panel, &context.mainChart, context.trades);
        });
}
