#include "support/app/app_state_reset.h"

#include "app/global.h"
#include "business/sign/sign_in_view_model.h"
#include "core/languages/message_utils.h"
#include "core/network/http_client.h"
#include "core/storage/database_manager.h"
#include "core/storage/master_key_store.h"
#include "core/utils/app_clock.h"
#include "core/utils/time_utils.h"
#include "generated/json/json_convert.h"
#include "res/current_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTest>

void resetApplicationState()
{
    // Requests still out end as cancelled, so no coroutine waits for them for
    // good; what the caller's stopped client left (sockets, replies,
    // coroutines) ends on the event loop, before the stores it writes to go away.
    HttpClient::cancelAll();
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Feature state.
    SignInViewModel::resetForTest();
    Global::resetForTest();

    // Application-wide values.
    JsonConvert::resetForTest();
    TimeUtils::resetForTest();
    CurrentTheme::resetForTest();
    Message::resetForTest();
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Requests a step above started end too.
    HttpClient::cancelAll();
    AppClock::install(nullptr);

    // Stores last: anything above may still have written to them. The
    // preferences store and signed-in state are the caller's, freed after this.
    DatabaseManager::resetForTest();
    MasterKeyStore::resetForTest();
}
