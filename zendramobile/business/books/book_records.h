#pragma once

// The records the books list and act on (orders, tickets, positions), as
// the trading client and account management keep them. The book views name
// them through this header, so which client types they are is decided here.
#include "zendra_ams/amsInf/position.h"
#include "zendra_mds/business/order.h"
#include "zendra_mds/business/ticket.h"
