#pragma once

#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "support/fake_key_backend.h"
#include "support/test_env.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <utility>

// A preferences store and Session of their own for one test function: opened
// in a temporary tree under a test master key, dropped again afterwards. The
// Session's stored sign-in asks `serverKindKnown` whether the trading-server
// kind is known, as start-up has it ask the run's configuration.
class SessionStoreFixture
{
public:
    explicit SessionStoreFixture(std::function<bool()> serverKindKnown = {})
        : m_env(std::make_unique<IsolatedTestEnvironment>())
    {
        using Status = MasterKeyBackend::Status;
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 'm')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store, std::move(serverKindKnown));
    }

    // The state first, then the store, which writes its file as it goes.
    ~SessionStoreFixture()
    {
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
    }

    SessionStoreFixture(const SessionStoreFixture &) = delete;
    SessionStoreFixture &operator=(const SessionStoreFixture &) = delete;

    // The opened store and the signed-in state kept in it, for this test
    // function only: hand these to what the test makes.
    SpUtils &store() const { return *m_store; }
    Session &session() const { return *m_session; }

private:
    std::unique_ptr<IsolatedTestEnvironment> m_env;
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
};
