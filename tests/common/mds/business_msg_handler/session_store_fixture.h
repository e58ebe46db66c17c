#pragma once

#include "support/session_store_fixture.h"
