#pragma once

#include "app/global/app_configs.h"
#include "core/network/http_client.h"
#include "core/network/http_utils.h"
#include "core/storage/session.h"

#include <memory>

// A test's own HTTP client, naming the edition of the test's configuration
// (which outlives it) in its error texts and reading the test's signed-in state (which outlives it too, or is
// handed again with renew()). Whatever is still in flight ends, cancelled, before the client goes, so a late
// answer never reaches a destroyed client.
class TestHttp
{
public:
    // Without a state: the test hands one with setSession() before asking.
    explicit TestHttp(const AppConfigs &configs)
        : m_configs(configs)
        , m_http(std::make_unique<HttpUtils>(configs))
    {}
    TestHttp(const AppConfigs &configs, Session &session)
        : m_configs(configs)
        , m_http(std::make_unique<HttpUtils>(configs, session))
    {}
    TestHttp(const TestHttp &) = delete;
    TestHttp &operator=(const TestHttp &) = delete;
    ~TestHttp() { drop(); }

    HttpUtils &get() const { return *m_http; }
    HttpUtils &operator*() const { return *m_http; }
    HttpUtils *operator->() const { return m_http.get(); }

    // A fresh client for the next case (no reused connections, no hooks, no
    // overlay users), without a state or reading `session`; the old one's
    // requests end first.
    void renew()
    {
        drop();
        m_http = std::make_unique<HttpUtils>(m_configs);
    }
    void renew(Session &session)
    {
        drop();
        m_http = std::make_unique<HttpUtils>(m_configs, session);
    }

private:
    void drop()
    {
        HttpClient::cancelAll();
        m_http.reset();
    }

    const AppConfigs &m_configs;
    std::unique_ptr<HttpUtils> m_http;
};
