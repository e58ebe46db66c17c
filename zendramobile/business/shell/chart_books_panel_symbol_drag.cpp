/*
 * Turns a row's tap or pan into state on the shared panel model and, at most, one drop on the
 * chart. A pan start marks the drag, updates move the pointer position, and an end or a cancel
 * resets what the start wrote. Each accepted step writes its fields first and calls update() last,
 * so the views rebuild from a complete state. The panel is held weakly, so each pan step looks it
 * up again.
 */
#include "business/shell/chart_books_panel_symbol_drag.h"

#include "business/shell/chart_books_panel_model.h"

DragSymbolToChartGesture::DragSymbolToChartGesture(const std::shared_ptr<ChartAndBooksPanelModel> &panel,
                                                   bool enabled, std::optional<QString> symbol,
                                                   std::function<void()> selectAction)
    : m_enabled(enabled)
    , m_symbol(std::move(symbol))
    , m_selectAction(std::move(selectAction))
    , m_model(panel)
{}

// The shared pointer handed out keeps the panel alive until the calling step is done. A disabled
// gesture gets nullptr, just like one whose panel is gone, so callers need a single test.
std::shared_ptr<ChartAndBooksPanelModel> DragSymbolToChartGesture::model() const
{
    std::shared_ptr<ChartAndBooksPanelModel> model = m_model.lock();
    return model && m_enabled ? model : nullptr;
}

void DragSymbolToChartGesture::onTap()
{
    if (m_selectAction) {
        m_selectAction();
    }
}

void DragSymbolToChartGesture::onPanStart(QPointF windowPosition)
{
    const auto panel = model();
    // Without a symbol the drag flag is not set here, and the later steps test that flag before
    // they do anything.
    if (!panel || !hasSymbol()) {
        return;
    }
    panel->setSymbolDragging(true);
    panel->setDraggedSymbol(*m_symbol);
    panel->setDragPoint(windowPosition);
    panel->update();
}

void DragSymbolToChartGesture::onPanUpdate(QPointF windowPosition)
{
    const auto panel = model();
    if (!panel || !panel->symbolDragging()) {
        return;
    }
    panel->setDragPoint(windowPosition);
    panel->update();
}

bool DragSymbolToChartGesture::onPanEnd(QPointF windowPosition, bool rightToLeft)
{
    const auto panel = model();
    if (!panel || !panel->symbolDragging()) {
        return false;
    }
    bool dropped = false;
    if (hasSymbol()) {
        if (panel->isOverChart(windowPosition, rightToLeft)) {
            // An unset hook is tested before the call, so a release over the chart then counts as
            // not dropped. The drag fields are reset only after the hook has run.
            dropped = panel->showOnChart && panel->showOnChart(*m_symbol);
        }
        panel->setDraggedSymbol(QString());
    }
    panel->setDragPoint(QPointF());
    panel->setSymbolDragging(false);
    panel->update();
    return dropped;
}

void DragSymbolToChartGesture::onPanCancel()
{
    const auto panel = model();
    if (!panel || !panel->symbolDragging()) {
        return;
    }
    // The bubble goes too: a cancelled drag would otherwise leave the name
    // standing over the panel until the next drag ends.
    panel->setSymbolDragging(false);
    panel->setDraggedSymbol(QString());
    panel->setDragPoint(QPointF());
    panel->update();
}
