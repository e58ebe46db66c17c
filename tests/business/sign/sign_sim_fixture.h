#pragma once

#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/business_manager.h"
#include "bridge/mds/business_msg_handler.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/shell/session_context.h"
#include "business/sign/ui/sign_in_registration.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "pfx/pfx_fixture.h"
#include "sim_broker.h"
#include "support/app/app_state_reset.h"
#include "support/session_store_fixture.h"
#include "support/test_ca.h"
#include "support/test_http.h"
#include "ui_kit/helpers/net_work_utils.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

// What the sign-in suites against the simulated broker share: one broker per
// test case with the accounts they sign in with, its log, a second access
// server, and the application set up and torn down around each test.
//
//     initTestCase: QVERIFY(m_sim.start({more accounts}));
//     init:         m_sim.beginTest();
//     cleanup:      m_sim.endTest();
//     a test:       m_sim->faults()..., m_sim.lines(u"REST Login"_s), m_sim.fastHost()
class SignSimFixture : public QObject
{
public:
    static inline const QString kPassword = QStringLiteral("SimDemo#1");
    // Signs its requests with a client certificate and gets its token encrypted to it.
    static inline const QString kCertificateAccount = QStringLiteral("70001");
    static inline const QByteArray kCertPassword = QByteArrayLiteral("Cert-Pass#42");
    // Asks for a second-factor code.
    static inline const QString kTwoFactorAccount = QStringLiteral("10003");

    // Starts the broker (quotes at once, the test CA trusted) with its own
    // accounts, the certificate and second-factor accounts and the more
    // given, and adds the access server "Fast".
    bool start(const QList<SimAccount> &more = {})
    {
        TestCa::trustInDefaultConfiguration();
        m_sim = std::make_unique<SimBroker>();
        m_sim->setQuoteInterval(0);
        SimAccount certificate;
        certificate.login = kCertificateAccount;
        certificate.password = kPassword;
        certificate.certificatePem = PfxFixture::make(PfxFixture::KeyKind::rsa, kCertPassword).certificatePem;
        certificate.requireSignature = true;
        certificate.encryptToken = true;
        m_sim->addAccount(certificate);
        SimAccount twoFactor;
        twoFactor.login = kTwoFactorAccount;
        twoFactor.password = kPassword;
        twoFactor.enable2FA = true;
        m_sim->addAccount(twoFactor);
        for (const SimAccount &account : more) {
            m_sim->addAccount(account);
        }
        connect(m_sim.get(), &SimBroker::logged, this, [this](const QString &line) { m_log << line; });
        if (!m_sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
            return false;
        }
        m_fastHost = m_sim->addAccessHost(QStringLiteral("Fast"));
        return !m_fastHost.isEmpty();
    }
    void stop() { m_sim.reset(); }

    SimBroker *operator->() const { return m_sim.get(); }
    SimBroker &sim() const { return *m_sim; }
    QString host() const { return m_sim->host(); }
    // The holder of the trading-server client, one per test (made by beginTest).
    BusinessManager &business() const { return *m_business; }
    // The HTTP client the registration is handed, a new one for each test.
    HttpUtils &http() const { return m_http->get(); }
    // The back-office logins and their listeners the registration is handed,
    // a new one for each test.
    SignInHelper &backOffice() const { return *m_backOffice; }
    // The preferences store and signed-in state of this test's own tree
    // (made by beginTest).
    SpUtils &store() const { return m_store->store(); }
    Session &session() const { return m_store->session(); }
    // The second access server of the broker.
    QString fastHost() const { return m_fastHost; }

    // The broker's log lines that contain the part.
    int lines(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_log) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }
    const QStringList &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

    // Before each test: a fresh preference tree under a test master key, the
    // sign-in's registration and message handler, and a broker without
    // faults, in its default scenario, with an empty log.
    void beginTest()
    {
        // A fresh client for each test: what is still out ends first, then
        // the last test's manager that asked through the old client goes.
        HttpClient::cancelAll();
        m_business.reset();
        m_http.reset();
        // A new run: its own context and certificate memory.
        m_context = std::make_unique<SessionContext>();
        // The stored sign-in reads the test's server version, as start-up has
        // it read the run's.
        m_store = std::make_unique<SessionStoreFixture>([this] { return m_configs.serverVersion > 0; });
        m_http = std::make_unique<TestHttp>(m_configs, m_store->session());
        m_backOffice = std::make_unique<SignInHelper>();
        m_context->backOffice = m_backOffice.get();
        m_network.showRequestErrors = true;
        m_context->network = &m_network;
        m_context->http = &m_http->get();
        m_context->session = &m_store->session();
        m_context->preferencesStore = &m_store->store();
        m_context->configs = &m_configs;
        m_business = std::make_unique<BusinessManager>();
        SignInRegistration::install(*m_context, *m_business, m_http->get());
        m_business->setMsgHandlerFactory(BusinessMsgHandler::factory(
            *m_business, m_context->quotes, m_context->serverEvents, m_configs, m_store->session(),
            m_store->store(),
            {.signIn = m_context->accessServerSignIn, .certificates = &m_context->certificates}));
        m_business->setConnectionStatus(m_context->connectionStatus);
        m_sim->faults().clear();
        m_sim->scenario().legacyLoginReply = false;
        m_sim->scenario().secondFactorConfirmed.clear();
        m_log.clear();
    }

    // After each test (the test's own views gone first): the broker's log
    // when the test failed, then the whole application state reset.
    void endTest()
    {
        if (QTest::currentTestFailed()) {
            // What the broker saw, to tell where the sequence stopped.
            for (const QString &line : std::as_const(m_log)) {
                qInfo().noquote() << "sim:" << line;
            }
        }
        m_context->globalData.endSession();
        m_context->globalData.pageModels.clear();
        m_context->connectionStatus.setValue(ConnectedStatusCode::connected);
        // The client first: what it stopped ends on the event loop, before
        // the stores it writes to go away.
        m_business->clear();
        resetApplicationState();
        m_configs = AppConfigs();
        SignInRegistration::uninstall(*m_context, m_http->get().hooks());
        m_store.reset();
    }

    // The HTTP layer's toast switch the sign-in's registration is handed.
    NetWorkUtils &network() { return m_network; }
    // The sign-in's presenter the registration made, for the test's pages.
    const std::shared_ptr<SignInPresenter> &signInPresenter() const { return m_context->signInPresenter; }
    // The access-server switch's sign-in steps the registration made.
    const std::shared_ptr<AccessServerSignInLink> &accessServerSignIn() const
    {
        return m_context->accessServerSignIn;
    }
    // The trading server's events of the test's context, which the message
    // handler fires; new for each test.
    EventBus &events() { return m_context->serverEvents; }
    // The run's certificate memory the registration and the message handlers
    // are handed, for the test's sign-in and pages; new for each test.
    PFXFileViewModel &certificates() { return m_context->certificates; }
    // The run's configuration the client, the HTTP client and the test's
    // sign-in read, fresh for each test.
    AppConfigs &configs() { return m_configs; }

private:
    AppConfigs m_configs;
    // Before what the registration made with it, so it outlives that; made
    // for each test over its signed-in state.
    std::unique_ptr<TestHttp> m_http;
    std::unique_ptr<SignInHelper> m_backOffice;
    NetWorkUtils m_network;
    // Made for each test, before what the test makes with it.
    std::unique_ptr<SessionContext> m_context;
    std::unique_ptr<SimBroker> m_sim;
    // The preference tree, master key, store and state of the test.
    std::unique_ptr<SessionStoreFixture> m_store;
    std::unique_ptr<BusinessManager> m_business;
    QStringList m_log;
    QString m_fastHost;
};
