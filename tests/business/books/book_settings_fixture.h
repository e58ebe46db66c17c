#pragma once

#include "app/global/app_configs.h"
#include "core/languages/message_utils.h"
#include "support/session_store_fixture.h"

#include <memory>

namespace BookFixtures {

// A fresh session store, and the texts and the test's configuration as a new
// run finds them.
inline std::unique_ptr<SessionStoreFixture> freshSettings(AppConfigs &configs)
{
    auto store = std::make_unique<SessionStoreFixture>();
    Message::resetForTest();
    configs = AppConfigs();
    return store;
}

} // namespace BookFixtures
