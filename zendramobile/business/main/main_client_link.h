#pragma once

#include <memory>

class BusinessClientPort;
class BusinessManager;

// What the main window asks of the trading-server client held now. The
// program uses the business manager's client (BusinessManagerLink); tests
// hand the page a fake through their session context. The page reaches the
// client only through it, so its views include none of the client's headers.
class MainClientLink
{
public:
    virtual ~MainClientLink() = default;
    // The port the main-page-ready hand-over goes through.
    virtual std::shared_ptr<BusinessClientPort> port() const = 0;
    // A client is held and its symbol dictionary has no symbol.
    virtual bool symbolDictionaryEmpty() const = 0;
    // Asks the server for the symbol list; the answer arrives as a push.
    virtual void querySymbolList() = 0;
};

// The client a business manager holds, read at every call: a held pointer
// would outlive the client of its sign-in. Without a manager no client is held.
class BusinessManagerLink final : public MainClientLink
{
public:
    explicit BusinessManagerLink(const BusinessManager *business)
        : m_business(business)
    {}

    std::shared_ptr<BusinessClientPort> port() const override;
    bool symbolDictionaryEmpty() const override;
    void querySymbolList() override;

private:
    const BusinessManager *m_business;
};
