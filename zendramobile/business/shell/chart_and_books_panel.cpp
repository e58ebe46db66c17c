/*
 * Builds the market watch, chart and books from the context's makers and places them by hand,
 * without Qt layouts. The handles change the shared model, whose signals call layoutPanel, which
 * reads the sizes back and moves each part. A window resize takes another path:
 * didChangeDependencies queues updatePositionByScreenSize, which passes the new size to the model.
 * Layout is skipped while the panel is hidden, so showEvent makes the first one.
 */
#include "business/shell/chart_and_books_panel.h"

#include "business/shell/chart_and_books_panel_gate.h"
#include "business/shell/chart_and_books_panel_handle.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data_manager/main_data_manager.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/panel_placeholder_view.h"
#include "business/shell/session_context.h"
#include "core/storage/session.h"
#include "res/current_theme.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

namespace {

// Thickness of the divider lines at the top and bottom; layoutPanel keeps the same strip free of
// child widgets, which would otherwise cover them.
constexpr int kBorderWidth = 1;

QString booksTitleKey(Session &session)
{
    // The book the panel opens with: tickets in ticket execution mode.
    return session.executionMode() == QStringLiteral("ticket") ? QStringLiteral("tickets")
                                                               : QStringLiteral("positions");
}

} // namespace

ChartAndBooksPanel::ChartAndBooksPanel(SessionContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(context.globalData.chartAndBooksPanelModel())
{
    setObjectName(QStringLiteral("chartAndBooksPanel"));
    // An empty maker tests false here, and a set one may still return null. The null check that
    // follows covers both, so layoutPanel can use the three views unchecked.
    if (const auto &makeMarketWatch = context.panels.marketWatch) {
        m_market = makeMarketWatch(this);
    }
    if (!m_market) {
        m_market = new PanelPlaceholderView([] { return QStringLiteral("market_watch_trade_title"); }, this);
        m_market->setObjectName(QStringLiteral("marketWatchPlaceholder"));
    }
    // The chart's first page waits for the market watch's first prices.
    context.chartPageGate.holdUntilPricesPainted(m_market);
    m_part = new QWidget(this);
    m_part->setObjectName(QStringLiteral("chartAndBooksPart"));
    const auto mainManager = context.globalData.mainDataManager();
    const auto &makeChartPanel = context.mainChart.makeChartPanel;
    // The chart maker has to cope with a null data model, which it gets when there is no main data
    // manager.
    m_chart =
        makeChartPanel ? makeChartPanel(mainManager ? mainManager->dataModel() : nullptr, m_part) : nullptr;
    if (!m_chart) {
        m_chart = new PanelPlaceholderView([] { return QStringLiteral("chart"); }, m_part);
        m_chart->setObjectName(QStringLiteral("chartPlaceholder"));
    }
    if (const auto &makeBooks = context.panels.books) {
        m_books = makeBooks(m_part);
    }
    if (!m_books) {
        // The key is worked out when the placeholder asks for it, not now: mode "ticket" gives
        // "tickets", any other or empty mode gives "positions".
        m_books =
            new PanelPlaceholderView([session = context.session] { return booksTitleKey(*session); }, m_part);
        m_books->setObjectName(QStringLiteral("booksPlaceholder"));
    }
    m_cover = new QWidget(m_part);
    m_cover->setObjectName(QStringLiteral("chartCover"));
    m_cover->hide();
    // The parent decides the coordinates: this handle is placed inside m_part, while the market
    // handle lies outside it and is placed in the panel.
    m_chartHandle =
        new ChartAndBooksPanelHandle(m_model, ChartAndBooksPanelModel::DragHandle::chartResize, m_part);
    m_marketHandle =
        new ChartAndBooksPanelHandle(m_model, ChartAndBooksPanelModel::DragHandle::marketResize, this);
    m_bubble = new QLabel(this);
    m_bubble->setObjectName(QStringLiteral("symbolBubble"));
    // Symbol names come from the server: never markup.
    m_bubble->setTextFormat(Qt::PlainText);
    m_bubble->setCursor(Qt::SizeAllCursor);
    m_bubble->hide();

    if (m_model) {
        connect(m_model.get(), &ChartAndBooksPanelModel::updated, this, &ChartAndBooksPanel::layoutPanel);
        connect(m_model.get(), &ChartAndBooksPanelModel::fullScreenChartChanged, this,
                &ChartAndBooksPanel::layoutPanel);
    }
    // The view state is rebuilt before the layout because the bubble's font and colour, and the
    // dividers painted later, are read from it.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        m_viewState.build();
        layoutPanel();
    });
    m_viewState.initState();
}

ChartAndBooksPanel::~ChartAndBooksPanel()
{
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    if (m_model) {
        // Disconnected before the model is given back, so a signal sent while it is being cleared
        // cannot start a layout in a half-destroyed panel.
        disconnect(m_model.get(), nullptr, this, nullptr);
    }
    m_model.reset();
    // Gives the model back; the holder clears it.
    m_context.globalData.setChartAndBooksPanelModel(nullptr);
    m_viewState.dispose();
}

void ChartAndBooksPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_viewState.build();
    QWidget *window = this->window();
    // The panel may be shown again under another window, so the filter moves along with it. A
    // panel that is its own window needs no filter, as resizeEvent covers that case.
    if (window != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = window;
        if (window && window != this) {
            window->installEventFilter(this);
        }
    }
    layoutPanel();
    didChangeDependencies();
}

void ChartAndBooksPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
    if (window() == this) {
        didChangeDependencies();
    }
}

// Only observes the window: the resize is noted and the event still goes on to the window.
bool ChartAndBooksPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        didChangeDependencies();
    }
    return QWidget::eventFilter(watched, event);
}

void ChartAndBooksPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        layoutPanel();
    }
}

// Merges requests: the flag stays set until the queued call runs, so a show and two resizes
// handled before then lead to one fit. With the panel as context object, the call is dropped if
// the panel is destroyed first.
void ChartAndBooksPanel::didChangeDependencies()
{
    if (!m_model || m_fitScheduled) {
        return;
    }
    m_fitScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitScheduled = false;
            updatePositionByScreenSize();
        },
        Qt::QueuedConnection);
}

void ChartAndBooksPanel::updatePositionByScreenSize()
{
    if (!m_model) {
        return;
    }
    // A desktop window has no system insets: its safe size is its size.
    const QWidget *window = this->window();
    m_model->updatePositionByScreenSize(window->height(), window->width());
}

void ChartAndBooksPanel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const QColor divider = m_viewState.themeData().dividerColor;
    painter.fillRect(QRect(0, 0, width(), kBorderWidth), divider);
    painter.fillRect(QRect(0, height() - kBorderWidth, width(), kBorderWidth), divider);
}

// Places every part from the model's current values, so it can be repeated at any time. Horizontal
// positions are computed from the start side and mirrored for right-to-left.
void ChartAndBooksPanel::layoutPanel()
{
    if (!m_model || !isVisible()) {
        return;
    }
    const ChartAndBooksPanelModel &model = *m_model;
    const double panelWidth = width();
    const double panelHeight = height();
    // Comes first because it hands the model the current height before chartHeight and the handle
    // rectangles are read; `model` refers to the same object and sees the result.
    m_model->layoutChartHeight(panelHeight);

    const bool rtl = isRightToLeft();
    const bool fullScreen = model.fullScreenChart();
    const double padding = fullScreen ? 0 : ChartAndBooksPanelModel::frameVerticalPadding;
    // In full screen the padding is 0, so a panel 600 high gives innerTop 1 and innerHeight 598,
    // all of it for the chart.
    const double innerTop = kBorderWidth + padding;
    const double innerHeight = std::max(0.0, panelHeight - 2 * (kBorderWidth + padding));

    // The market watch box: its width plus 10, the handle in its last 5.
    const double marketBox =
        fullScreen ? 0 : model.marketWidth() + ChartAndBooksPanelModel::marketBoxExtraWidth;
    m_market->setVisible(!fullScreen);
    if (!fullScreen) {
        const double inset = ChartAndBooksPanelModel::handleThickness;
        m_market->setGeometry(
            RtlGeometry::rect(rtl, panelWidth, QRectF(inset, innerTop, model.marketWidth(), innerHeight))
                .toRect());
    }

    // With a panel 1000 wide and a market width of 300, the box takes 310 and the part gets the
    // remaining 690.
    const double partWidth = std::max(0.0, panelWidth - marketBox);
    m_part->setGeometry(
        RtlGeometry::rect(rtl, panelWidth, QRectF(marketBox, innerTop, partWidth, innerHeight)).toRect());
    const double gap = fullScreen ? 0 : ChartAndBooksPanelModel::chartBooksGap;
    const double books = fullScreen ? 0 : model.booksHeight();
    // The chart gets what the books and the gap leave over; the clamp keeps its height from going
    // negative when the panel is too low for both.
    const double chart = std::max(0.0, innerHeight - gap - books);
    m_chart->setGeometry(QRectF(0, 0, partWidth, chart).toRect());
    m_books->setVisible(!fullScreen);
    m_books->setGeometry(QRectF(0, chart + gap, partWidth, books).toRect());

    const double chartHeight = model.chartHeight().value_or(0);
    m_cover->setVisible(model.chartCoverShown());
    // The width is the whole panel's, but as a child of m_part the cover is clipped to that part.
    // Before the model has a chart height, only the extra height remains.
    m_cover->setGeometry(
        QRectF(0, 0, panelWidth, chartHeight + ChartAndBooksPanelModel::chartCoverExtraHeight).toRect());
    m_cover->raise();
    m_chartHandle->setVisible(model.chartHandleShown());
    m_chartHandle->setGeometry(model.chartHandleRect(panelWidth, rtl).toRect());
    // Raised after the cover, so that the handle stays on top of it.
    m_chartHandle->raise();
    // A handle's fill depends on the drag state, which can change while its geometry does not, so
    // a repaint is requested explicitly.
    m_chartHandle->update();

    m_marketHandle->setVisible(model.marketHandleShown());
    m_marketHandle->setGeometry(model.marketHandleRect(QSizeF(panelWidth, panelHeight), rtl).toRect());
    m_marketHandle->raise();
    m_marketHandle->update();

    layoutSymbolBubble(rtl);
    update();
}

// Shows the dragged symbol's name near the pointer; an empty name means no drag and hides the
// bubble.
void ChartAndBooksPanel::layoutSymbolBubble(bool rightToLeft)
{
    const QString symbol = m_model->draggedSymbol();
    if (symbol.isEmpty()) {
        m_bubble->hide();
        return;
    }
    const ThemeData &theme = m_viewState.themeData();
    const TextStyle style = theme.primaryTextTheme.bodyLarge.value_or(TextStyle{});
    const QFont font = style.font(this->font());
    m_bubble->setFont(font);
    QPalette palette = m_bubble->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme.secondary);
    m_bubble->setPalette(palette);
    m_bubble->setText(symbol);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(symbol);
    const QWidget *window = this->window();
    // The drag point is in window coordinates and has to be mapped into the panel, unless the
    // panel is itself the window.
    const QPointF point = window && window != this ? QPointF(mapFrom(window, m_model->dragPoint().toPoint()))
                                                   : m_model->dragPoint();
    const QPointF topLeft = ChartAndBooksPanelModel::bubbleTopLeft(point, textWidth, rightToLeft);
    // The extra pixel and the outward rounding keep a fractional text width from cutting off the
    // last letter.
    m_bubble->setGeometry(QRectF(topLeft, QSizeF(textWidth + 1, metrics.height())).toAlignedRect());
    m_bubble->show();
    m_bubble->raise();
}
