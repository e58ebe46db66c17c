/*
 * Hooks the account features into the shell by storing makers in the session context: one for the
 * shared data manager and one each for the book panel tab, the ticket strip and the title bar
 * strip. No widget is built during the call itself; a lambda builds its widget when it is called.
 * The lambdas capture the context by reference, so it must outlive all of them.
 */
#include "business/asset/ui/asset_registration.h"

#include "bridge/mds/business_client_port.h"
#include "business/asset/account_page_data_manager.h"
#include "business/asset/bo_users_entity.h"
#include "business/asset/ui/account_header_info_widget.h"
#include "business/asset/ui/account_page_view.h"
#include "business/asset/ui/setting_panel_view.h"
#include "business/asset/ui/ticket_account_strip.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/session_context.h"

void AssetRegistration::install(SessionContext &context)
{
    BoUsersEntity::registerJsonConverters();
    context.globalData.setFactory(GlobalDataManager::Item::accountPageDataManager, [&context] {
        auto manager = std::make_shared<AccountPageDataManager>(
            context.globalData, context.quotes, context.serverEvents,
            BusinessClientPort::over(context.business), *context.configs, *context.accountSettings,
            *context.session, context.makeHistoryRequestViewModel);
        // onInit() runs inside the factory, so whoever receives the item gets a manager that has
        // already been initialised.
        manager->onInit();
        return manager;
    });
    AccountPageView::CommissionOpener openCommission = [&context](QWidget *parent) {
        SettingPanelView::showCommissionDialog(parent, *context.http, context.backOffice, *context.session);
    };
    context.bookPages.setPageMaker(
        BookPanelTitleType::account, [&context, openCommission](QWidget *parent) -> QWidget * {
            return new AccountPageView(context.globalData, *context.session, parent, openCommission);
        });
    context.bookPages.setTicketAccountStripMaker([&context](QWidget *parent) -> QWidget * {
        return new TicketAccountStripWidget(AccountPageDataManager::of(context.globalData), *context.session,
                                            parent);
    });
    context.titleBar.makeAccountStrip = [&context](bool mt,
                                                   std::shared_ptr<GlobalDataManagerItem> item) -> QWidget * {
        // The title bar hands over the general item type, so it is cast back here; an empty item
        // or one of another type gives an empty manager.
        auto manager = std::dynamic_pointer_cast<AccountPageDataManager>(item);
        if (mt) {
            return new AccountMTHeaderInfoWidget(std::move(manager), *context.session);
        }
        return new AccountHeaderInfoWidget(std::move(manager));
    };
}
