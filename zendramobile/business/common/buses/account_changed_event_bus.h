#pragma once

#include "core/utils/event_bus.h"

#include <QString>

// The bus that announces a switch to another account of the account list, so
// the pages that show per-account data load again. It carries texts.
EventBus &accountChangedEventBus();

namespace AccountChangedEvent {
// The current login of the session has changed to another linked account.
inline const QString accountChangedNotification = QStringLiteral("accountChangedNotification");
} // namespace AccountChangedEvent
