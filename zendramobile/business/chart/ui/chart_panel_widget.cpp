/*
 * Builds the chart area out of a tab strip, the chart view, a placeholder, a loading mark and the
 * floating order strip with its fold arrow. Model, theme and language signals lead to refresh(),
 * which decides what shows, makes the chart view when it is first needed and ends with
 * refreshPlaceOrder() and layoutChildren(). The full-screen flag lives in the shared panel model:
 * a request of the page changes it there, and the change signal leads back to layoutChildren().
 * Children are placed and stacked by hand, so the order of the raise() calls matters.
 */
#include "business/chart/ui/chart_panel_widget.h"

#include "business/chart/chart_data_model.h"
#include "business/chart/ui/chart_panel_layout.h"
#include "business/chart/ui/chart_place_order_widget.h"
#include "business/chart/ui/chart_widget_wrapper.h"
#include "business/chart/ui/symbols_editor_widget.h"
#include "business/shell/chart_books_panel_model.h"
#include "business/shell/data/main_data_model.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/chrome/common_top_bar.h"
#include "ui_kit/widgets/hover_image_widget.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

using namespace ChartPanelLayout;

namespace {

// The wait between giving the normal layout back and taking the window itself out of full screen.
constexpr int kLeaveFullScreenDelayMs = 100;
// The fold arrow and the buy and sell strip stand at these places from the
// panel's top left corner in both reading directions.
constexpr QPoint kFoldArrowAt(62, 82);
// The arrow covers y 82 to 97, which leaves 7 pixels above the order strip at 104.
constexpr QSize kFoldArrowSize(30, 15);
constexpr QPoint kPlaceOrderAt(62, 104);

// Without a panel model the chart counts as not full screen.
bool fullScreenChart(GlobalDataManager &global)
{
    const auto panel = global.chartAndBooksPanelModel();
    return panel && panel->fullScreenChart();
}

} // namespace

ChartPanelWidget::ChartPanelWidget(GlobalDataManager &global, std::shared_ptr<MainDataModel> model,
                                   ChartPageGate &gate, EventBus &events, OrderRequestSlot &requests,
                                   SettingsDataManager &accountSettings, Session &session,
                                   std::shared_ptr<PlaceOrdersPresenter> orderEntry,
                                   BusinessManager *business, AppStateUtils &appState,
                                   const ConnectedStatusCode &connection, QWidget *parent)
    : QWidget(parent)
    , m_global(global)
    , m_model(std::move(model))
    , m_gate(gate)
    , m_events(events)
    , m_requests(requests)
    , m_accountSettings(accountSettings)
    , m_session(session)
    , m_orderEntry(std::move(orderEntry))
    , m_appState(appState)
    , m_connection(connection)
{
    setObjectName(QStringLiteral("chartPanel"));
    m_strip = new SymbolsEditorWidget(m_model, business, connection, this);
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("chartPlaceholderText"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setAutoFillBackground(true);
    m_loading = new QLabel(this);
    m_loading->setObjectName(QStringLiteral("chartLoading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->setText(QStringLiteral("\u25CC"));
    // The mark lies over the middle of the chart, so clicks and drags there have to pass through
    // it.
    m_loading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_loading->hide();
    m_foldArrow = new HoverImageWidget({DesktopImages::commonSortAscend(), double(kFoldArrowSize.width()),
                                        double(kFoldArrowSize.height()), false, std::nullopt,
                                        [this] {
                                            if (m_model) {
                                                m_model->onExpandBSBtnOnChartChanged(
                                                    !m_model->showBSBtnOnChartByUsersSelf());
                                            }
                                        }},
                                       this);
    m_foldArrow->setObjectName(QStringLiteral("chartPlaceOrderFold"));
    m_foldArrow->setCursor(Qt::PointingHandCursor);
    m_foldArrow->hide();

    if (m_model) {
        connect(m_model.get(), &MainDataModel::updated, this, &ChartPanelWidget::refresh);
        connect(m_model.get(), &MainDataModel::bsButtonFlagsChanged, this,
                &ChartPanelWidget::refreshPlaceOrder);
        if (ChartDataModel *chart = chartModel()) {
            // The chart model keeps this handler and may outlive the panel, hence the weak pointer
            // besides the reset in the destructor.
            QPointer<ChartPanelWidget> self = this;
            chart->setFullScreenHandler([self](bool enter) {
                if (self) {
                    self->onFullScreenRequested(enter);
                }
            });
        }
    }
    if (const auto panel = m_global.chartAndBooksPanelModel()) {
        connect(panel.get(), &ChartAndBooksPanelModel::fullScreenChartChanged, this,
                &ChartPanelWidget::layoutChildren);
    }
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &ChartPanelWidget::refresh);
    connect(&Message::instance(), &Message::languageChanged, this, &ChartPanelWidget::refresh);
    // The signals report changes alone, so the first state has to be fetched here.
    refresh();
}

ChartPanelWidget::~ChartPanelWidget()
{
    if (ChartDataModel *chart = chartModel()) {
        chart->setFullScreenHandler({});
    }
}

// Null without a main model, without a chart model, or when that model is of another type; callers
// must check.
ChartDataModel *ChartPanelWidget::chartModel() const
{
    return m_model ? dynamic_cast<ChartDataModel *>(m_model->chartDataModel()) : nullptr;
}

bool ChartPanelWidget::loadingShown() const
{
    // isVisible() would also be false while the window itself is not shown; isHidden() tells what
    // refresh() decided.
    return !m_loading->isHidden();
}

void ChartPanelWidget::refresh()
{
    const ThemeData &theme = CurrentTheme::data();
    QPalette palette = m_placeholder->palette();
    palette.setColor(QPalette::Window, theme.scaffoldColor);
    palette.setColor(
        QPalette::WindowText,
        theme.primaryTextTheme.bodyMedium.value_or(TextStyle{}).colorOr(theme.colorScheme.secondary));
    m_placeholder->setPalette(palette);
    // Just the text colour takes effect here, since this label does not fill its background.
    m_loading->setPalette(palette);

    // The loading mark and the arrow need no hiding: the constructor hid them and nothing shows
    // them without a model.
    if (!m_model) {
        m_strip->hide();
        m_placeholder->hide();
        return;
    }
    const ChartContent content =
        chartContent(m_model->chartPanelSymbols().count(), m_model->keepChartWhileEmpty(),
                     m_model->chartDataEmpty(), m_model->chartDataReceived());
    ChartDataModel *chart = chartModel();
    // The weak pointer turns null if the view is deleted, and the next refresh that needs a view
    // then makes another.
    if (content.chartView && chart && !m_chartView) {
        m_chartView = new ChartWidgetWrapper(chart, m_gate, m_events, m_appState, this);
        m_chartView->show();
        // A new child starts on top of its siblings and would cover the strip and the arrow.
        m_chartView->lower();
    }
    // The placeholder is opaque and covers a chart view kept beneath it: with no tabs and
    // keepChartWhileEmpty() true, the page stays alive behind the "no symbol" text.
    m_placeholder->setVisible(!content.placeholderKey.isEmpty());
    if (!content.placeholderKey.isEmpty()) {
        m_placeholder->setText(Message::text(content.placeholderKey));
    }
    // Tied to chartOnTop, so the mark and the placeholder are not shown together.
    m_loading->setVisible(content.chartOnTop && m_model->chartLoading());
    // This goes before the layout, which then stacks a newly made order strip above the
    // placeholder and the loading mark.
    refreshPlaceOrder();
    layoutChildren();
    m_strip->update();
}

void ChartPanelWidget::refreshPlaceOrder()
{
    // The arrow needs a symbol, the setting and the page's menu closed; the
    // strip needs the arrow and the trader's unfolded choice as well.
    const bool arrow = m_model && !m_model->title().isEmpty() && m_model->showBSBtnOnChartBySettings() &&
                       m_model->showBSBtnOnChartByTrJs();
    // With the strip folded the arrow stays visible, as it is the way to unfold it again.
    const bool strip = arrow && m_model->showBSBtnOnChartByUsersSelf();
    m_foldArrow->setImagePath(strip ? DesktopImages::commonSortAscend() : DesktopImages::commonSortDescend());
    m_foldArrow->setVisible(arrow);
    if (!strip) {
        // Folding or losing the symbol ends the strip; the next one starts afresh.
        delete m_placeOrder;
        return;
    }
    auto symbolModel = m_model ? std::dynamic_pointer_cast<SymbolModel>(m_model->symModel()) : nullptr;
    // Deleting the strip above also cleared this weak pointer, so unfolding ends up here and
    // builds a new one. A null symbol model is allowed: the strip then uses an empty one of its
    // own.
    if (!m_placeOrder) {
        m_placeOrder = new ChartPlaceOrderWidget(symbolModel, m_requests, m_accountSettings, m_session,
                                                 m_connection, m_orderEntry, this);
        m_placeOrder->move(kPlaceOrderAt);
        m_placeOrder->show();
    } else if (symbolModel) {
        // Cheap on each refresh, because the strip returns at once when the model is the one it
        // already has.
        m_placeOrder->setSymbolModel(symbolModel);
    }
    m_placeOrder->raise();
    m_foldArrow->raise();
}

void ChartPanelWidget::layoutChildren()
{
    const bool fullScreen = fullScreenChart(m_global);
    m_strip->setVisible(m_model && !fullScreen);
    // The extra pixel is the divider drawn in paintEvent(). A panel 600 high gives the chart y 31
    // and a height of 569; in full screen it gets all 600.
    const int top = fullScreen || !m_model ? 0 : kStripHeight + 1;
    m_strip->setGeometry(0, 0, width(), kStripHeight);
    const QRect area(0, top, width(), std::max(0, height() - top));
    if (m_chartView) {
        m_chartView->setGeometry(area);
    }
    m_placeholder->setGeometry(area);
    m_loading->setGeometry(QRect(area.center() - QPoint(20, 20), QSize(40, 40)));
    // From here on each raise() goes above the one before, so the arrow and the order strip end up
    // over the placeholder and the loading mark.
    m_placeholder->raise();
    m_loading->raise();
    m_foldArrow->setGeometry(QRect(kFoldArrowAt, kFoldArrowSize));
    m_foldArrow->raise();
    if (m_placeOrder) {
        m_placeOrder->move(kPlaceOrderAt);
        m_placeOrder->raise();
    }
}

void ChartPanelWidget::onFullScreenRequested(bool enter)
{
    // A page can go on sending messages while its panel is hidden; these must not change the
    // window.
    if (!isVisible()) {
        return;
    }
    // Set ahead of the checks below, so it holds even when the request turns out to change
    // nothing.
    m_global.keepPageManagers = true;
    const auto panel = m_global.chartAndBooksPanelModel();
    if (!panel) {
        return;
    }
    const bool current = panel->fullScreenChart();
    if (!enter && !current) {
        return;
    }
    // Entering while already in full screen gives false, so a repeated enter request leaves it.
    const bool next = fullScreenAfter(enter, current);
    QWidget *top = window();
    if (next) {
        // The window may be in full screen already, and then just the panel's layout has to
        // change.
        if (!top->isFullScreen()) {
            CommonTopBar::toggleFullScreen(true, *top);
        }
        panel->setFullScreenChart(true);
    } else {
        // Leaving goes the other way round from entering: the layout returns first, and the window
        // shrinks after the delay.
        panel->setFullScreenChart(false);
        QPointer<QWidget> guard = top;
        // With the window as context the timer dies with it. The state is tested again when it
        // fires, since the window may have left full screen in the meantime.
        QTimer::singleShot(kLeaveFullScreenDelayMs, top, [guard] {
            if (guard && guard->isFullScreen()) {
                CommonTopBar::toggleFullScreen(false, *guard);
            }
        });
    }
}

void ChartPanelWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manager is in use, so without this call the children would keep their old
    // geometry.
    layoutChildren();
}

void ChartPanelWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    painter.fillRect(rect(), theme.cardColor);
    // Fills the one-pixel row between the strip, which ends at y 30, and the chart area, which
    // starts at 31; in full screen the chart takes that row.
    if (m_model && !fullScreenChart(m_global)) {
        painter.fillRect(QRect(0, kStripHeight, width(), 1), theme.dividerColor);
    }
}
