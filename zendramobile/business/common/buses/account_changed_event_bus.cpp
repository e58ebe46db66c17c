#include "business/common/buses/account_changed_event_bus.h"

EventBus &accountChangedEventBus()
{
    // Lives for the whole run, like the listeners' registry it holds.
    static EventBus *bus = new EventBus(QStringLiteral("accountChangedEventBus"));
    return *bus;
}
