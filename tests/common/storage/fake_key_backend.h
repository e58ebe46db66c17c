#pragma once

#include "support/fake_key_backend.h"
