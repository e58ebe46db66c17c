#pragma once

#include <QString>

// The sizes and choices of the chart panel and its tab strip, apart from the
// widgets so that they can be checked on their own.
namespace ChartPanelLayout {

constexpr int kStripHeight = 30;
constexpr int kTabWidth = 115;
constexpr int kSelectedExtraWidth = 240;
constexpr int kReservedWidth = 630;
constexpr int kIconBoxWidth = 36;
constexpr int kScrollStep = 115;

// The tab list of the strip for a window whose safe width (its width less the
// side insets) is `safeWidth`, with `tabs` tabs.
struct StripWidths
{
    int available = 0; // the room for the list
    int content = 0;   // all tabs side by side
    bool overflow = false;
    int listWidth = 0;   // the list box: `available` when the tabs overflow, else `content`
    bool arrows = false; // scroll arrows: overflowing into a non-empty box
};
StripWidths stripWidths(double safeWidth, int tabs);

// What the chart area shows.
struct ChartContent
{
    bool chartView = false;  // the chart view is in the tree
    bool chartOnTop = false; // ... and is what the trader sees
    QString placeholderKey;  // the text key of the placeholder box, "" when none shows
};
// tabs: the number of tabs; keepWhileEmpty: the chart view is kept for a while
// after the last tab went; waiting: the server answered the history request
// with no bars; received: an answer with bars arrived.
ChartContent chartContent(int tabs, bool keepWhileEmpty, bool waiting, bool received);

// The full-screen flag after a request of the page (enter: true, leave: false)
// while the flag is `current`: entering toggles, leaving acts only in full screen.
inline bool fullScreenAfter(bool request, bool current)
{
    return request ? !current : false;
}

} // namespace ChartPanelLayout
