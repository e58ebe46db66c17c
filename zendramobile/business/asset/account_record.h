#pragma once

// The account values as the trading client keeps them. The account views
// name them through this header, so which client type they are is decided
// here.
#include "zendra_mds/business/account_info.h"
