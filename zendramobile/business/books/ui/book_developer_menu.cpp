/*
 * Counts taps on the book panel and, at the fifth, shows a list of support commands and runs the
 * one chosen. A tap goes through the access check and the counter to the sheet, which comes from
 * the injected opener or the standard bottom dialog. Both ways hand the choice to the same
 * callback, and that ends in the static run(), which picks the action by comparing command names.
 * Connection commands are passed on to DeveloperConnectionCommands, while the web server and chart
 * commands call hooks.
 */
#include "business/books/ui/book_developer_menu.h"

#include "business/books/developer_connection_commands.h"
#include "business/common/order_common_function.h"
#include "business/shell/developer_menu_hooks.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "core/utils/log_utils.h"
#include "ui_kit/widgets/custom_bottom_dialog.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QDesktopServices>
#include <QUrl>

#include <qcoro/qcorotask.h>

#ifndef ZENDRA_STORE_PRODUCT_ID
// A build that sets this itself must give a quoted string literal, because storeLink() wraps it in
// QStringLiteral.
#define ZENDRA_STORE_PRODUCT_ID ""
#endif

namespace {

std::optional<bool> &accessOverride()
{
    static std::optional<bool> allowed;
    return allowed;
}

bool mayOpen(const Session &session)
{
    // The condition tests whether an override is present, not its value: a stored false still
    // enters the branch and denies access. The override is one static for the whole process, so it
    // applies to every menu until it is set back to none.
    if (const std::optional<bool> allowed = accessOverride()) {
        return *allowed;
    }
    return session.userInfo().inBlacklist();
}

} // namespace

BookDeveloperMenu::BookDeveloperMenu(QWidget *context, const DeveloperMenuHooks &hooks,
                                     BusinessManager *business, const AppConfigs &configs,
                                     const Session &session, SheetOpener openSheet)
    : QObject(context)
    , m_context(context)
    , m_hooks(&hooks)
    , m_business(business)
    , m_configs(configs)
    , m_session(session)
    , m_openSheet(std::move(openSheet))
{}

QStringList BookDeveloperMenu::commands()
{
    // run() compares these exact texts, so a renamed entry must change there too; a name without a
    // branch is logged and otherwise ignored.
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

void BookDeveloperMenu::tap()
{
    if (!mayOpen(m_session)) {
        return;
    }
    ++m_taps;
    // Earlier resets are not cancelled, so the first tap's timer limits the whole series. Taps at
    // 0, 400, 800, 1,200 and 1,400 ms open the sheet; with the last at 1,600 ms the count was
    // cleared at 1,500 and that tap counts as 1.
    AppClock::singleShot(kResetMs, this, [this] { m_taps = 0; });
    if (m_taps == kTapsToOpen) {
        openSheet();
    }
}

void BookDeveloperMenu::openSheet()
{
    const QPointer<QWidget> context = m_context;
    const DeveloperMenuHooks *hooks = m_hooks;
    BusinessManager *business = m_business;
    const AppConfigs *configs = &m_configs;
    const Session *session = &m_session;
    // The callback captures the session's objects instead of the menu, so an injected opener can
    // call it without reaching into this object. An empty optional means nothing was chosen, and
    // nothing runs.
    auto onChosen = [context, hooks, business, configs, session](std::optional<QString> command) {
        if (command) {
            run(*command, context, *hooks, business, *configs, *session);
        }
    };
    if (m_openSheet) {
        m_openSheet(m_context, commands(), onChosen);
        return;
    }
    QCoro::connect(CustomBottomDialog::showCustomBottomListDialog(m_context, commands()), this,
                   [onChosen](std::optional<QString> command) { onChosen(std::move(command)); });
}

void BookDeveloperMenu::run(const QString &command, QWidget *context, const DeveloperMenuHooks &hooks,
                            BusinessManager *business, const AppConfigs &configs, const Session &session)
{
    Log::d(QStringLiteral("Developer menu: %1").arg(command));
    if (command == QLatin1String("CloseWebServer")) {
        if (const auto &close = hooks.closeWebServer) {
            close();
        }
    } else if (command == QLatin1String("ReloadChartBars")) {
        if (const auto &reload = hooks.reloadChartBars) {
            reload();
        }
    } else if (command == QLatin1String("CloseWebSocket")) {
        DeveloperConnectionCommands::closeConnection(business);
    } else if (command == QLatin1String("ReconnectWebSocket")) {
        DeveloperConnectionCommands::reconnect(business);
    } else if (command == QLatin1String("ReLoginKorrin")) {
        DeveloperConnectionCommands::logInAgain(business);
    } else if (command == QLatin1String("SendPing")) {
        DeveloperConnectionCommands::sendPing(business);
    } else if (command == QLatin1String("CheckAppUpdate")) {
        const QString link = storeLink();
        // An empty link skips openUrl() and goes straight to the toast, which also appears when
        // the system reports that it could not open the link.
        if (link.isEmpty() || !QDesktopServices::openUrl(QUrl(link))) {
            UIUtils::showPlatformToast(QStringLiteral("Can not open Microsoft Store"));
        }
    } else if (command == QLatin1String("QueryOrderInfo")) {
        OrderCommonFunction::requestOpenOrd(configs, session, business);
    } else if (command == QLatin1String("QueryTickets")) {
        DeveloperConnectionCommands::queryTodaysTickets(business, session);
    }
    // EnablePrintWebConsoleLog, DisablePrintWebConsoleLog and EnterDoneawayTrade do nothing.
    Q_UNUSED(context);
}
