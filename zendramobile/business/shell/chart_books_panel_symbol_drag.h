#pragma once

#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ChartAndBooksPanelModel;

// What a row of the market watch or of the books does when the trader drags
// its symbol: the name follows the pointer in a bubble drawn by the
// chart-and-books panel, and releasing it over the chart shows the symbol on
// the main chart (its tab, or a new one). A plain tap runs the row's own
// action. The view wrapper (DragSymbolToChartGestureDetector) turns its mouse
// events into these calls with window positions.
class DragSymbolToChartGesture
{
public:
    // The panel is the session's (GlobalDataManager::heldChartAndBooksPanelModel);
    // without one (outside the main window) the gesture only taps.
    DragSymbolToChartGesture(const std::shared_ptr<ChartAndBooksPanelModel> &panel, bool enabled,
                             std::optional<QString> symbol, std::function<void()> selectAction = {});

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void onTap();
    void onPanStart(QPointF windowPosition);
    void onPanUpdate(QPointF windowPosition);
    // Answers whether the symbol went to the chart.
    bool onPanEnd(QPointF windowPosition, bool rightToLeft);
    void onPanCancel();

private:
    bool hasSymbol() const { return m_symbol && !m_symbol->isEmpty(); }
    // The panel's model while a drag of this gesture may go on, else nullptr.

    bool m_enabled;
    std::optional<QString> m_symbol;
    std::function<void()> m_selectAction;
    std::shared_ptr<ChartAndBooksPanelModel> model() const;

    std::weak_ptr<ChartAndBooksPanelModel> m_model;
};
