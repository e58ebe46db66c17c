#include "business/books/ui/book_developer_menu.h"

#include "bridge/mds/business_manager.h"
#include "business/common/order_common_function.h"
#include "business/shell/developer_menu_hooks.h"
#include "business/wrapper/local_web_server_manager.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "ui_kit/helpers/ui_utils.h"
#include "ui_kit/widgets/custom_bottom_dialog.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <QDesktopServices>
#include <QUrl>

#include <qcoro/qcorotask.h>

#ifndef ZENDRA_STORE_PRODUCT_ID
#define ZENDRA_STORE_PRODUCT_ID ""
#endif

namespace {

std::optional<bool> &accessOverride()
{
    static std::optional<bool> allowed;
    return allowed;
}

BookDeveloperMenu::SheetOpener &sheetOverride()
{
    static BookDeveloperMenu::SheetOpener opener;
    return opener;
}

bool mayOpen()
{
    if (const std::optional<bool> allowed = accessOverride()) {
        return *allowed;
    }
    return Session::instance().userInfo().inBlacklist();
}

ZendraClientBiz *heldClient()
{
    BusinessManager *manager = BusinessManager::existing();
    return manager ? manager->client() : nullptr;
}

} // namespace

BookDeveloperMenu::BookDeveloperMenu(QWidget *context, const DeveloperMenuHooks &hooks)
    : QObject(context)
    , m_context(context)
    , m_hooks(&hooks)
{}

QStringList BookDeveloperMenu::commands()
{
    return {QStringLiteral("CloseWebServer"),
            QStringLiteral("ReloadChartBars"),
            QStringLiteral("CloseWebSocket"),
            QStringLiteral("ReconnectWebSocket"),
            QStringLiteral("ReLoginKorrin"),
            QStringLiteral("SendPing"),
            QStringLiteral("CheckAppUpdate"),
            QStringLiteral("QueryOrderInfo"),
            QStringLiteral("QueryTickets"),
            QStringLiteral("EnablePrintWebConsoleLog"),
            QStringLiteral("DisablePrintWebConsoleLog"),
            QStringLiteral("EnterDoneawayTrade")};
}

QString BookDeveloperMenu::storeLink()
{
    const QString id = QStringLiteral(ZENDRA_STORE_PRODUCT_ID);
    return id.isEmpty() ? QString() : QStringLiteral("ms-windows-store://pdp/?ProductId=") + id;
}

void BookDeveloperMenu::setAccessForTest(std::optional<bool> allowed)
{
    accessOverride() = allowed;
}

void BookDeveloperMenu::setSheetOpenerForTest(SheetOpener opener)
{
    sheetOverride() = std::move(opener);
}

void BookDeveloperMenu::tap()
{
    if (!mayOpen()) {
        return;
    }
    ++m_taps;
    AppClock::singleShot(kResetMs, this, [this] { m_taps = 0; });
    if (m_taps == kTapsToOpen) {
        openSheet();
    }
}

void BookDeveloperMenu::openSheet()
{
    const QPointer<QWidget> context = m_context;
    const DeveloperMenuHooks *hooks = m_hooks;
    auto onChosen = [context, hooks](std::optional<QString> command) {
        if (command) {
            run(*command, context, *hooks);
        }
    };
    if (sheetOverride()) {
        sheetOverride()(m_context, commands(), onChosen);
        return;
    }
    QCoro::connect(CustomBottomDialog::showCustomBottomListDialog(m_context, commands()), this,
                   [onChosen](std::optional<QString> command) { onChosen(std::move(command)); });
}

void BookDeveloperMenu::run(const QString &command, QWidget *context, const DeveloperMenuHooks &hooks)
{
    Log::d(QStringLiteral("Developer menu: %1").arg(command));
    ZendraClientBiz *client = heldClient();
    if (command == QLatin1String("CloseWebServer")) {
        LocalWebServerManager::instance().stopServer();
    } else if (command == QLatin1String("ReloadChartBars")) {
        if (const auto &reload = hooks.reloadChartBars) {
            reload();
        }
    } else if (command == QLatin1String("CloseWebSocket")) {
        if (client && client->comm()) {
            // Neither a log-out nor the end of listening: the transport's timers stay.
            QCoro::connect(client->comm()->disconnect(false, false), client, [](bool) {});
        }
    } else if (command == QLatin1String("ReconnectWebSocket")) {
        if (client && client->comm()) {
            QCoro::connect(client->comm()->reconnect(), client, [](const auto &) {});
        }
    } else if (command == QLatin1String("ReLoginKorrin")) {
        if (client && client->api()) {
            QCoro::connect(client->api()->reLogin(), client, [](const auto &) {});
        }
    } else if (command == QLatin1String("SendPing")) {
        if (client && client->comm()) {
            client->comm()->sendPingMsg();
        }
    } else if (command == QLatin1String("CheckAppUpdate")) {
        const QString link = storeLink();
        if (link.isEmpty() || !QDesktopServices::openUrl(QUrl(link))) {
            UIUtils::showPlatformToast(QStringLiteral("Can not open Microsoft Store"));
        }
    } else if (command == QLatin1String("QueryOrderInfo")) {
        OrderCommonFunction::requestOpenOrd();
    } else if (command == QLatin1String("QueryTickets")) {
        if (client && client->api()) {
            const QString login = Session::instance().userInfo().account;
            const QString today =
                AppClock::current().currentDateTime().toString(QStringLiteral("yyyy/MM/dd"));
            QCoro::connect(client->api()->queryTickets(login, today), client, [](const auto &) {});
        }
    }
    // EnablePrintWebConsoleLog, DisablePrintWebConsoleLog and EnterDoneawayTrade do nothing.
    Q_UNUSED(context);
}
