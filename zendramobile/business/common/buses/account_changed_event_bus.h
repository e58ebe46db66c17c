#pragma once

#include <QString>

// What the bus that announces a switch to another account of the account list
// (Session::accountChanges()) carries: texts, so the pages that show
// per-account data load again.

namespace AccountChangedEvent {
// The current login of the session has changed to another linked account.
inline const QString accountChangedNotification = QStringLiteral("accountChangedNotification");
} // namespace AccountChangedEvent
