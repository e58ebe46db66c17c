#pragma once

#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "feed_recorder.h"

#include "core/utils/app_clock.h"

#include "sim_broker.h"
#include "support/test_ca.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/korrin_client_api.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

// One simulated broker (quotes only when a test pushes them) and one signed-in
// client of it whose callbacks a recorder of the tests' choice keeps.
template<typename Recorder = FeedRecorder>
class AmsSimSession
{
public:
    std::unique_ptr<SimBroker> sim;
    std::shared_ptr<Recorder> handler;
    // The client's REST posts go through it; it outlives the client.
    HttpUtils http;
    std::unique_ptr<ZendraClientBiz> client;
    ZendraAMS *ams = nullptr;
    QString login;

    bool start()
    {
        sim = std::make_unique<SimBroker>();
        sim->setQuoteInterval(0);
        return sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey());
    }

    // Both login steps, then waits until the login sequence is done.
    bool signIn(const QString &account, int serverVersion)
    {
        login = account;
        handler = std::make_shared<Recorder>();
        ZendraClientBiz::Options options;
        options.httpPoster = std::make_shared<HttpUtilsMds>(http);
        options.bizMsgHandler = handler;
        options.serverVersion = serverVersion;
        options.host = sim->tradingAddress();
        options.account = account;
        client = std::make_unique<ZendraClientBiz>(std::move(options));
        ams = dynamic_cast<ZendraAMS *>(client->ams());
        handler->ams = ams;
        const BizApiRet3 rest = QCoro::waitFor(client->api()->login(account, QStringLiteral("SimDemo#1")));
        if (!ams || !rest.success || !QCoro::waitFor(client->api()->loginSuccessAndInitWS(rest)).success) {
            return false;
        }
        return QTest::qWaitFor([this]() { return client->basicBiz()->initDone; }, 10000);
    }

    // Stops the client (its last timers run on the manual clock) and the broker.
    void stop(ManualClock &clock)
    {
        if (client) {
            client->stop();
            clock.advance(1000);
        }
        ams = nullptr;
        client.reset();
        sim.reset();
        QCoreApplication::processEvents();
    }
};
