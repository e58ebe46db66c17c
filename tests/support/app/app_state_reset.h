#pragma once

// The one teardown of the whole application for tests: lets what the
// caller's trading client stopped (it clears its own business manager first)
// finish, and puts every singleton, registry,
// hook, record store and the clock back to their start. Call it from a
// test's cleanup() (the fixtures below do) instead of a list of resets of one's
// own, so a new singleton is reset in every test once it is added here. The
// preferences store and signed-in state are the caller's: free them after.
void resetApplicationState();
