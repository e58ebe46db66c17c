#include "business/common/buses/settings_changed_event_bus.h"

EventBus &settingsChangedEventBus()
{
    // Lives for the whole run, like the listeners' registry it holds.
    static EventBus *bus = new EventBus(QStringLiteral("settingsChangedEventBus"));
    return *bus;
}
