// Linked into every test program. The HTTP clients' connection threads are
// joined as the application object goes (see ZendraHttpOverrides), but a
// joined thread still runs its exit handlers for a moment: OpenSSL frees the
// thread's error queue and random generators there. The leak check of a
// sanitizer build runs at exit and would report what they had yet to free,
// so the program waits, briefly and only while such a thread is still
// listed, before it ends.
#include "support/threads_named.h"

#include <cstdlib>

namespace {

void waitForClientThreads()
{
    threadsNamedAfterWaiting(QStringLiteral("QNetworkAccess"));
}

// Registered after the sanitizer's own exit handler, so it runs before it.
[[maybe_unused]] const int registered = std::atexit(&waitForClientThreads);

} // namespace
