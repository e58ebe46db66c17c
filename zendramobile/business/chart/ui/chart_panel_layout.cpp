/*
 * Pure sizing and visibility rules for the chart panel, worked out from numbers and flags without
 * stored state.
 */
#include "business/chart/ui/chart_panel_layout.h"

#include <algorithm>

namespace ChartPanelLayout {

StripWidths stripWidths(double safeWidth, int tabs)
{
    StripWidths widths;
    // A width of 1000 leaves 370; three tabs need 3 * 115 + 240 = 585, so the list gets 370 and
    // arrows.
    widths.available = std::max(0, int(safeWidth) - kReservedWidth);
    widths.content = tabs * kTabWidth + (tabs >= 1 ? kSelectedExtraWidth : 0);
    widths.overflow = widths.content > widths.available;
    widths.listWidth = widths.overflow ? widths.available : widths.content;
    widths.arrows = widths.overflow && widths.available > 0;
    return widths;
}

ChartContent chartContent(int tabs, bool keepWhileEmpty, bool waiting, bool received)
{
    ChartContent content;
    // While received is set, an empty answer does not hide the chart.
    content.chartOnTop = tabs > 0 && (!waiting || received);
    content.chartView = content.chartOnTop || keepWhileEmpty;
    if (!content.chartOnTop) {
        content.placeholderKey =
            waiting ? QStringLiteral("waiting_for_update") : QStringLiteral("chart_no_symbol");
    }
    return content;
}

} // namespace ChartPanelLayout
