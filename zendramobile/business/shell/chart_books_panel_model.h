#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// The layout of the chart-and-books panel between the title bar and the
// status bar: the market-watch width, the chart and books heights with their
// drag limits and the fit to the window, the full-screen flag of the chart,
// and the state of a symbol being dragged onto the chart. Sizes are logical
// pixels. Registered under "_chartAndBooksPanelDataModel" and held by
// GlobalDataManager. Views rebuild on updated(); the order and ticket books
// watch booksHeightAtDragEnd, the main window fullScreenChart.
class ChartAndBooksPanelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool fullScreenChart READ fullScreenChart WRITE setFullScreenChart NOTIFY fullScreenChartChanged)
    Q_PROPERTY(double booksHeightAtDragEnd READ booksHeightAtDragEnd NOTIFY booksHeightAtDragEndChanged)
public:
    static constexpr double panelSpacing = 7;
    static constexpr double barsHeight = 104;
    static constexpr double minChartHeight = 200;
    static constexpr double minBooksHeight = 120;
    static constexpr double minMarketWidth = 160;
    static constexpr double maxMarketWidth = 380;
    static constexpr double initialBooksHeight = 312;
    static constexpr double initialScreenWidth = 230;
    // Geometry of the panel's views.
    static constexpr double handleThickness = 5;
    static constexpr double chartTopReserve = 12;
    static constexpr double frameVerticalPadding = 5;
    static constexpr double chartBooksGap = 4;
    static constexpr double marketBoxExtraWidth = 10;
    static constexpr double chartHandleWidthReserve = 16;
    static constexpr double chartCoverExtraHeight = 60;

    enum class DragHandle { chartResize, marketResize };

    explicit ChartAndBooksPanelModel(QObject *parent = nullptr);

    // None until the first layout and after a window fit that changed the heights.
    std::optional<double> chartHeight() const { return m_chartHeight; }
    bool fullScreenChart() const { return m_fullScreenChart; }
    void setFullScreenChart(bool fullScreen);
    double booksHeight() const { return m_booksHeight; }
    double booksHeightAtDragEnd() const { return m_booksHeightAtDragEnd; }
    bool chartResizeDragging() const { return m_chartResizeDragging; }
    bool marketResizeDragging() const { return m_marketResizeDragging; }
    bool symbolDragging() const { return m_symbolDragging; }
    QString draggedSymbol() const { return m_draggedSymbol; }
    // Window position of the pointer during a symbol drag.
    QPointF dragPoint() const { return m_dragPoint; }
    double marketWidth() const { return m_marketWidth; }
    // Safe window width of the last fit (230 until the first).
    double screenWidth() const { return m_screenWidth; }

    double chartAndBooksPanelHeight() const
    {
        return m_chartHeight.value_or(0) + m_booksHeight + panelSpacing;
    }
    double booksPanelWithSpace() const { return m_booksHeight + panelSpacing; }

    // Rebuilds the bound views.
    void update();

    // First build step: with no chart height yet, the chart takes the panel
    // height less the books and their spacing, less 12. Answers the chart height.
    double layoutChartHeight(double panelHeight);

    // A handle was pressed / released (tap, pan end, pan cancel).
    void startDragging(DragHandle handle);
    void endDragging(DragHandle handle);
    // A pan step of the chart/books handle: both heights move together, and
    // only while the chart stays above 200 and the books above 120.
    void inChartResizeDragging(double dy);
    // A pan step of the market handle; in right-to-left layout a move to the
    // left widens the market watch. Widths outside 160..380 are refused.
    void inMarketResizeDragging(double dx, bool rightToLeft);
    // The fit to the window's safe size, after the frame in which it changed.
    void updatePositionByScreenSize(double safeHeight, double safeWidth);

    // Handle boxes: the market handle in panel coordinates (full panel height),
    // the chart/books handle in the coordinates of the chart-and-books part.
    QRectF marketHandleRect(QSizeF panel, bool rightToLeft) const;
    QRectF chartHandleRect(double panelWidth, bool rightToLeft) const;
    bool marketHandleShown() const { return !m_symbolDragging && !m_chartResizeDragging; }
    bool chartHandleShown() const { return !m_symbolDragging && !m_marketResizeDragging; }
    // The cover that keeps the chart's web view from taking the pointer.
    bool chartCoverShown() const
    {
        return m_chartResizeDragging || m_symbolDragging || m_marketResizeDragging;
    }

    // Symbol drag state (DragSymbolToChartGesture writes it, then calls update).
    void setDragPoint(QPointF point) { m_dragPoint = point; }
    void setSymbolDragging(bool dragging) { m_symbolDragging = dragging; }
    void setDraggedSymbol(const QString &symbol) { m_draggedSymbol = symbol; }
    // Whether a release at this window position lies over the chart.
    bool isOverChart(QPointF point, bool rightToLeft) const;
    // Shows a symbol dropped over the chart on the main chart; answers
    // whether there was one. Set by the manager that holds the model.
    std::function<bool(const QString &symbol)> showOnChart;
    // Top-left corner of the name bubble for the pointer at p (panel coordinates).
    static QPointF bubbleTopLeft(QPointF p, double textWidth, bool rightToLeft);

    // Ends the model: the chart height is dropped and the registration removed.
    void clear();

Q_SIGNALS:
    void updated();
    void fullScreenChartChanged(bool fullScreen);
    void booksHeightAtDragEndChanged(double height);

private:
    bool &flag(DragHandle handle);
    void setBooksHeightAtDragEnd(double height);

    std::optional<double> m_chartHeight;
    bool m_fullScreenChart = false;
    double m_booksHeight = initialBooksHeight;
    double m_booksHeightAtDragEnd = initialBooksHeight;
    bool m_chartResizeDragging = false;
    bool m_symbolDragging = false;
    QString m_draggedSymbol;
    QPointF m_dragPoint;
    double m_marketWidth = maxMarketWidth;
    bool m_marketResizeDragging = false;
    double m_screenWidth = initialScreenWidth;
};
