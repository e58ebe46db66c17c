#pragma once

struct SessionContext;

// What order entry installs at start-up (AppEntry::start): the order-result
// messages as the receiver of the execution data and order rejections.
class PlaceOrdersRegistration
{
public:
    // Idempotent.
    static void install(SessionContext &context);
};
