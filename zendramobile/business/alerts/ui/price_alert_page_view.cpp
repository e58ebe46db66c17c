/*
 * Shows the price alerts as a searchable table, with a tap target on each row to switch, edit or
 * delete its alert. The manager owns the data flow: row taps go to it, and its changed signal
 * makes the page throw away its rows and build new ones that match the search text. A counter
 * change takes a shorter path, found by alert id and refreshed in place. Language and theme
 * changes restyle the fixed parts first and then rebuild the rows. The manager, the panel and the
 * trades may each be null, which leaves the page usable but with less in it.
 */
#include "business/alerts/ui/price_alert_page_view.h"

#include "business/alerts/price_alert_data_manager.h"
#include "business/alerts/ui/price_alert_add_widget.h"
#include "business/books/book_panel_view_model.h"
#include "business/shell/global_data_manager.h"
#include "business/trade/trade_manager.h"
#include "core/languages/message_utils.h"
#include "core/utils/number_format.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/loading_indicator.h"
#include "ui_kit/widgets/sideways_page_column.h"
#include "ui_kit/widgets/start_aligned_label.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The title line and the rows share these widths and the same side padding, with zero spacing in
// both layouts, so the columns line up: conditions start at 20 + 220 = 240 and counters at 240 +
// 200 = 440. Changing the padding or spacing in only one of the two places breaks the alignment.
constexpr int kSymbolColumn = 220;
constexpr int kConditionColumn = 200;
constexpr int kSidePadding = 20;

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    // The colour comes from the page's style sheet, which finds the line by this name, so a theme
    // change recolours dividers that already exist.
    line->setObjectName(QStringLiteral("priceAlertDivider"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// ---- one row ---------------------------------------------------------------------------

PriceAlertsItemWidget::PriceAlertsItemWidget(PriceAlertPtr alert,
                                             std::shared_ptr<PriceAlertDataManager> manager,
                                             const MainChartHooks *chartHooks,
                                             const SettingsDataManager &accountSettings, EventBus &events,
                                             const SymbolMap *symbols, QWidget *parent)
    : QWidget(parent)
    , m_alert(std::move(alert))
    , m_manager(std::move(manager))
    , m_chartHooks(chartHooks)
    , m_accountSettings(accountSettings)
    , m_events(events)
    , m_symbols(symbols)
{
    setObjectName(QStringLiteral("priceAlertRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    line->setSpacing(0);
    // The stretch gives the cells what the divider leaves of the fixed row height: 44 - 1 = 43
    // pixels.
    column->addLayout(line, 1);
    column->addWidget(divider(this));
    setFixedHeight(44);

    auto *symbolCell = new QWidget(this);
    symbolCell->setFixedWidth(kSymbolColumn);
    auto *symbolLine = new QHBoxLayout(symbolCell);
    symbolLine->setContentsMargins(0, 0, 0, 0);
    symbolLine->setSpacing(8);
    // The tap handlers that change data hold the manager weakly and the alert by shared pointer.
    // They therefore need nothing from the row itself, and do nothing once the manager is gone.
    const std::weak_ptr<PriceAlertDataManager> weakManager = m_manager;
    const PriceAlertPtr model = m_alert;
    // The hover tint is read once, here. refreshCounter() later replaces only the image, so a new
    // tint needs a new row.
    m_state = new HoverImageWidget({.imagePath = m_alert->icon(),
                                    .width = 12,
                                    .height = 13.5,
                                    .hoverTint = QColor::fromRgba(m_alert->iconHoverColor()),
                                    .onTap =
                                        [weakManager, model] {
                                            if (auto manager = weakManager.lock()) {
                                                manager->updateByModel(model);
                                            }
                                        }},
                                   symbolCell);
    m_state->setObjectName(QStringLiteral("priceAlertState"));
    auto *name = new StartAlignedLabel(m_alert->symName, symbolCell);
    name->setObjectName(QStringLiteral("priceAlertText"));
    symbolLine->addWidget(m_state);
    symbolLine->addWidget(name, 1);
    line->addWidget(symbolCell);

    // The condition text is fixed for the life of the row; an edited alert shows its new condition
    // only through a rebuild.
    auto *condition = new StartAlignedLabel(m_alert->condition(), this);
    condition->setObjectName(QStringLiteral("priceAlertText"));
    condition->setFixedWidth(kConditionColumn);
    line->addWidget(condition);

    m_counter = new StartAlignedLabel({}, this);
    m_counter->setObjectName(QStringLiteral("priceAlertText"));
    line->addWidget(m_counter, 1);

    m_edit =
        new HoverImageWidget({.imagePath = DesktopImages::commonEdit(),
                              .width = 16,
                              .height = 16,
                              .onTap =
                                  [this, model] {
                                      // The values are read from the shared alert at the time of
                                      // the tap, not when the row was built, so the dialog starts
                                      // from the current ones. Passing the id is what makes it
                                      // edit this alert instead of creating another.
                                      PriceAlertAddWidget::open(this, {.id = model->id,
                                                                       .symName = model->symName,
                                                                       .quotes = model->quotes,
                                                                       .compare = model->compare,
                                                                       .price = model->price,
                                                                       .chartHooks = m_chartHooks,
                                                                       .manager = m_manager,
                                                                       .accountSettings = m_accountSettings,
                                                                       .events = m_events,
                                                                       .symbols = m_symbols});
                                  }},
                             this);
    m_edit->setObjectName(QStringLiteral("priceAlertEdit"));
    m_delete = new HoverImageWidget(
        {.imagePath = QStringLiteral("assets/images/desktop_images/price_alert_delete.png"),
         .width = 18,
         .height = 18,
         .onTap =
             [this, weakManager, model] {
                 // Nothing is deleted until the trader confirms. The callback captures no row
                 // pointer, because the list may be rebuilt while the question is still open.
                 DialogUtil::showMovableAlertInfoDialog(
                     this, Message::text(QStringLiteral("price_alert_delete_hint")),
                     {.okCallBack = [weakManager, model] {
                         if (auto manager = weakManager.lock()) {
                             manager->deleteByModel(model);
                         }
                     }});
             }},
        this);
    m_delete->setObjectName(QStringLiteral("priceAlertDelete"));
    line->addWidget(m_edit);
    line->addSpacing(16);
    line->addWidget(m_delete);
    // Must come last: it writes to the counter, state, edit and delete widgets, so all four have
    // to exist.
    refreshCounter();
}

// Brings the row up to date without replacing it, and is also the path for counterChanged. It
// reads the alert object shared with the manager, so the new count must already be stored there
// when the signal is sent.
void PriceAlertsItemWidget::refreshCounter()
{
    m_counter->setText(NumberFormat::integer(m_alert->counter));
    m_state->setImagePath(m_alert->icon());
    // Named for what a press does: switch the alert on or off.
    m_state->setAccessibleName(Message::text(m_alert->open ? QStringLiteral("price_alert_switch_off")
                                                           : QStringLiteral("price_alert_switch_on")));
    m_edit->setAccessibleName(Message::text(QStringLiteral("price_alert_edit")));
    m_delete->setAccessibleName(Message::text(QStringLiteral("delete")));
}

// ---- the page --------------------------------------------------------------------------

PriceAlertPageView::PriceAlertPageView(GlobalDataManager &global, const SettingsDataManager &accountSettings,
                                       EventBus &events, QWidget *parent, BookPanelViewModel *panel,
                                       const MainChartHooks *chartHooks, const TradeManager *trades)
    : QWidget(parent)
    , m_global(global)
    , m_manager(PriceAlertDataManager::of(global))
    , m_panel(panel)
    , m_chartHooks(chartHooks)
    , m_trades(trades)
    , m_accountSettings(accountSettings)
    , m_events(events)
    , m_observerName(QStringLiteral("PriceAlertPageView@%1").arg(quintptr(this), 0, 16))
{
    setObjectName(QStringLiteral("priceAlertPage"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page colour set in applyTheme() would not show.
    setAttribute(Qt::WA_StyledBackground);
    // Narrower than 700 the page scrolls sideways.
    QVBoxLayout *column = SidewaysPageColumn::make(this, kMinWidth, QStringLiteral("priceAlert")).column;
    QWidget *content = column->parentWidget();

    auto *header = new QWidget(content);
    header->setFixedHeight(45);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("priceAlertSearch"));
    m_search->setFixedSize(200, 30);
    m_search->setClearButtonEnabled(false);
    auto *searchIcon = new QAction(m_search);
    searchIcon->setObjectName(QStringLiteral("priceAlertSearchIcon"));
    // applyTheme() sets the icon on the first action of the field, so this action must be added
    // before that call and stay the first one.
    m_search->addAction(searchIcon, QLineEdit::TrailingPosition);
    // Each edit of the text filters the list again. The handler uses the rows' layout and the
    // loading indicator, so the text must not be set in this constructor before those are created
    // below.
    connect(m_search, &QLineEdit::textChanged, this, &PriceAlertPageView::rebuildRows);
    m_create =
        new CommonHoverButton({.width = 190,
                               .height = 30,
                               .onTap =
                                   [this] {
                                       // Without an id or a price the dialog creates a new alert.
                                       // The symbol is worked out at each tap, so it follows the
                                       // state of the trades at that moment.
                                       PriceAlertAddWidget::open(this, {.symName = proposedSymbol(),
                                                                        .quotes = PriceAlertQuotes::bid,
                                                                        .compare = PriceAlertCompare::greater,
                                                                        .chartHooks = m_chartHooks,
                                                                        .manager = m_manager,
                                                                        .accountSettings = m_accountSettings,
                                                                        .events = m_events,
                                                                        .symbols = symbols()});
                                   }},
                              header);
    m_create->setObjectName(QStringLiteral("priceAlertCreate"));
    headerLine->addWidget(m_search);
    headerLine->addStretch(1);
    headerLine->addWidget(m_create);
    column->addWidget(header);
    column->addWidget(divider(content));

    auto *titles = new QWidget(content);
    titles->setFixedHeight(35);
    auto *titleLine = new QHBoxLayout(titles);
    titleLine->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    titleLine->setSpacing(0);
    // The titles start empty and get their text from retranslate(), so that the first display and
    // a language change share one path.
    m_symbolTitle = new StartAlignedLabel({}, titles);
    m_symbolTitle->setFixedWidth(kSymbolColumn);
    m_conditionTitle = new StartAlignedLabel({}, titles);
    m_conditionTitle->setFixedWidth(kConditionColumn);
    m_counterTitle = new StartAlignedLabel({}, titles);
    for (QLabel *title : {m_symbolTitle, m_conditionTitle, m_counterTitle}) {
        title->setObjectName(QStringLiteral("priceAlertTitle"));
    }
    titleLine->addWidget(m_symbolTitle);
    titleLine->addWidget(m_conditionTitle);
    titleLine->addWidget(m_counterTitle, 1);
    column->addWidget(titles);
    column->addWidget(divider(content));

    const SidewaysPageColumn::RowsList rows =
        SidewaysPageColumn::addRowsList(column, QStringLiteral("priceAlert"), QPoint(kSidePadding, 10));
    m_rowsBox = rows.box;
    m_rowsLayout = rows.layout;
    m_loading = rows.loading;

    if (m_panel) {
        // The observer name contains the page's address in hexadecimal, so two pages alive at once
        // register under different names and the destructor removes only its own entry.
        m_panel->addPageChangedObserver(m_observerName, this, [this](BookDesktopTabType tab) {
            if (!m_manager) {
                return;
            }
            if (tab == BookDesktopTabType::priceAlert) {
                // Entering the alerts tab asks for data, while a change to any other tab saves the
                // counters. The tab that was left is not checked, so moving between two other tabs
                // saves as well.
                m_manager->requestData(false);
            } else {
                m_manager->saveCounter();
            }
        });
    }
    if (m_manager) {
        connect(m_manager.get(), &PriceAlertDataManager::changed, this, &PriceAlertPageView::rebuildRows);
        connect(m_manager.get(), &PriceAlertDataManager::counterChanged, this,
                [this](const QString &id, qint64) {
                    // An alert hidden by the search has no row, so the lookup gives null and the
                    // change is skipped; the row reads the current count when it is next built.
                    if (PriceAlertsItemWidget *row = m_rowById.value(id)) {
                        row->refreshCounter();
                    }
                });
    }
    // The rows are rebuilt too, since they set their translated accessible names only when built
    // or refreshed.
    connect(&Message::instance(), &Message::languageChanged, this, [this] {
        retranslate();
        rebuildRows();
    });
    // The style sheet reaches existing rows, but their icon hover colour was taken at
    // construction, so they have to be built again.
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, [this] {
        applyTheme();
        rebuildRows();
    });
    // The first fill runs once all widgets exist, because these three calls touch the header, the
    // titles and the rows.
    retranslate();
    applyTheme();
    rebuildRows();
}

QString PriceAlertPageView::proposedSymbol() const
{
    // Without trades the symbol is empty and the choice is left to the dialog.
    return m_trades ? PriceAlertDataManager::defaultSymbol(*m_trades) : QString();
}

const SymbolMap *PriceAlertPageView::symbols() const
{
    // The map belongs to the trade manager; rows and dialogs keep this plain pointer, so the trade
    // manager has to outlive them.
    return m_trades ? &m_trades->symbols() : nullptr;
}

PriceAlertPageView::~PriceAlertPageView()
{
    if (m_panel && !m_global.keepPageManagers) {
        m_panel->removePageChangedObserver(m_observerName);
    }
}

QList<PriceAlertsItemWidget *> PriceAlertPageView::rows() const
{
    return m_rowsBox->findChildren<PriceAlertsItemWidget *>(Qt::FindDirectChildrenOnly);
}

bool PriceAlertPageView::showsLoading() const
{
    // isHidden() reports only the indicator's own state. isVisible() would also be false whenever
    // the page itself is not on screen.
    return !m_loading->isHidden();
}

// Builds the list from scratch on each call, so the search text, the manager's order and its
// loaded state are the only inputs.
void PriceAlertPageView::rebuildRows()
{
    SidewaysPageColumn::clearRows(m_rowsLayout);
    // Cleared together with the rows, so that a counter change cannot reach a row that was taken
    // out.
    m_rowById.clear();
    if (!m_manager) {
        m_loading->hide();
        return;
    }
    const QString search = m_search->text();
    int at = 0;
    for (const PriceAlertPtr &alert : m_manager->alerts()) {
        if (!PriceAlertDataManager::searchResult(*alert, search)) {
            continue;
        }
        auto *row = new PriceAlertsItemWidget(alert, m_manager, m_chartHooks, m_accountSettings, m_events,
                                              symbols(), m_rowsBox);
        // The index grows only for matches: if the first and third of three alerts match, they go
        // to positions 0 and 1. Inserting by index keeps the rows in the manager's order and ahead
        // of anything else in the layout.
        m_rowsLayout->insertWidget(at++, row);
        m_rowById.insert(alert->id, row);
    }
    m_loading->setVisible(!m_manager->isLoaded());
    // Widgets created later are stacked above their earlier siblings, so the indicator is brought
    // to the front after the rows are added.
    m_loading->raise();
}

void PriceAlertPageView::retranslate()
{
    m_search->setPlaceholderText(Message::text(QStringLiteral("order_history_symbol_title")));
    m_search->setAccessibleName(Message::text(QStringLiteral("search")));
    // The field's icon is a button of its own inside it: named, with no text to show.
    for (QToolButton *icon : m_search->findChildren<QToolButton *>()) {
        icon->setAccessibleName(Message::text(QStringLiteral("search")));
    }
    m_create->setTitle(Message::text(QStringLiteral("create_price_alert")));
    m_symbolTitle->setText(Message::text(QStringLiteral("symbol")).toUpper());
    m_conditionTitle->setText(Message::text(QStringLiteral("price_alert_condition")).toUpper());
    m_counterTitle->setText(Message::text(QStringLiteral("price_alert_counter")).toUpper());
}

void PriceAlertPageView::applyTheme()
{
    const ThemeData &theme = CurrentTheme::data();
    // The ratio is cut to a whole number and kept at 1 or more: 1.5 gives 1 and 2.0 gives 2.
    const int dpr = qMax(1, int(devicePixelRatioF()));
    m_search->actions().constFirst()->setIcon(
        QIcon(AssetImage::pixmap(DesktopImages::marketSearch(), QSize(16, 16), dpr)));
    // Set on the page and matched by object name, so rows added later are styled without code of
    // their own; renaming a widget silently drops its style. QColor::name() gives #rrggbb without
    // alpha, so a translucent theme colour is drawn opaque.
    setStyleSheet(
        QStringLiteral("QWidget#priceAlertPage, QWidget#priceAlertContent, QWidget#priceAlertRows,"
                       " QScrollArea#priceAlertList, QScrollArea#priceAlertSideways { background: %1; }"
                       "QWidget#priceAlertDivider { background: %2; }"
                       "QLabel#priceAlertTitle { color: %3; font-size: 12px; }"
                       "QLabel#priceAlertText { color: %4; font-size: 14px; }"
                       "QLineEdit#priceAlertSearch { color: %4; background: transparent;"
                       " border: 1px solid %2; border-radius: 4px; padding: 0 6px; }")
            .arg(theme.scaffoldColor.name(), theme.dividerColor.name(), theme.colorScheme.secondary.name(),
                 theme.iconColor.name()));
}
