#pragma once

#include <QColor>

// Colours of the status bar, its latency bars, connection dots and world
// map, and of the access-server lists, that the theme record does not hold.
// Read at the moment of use.
class StatusBarColors
{
public:
    // The lit bars of a latency (status bar and desktop access-server list)
    // and the rescan symbol of the desktop list: the desktop's primary green.
    static QColor signalFill();
    // The arrow that opens the world-clock map.
    static QColor mapArrowTint();
    // The dots of a server that reported itself disconnected.
    static QColor serverDownDot();
    // The running light over the dots while reconnecting.
    static QColor runningDot();
    // The chosen city on the world-clock map.
    static QColor selectedCityDot();
    // Lit arcs of the connection-state view, lit bars and the rescan symbol of
    // the small-screen access-server list.
    static QColor compactSignalFill();
    // The text of the row in use in the small-screen access-server list.
    static QColor compactSelectedText();
    // The line under the title of the desktop access-server list.
    static QColor accessListTitleLine();
};
