#include "business/shell/chart_books_panel_model.h"

#include <QtMath>

namespace {

// A window fit that leaves the panel within this of its height changes nothing.
constexpr double kFitTolerance = 0.5;
// Below this safe height the window is minimised or not laid out yet.
constexpr double kMinFitHeight = 20;
// The books keep this much of the available height free for the chart's header.
constexpr double kBooksFitReserve = 52;
// Drop area of a dragged symbol: below the title bar and tab strip, above the
// books, away from the window edge and the market watch.
constexpr double kDropTop = 80;
constexpr double kDropChartOffset = 106;
constexpr double kDropEdgeMargin = 20;
constexpr double kDropMarketMargin = 5;
// The name bubble sits beside and above the pointer.
constexpr double kBubbleOffsetX = 10;
constexpr double kBubbleOffsetY = 24;

} // namespace

ChartAndBooksPanelModel::ChartAndBooksPanelModel(QObject *parent)
    : QObject(parent)
{}

void ChartAndBooksPanelModel::setFullScreenChart(bool fullScreen)
{
    if (m_fullScreenChart == fullScreen) {
        return;
    }
    m_fullScreenChart = fullScreen;
    Q_EMIT fullScreenChartChanged(fullScreen);
}

void ChartAndBooksPanelModel::setBooksHeightAtDragEnd(double height)
{
    if (m_booksHeightAtDragEnd == height) {
        return;
    }
    m_booksHeightAtDragEnd = height;
    Q_EMIT booksHeightAtDragEndChanged(height);
}

void ChartAndBooksPanelModel::update()
{
    Q_EMIT updated();
}

double ChartAndBooksPanelModel::layoutChartHeight(double panelHeight)
{
    if (!m_chartHeight) {
        m_chartHeight = panelHeight - booksPanelWithSpace() - chartTopReserve;
    }
    return *m_chartHeight;
}

bool &ChartAndBooksPanelModel::flag(DragHandle handle)
{
    return handle == DragHandle::chartResize ? m_chartResizeDragging : m_marketResizeDragging;
}

void ChartAndBooksPanelModel::startDragging(DragHandle handle)
{
    bool &dragging = flag(handle);
    if (!dragging) {
        dragging = true;
        update();
    }
}

void ChartAndBooksPanelModel::endDragging(DragHandle handle)
{
    bool &dragging = flag(handle);
    if (dragging) {
        dragging = false;
        setBooksHeightAtDragEnd(m_booksHeight);
        update();
    }
}

void ChartAndBooksPanelModel::inChartResizeDragging(double dy)
{
    if (!m_chartResizeDragging || !m_chartHeight || dy == 0) {
        return;
    }
    const double chartHeight = *m_chartHeight + dy;
    const double booksHeight = m_booksHeight - dy;
    // A step past a limit is dropped whole rather than clamped, so the
    // boundary never jumps to the limit under a fast drag.
    if (chartHeight > minChartHeight && booksHeight > minBooksHeight) {
        m_chartHeight = chartHeight;
        m_booksHeight = booksHeight;
        update();
    }
}

void ChartAndBooksPanelModel::inMarketResizeDragging(double dx, bool rightToLeft)
{
    if (!m_marketResizeDragging) {
        return;
    }
    const double width = rightToLeft ? m_marketWidth - dx : m_marketWidth + dx;
    if (width >= minMarketWidth && width <= maxMarketWidth) {
        m_marketWidth = width;
        update();
    }
}

void ChartAndBooksPanelModel::updatePositionByScreenSize(double safeHeight, double safeWidth)
{
    if (safeHeight <= kMinFitHeight) {
        return;
    }
    m_screenWidth = safeWidth;
    const double available = safeHeight - barsHeight;
    if (qAbs(available - chartAndBooksPanelHeight()) <= kFitTolerance) {
        return;
    }
    // The next build derives the chart height from the space it is given.
    m_chartHeight.reset();
    const double books = available - kBooksFitReserve;
    if (books > 0 && books < minBooksHeight) {
        m_booksHeight = books;
    } else if (m_booksHeight < minBooksHeight) {
        m_booksHeight = minBooksHeight;
    } else if (available < m_booksHeight) {
        m_booksHeight = available;
    }
    update();
}

QRectF ChartAndBooksPanelModel::marketHandleRect(QSizeF panel, bool rightToLeft) const
{
    const double offset = m_marketWidth + handleThickness;
    const double left = rightToLeft ? panel.width() - offset - handleThickness : offset;
    return QRectF(left, 0, handleThickness, panel.height());
}

QRectF ChartAndBooksPanelModel::chartHandleRect(double panelWidth, bool rightToLeft) const
{
    const double width = panelWidth - m_marketWidth - chartHandleWidthReserve;
    const double partWidth = panelWidth - (m_marketWidth + marketBoxExtraWidth);
    const double left = rightToLeft ? partWidth - width : 0;
    return QRectF(left, m_chartHeight.value_or(0), width, handleThickness);
}

bool ChartAndBooksPanelModel::isOverChart(QPointF point, bool rightToLeft) const
{
    if (!m_chartHeight) {
        return false;
    }
    const double x = point.x();
    const double y = point.y();
    const bool inWidth = rightToLeft
                             ? kDropEdgeMargin < x && x < m_screenWidth - m_marketWidth - kDropMarketMargin
                             : m_marketWidth + kDropMarketMargin < x && x < m_screenWidth - kDropEdgeMargin;
    return inWidth && y > kDropTop && y - kDropChartOffset < *m_chartHeight;
}

QPointF ChartAndBooksPanelModel::bubbleTopLeft(QPointF p, double textWidth, bool rightToLeft)
{
    const double left = rightToLeft ? p.x() - kBubbleOffsetX - textWidth : p.x() + kBubbleOffsetX;
    return QPointF(left, p.y() - kBubbleOffsetY);
}

void ChartAndBooksPanelModel::clear()
{
    m_chartHeight.reset();
}
