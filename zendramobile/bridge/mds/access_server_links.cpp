/*
 * Keeps one process-wide link of each kind in a function-local static: install() replaces the
 * shared pointer and current() lends it out raw, null until one is installed.
 */
#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/access_server_sign_in_link.h"

namespace {

std::shared_ptr<AccessServerClientLink> &clientLink()
{
    static std::shared_ptr<AccessServerClientLink> link;
    return link;
}

std::shared_ptr<AccessServerSignInLink> &signInLink()
{
    static std::shared_ptr<AccessServerSignInLink> link;
    return link;
}

} // namespace

AccessServerClientLink *AccessServerClientLink::current()
{
    return clientLink().get();
}

void AccessServerClientLink::install(std::shared_ptr<AccessServerClientLink> link)
{
    // Gives up the slot's share of the previous link, which dies here if nobody else owns it.
    clientLink() = std::move(link);
}

AccessServerSignInLink *AccessServerSignInLink::current()
{
    return signInLink().get();
}

void AccessServerSignInLink::install(std::shared_ptr<AccessServerSignInLink> link)
{
    signInLink() = std::move(link);
}
