/*
 * Sends developer commands to the client held by the manager. Each command checks the manager, the
 * client and the part it needs, comm() for the transport or api() for requests, and otherwise does
 * nothing. The work is started without waiting, and its outcome is not reported to the caller.
 */
#include "business/books/developer_connection_commands.h"

#include "bridge/mds/business_manager.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"

#include <qcoro/qcorotask.h>

void DeveloperConnectionCommands::closeConnection(BusinessManager *business)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (client && client->comm()) {
        // The task runs on after this method returns. Passing client as the context means the
        // callback is not called once the client is destroyed; the result is dropped on purpose by
        // the empty lambda.
        QCoro::connect(client->comm()->disconnect(false, false), client, [](bool) {});
    }
}

void DeveloperConnectionCommands::reconnect(BusinessManager *business)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (client && client->comm()) {
        QCoro::connect(client->comm()->reconnect(), client, [](const auto &) {});
    }
}

void DeveloperConnectionCommands::logInAgain(BusinessManager *business)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (client && client->api()) {
        QCoro::connect(client->api()->reLogin(), client, [](const auto &) {});
    }
}

void DeveloperConnectionCommands::sendPing(BusinessManager *business)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (client && client->comm()) {
        client->comm()->sendPingMsg();
    }
}

void DeveloperConnectionCommands::queryTodaysTickets(BusinessManager *business, const Session &session)
{
    ZendraClientBiz *client = business ? business->client() : nullptr;
    if (client && client->api()) {
        const QString login = session.userInfo().account;
        // The day comes from AppClock, so it follows whatever clock is current there.
        const QString today = AppClock::current().currentDateTime().toString(QStringLiteral("yyyy/MM/dd"));
        QCoro::connect(client->api()->queryTickets(login, today), client, [](const auto &) {});
    }
}
