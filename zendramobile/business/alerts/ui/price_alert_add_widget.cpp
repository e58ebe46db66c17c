/*
 * Shows the dialog in which a price alert is created or edited, floating over the window in a
 * frame that can be dragged. The trader's choices are held in the dialog's own fields (symbol,
 * side, direction, price text), and build() recreates all visible rows from them, so they survive
 * a rebuild. Rebuilds go through one timer, started when a symbol is chosen or when a new symbol
 * list arrives on the event bus. confirm() checks the price and hands everything to the data
 * manager, whose completion closes the dialog. The drop-down menus and the symbol picker report
 * back through callbacks and know nothing of the dialog.
 */
#include "business/alerts/ui/price_alert_add_widget.h"

#include "bridge/mds/business_event_bus.h"
#include "bridge/mds/business_manager.h"
#include "business/alerts/price_alert_data_manager.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/place_orders/ui/place_orders_view_widget.h"
#include "business/shell/data/main_chart_hooks.h"
#include "business/trade/symbol_map.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/number_format.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The one dialog on screen. The QPointer turns null when the dialog is destroyed, so current()
// never returns a dangling pointer.
QPointer<PriceAlertAddWidget> &shown()
{
    static QPointer<PriceAlertAddWidget> dialog;
    return dialog;
}

QString textColor()
{
    return CurrentTheme::data().iconColor.name();
}

QWidget *dropDownImage(QWidget *parent)
{
    auto *image = new HoverImageWidget(
        {.imagePath = DesktopImages::commonDropdown(), .width = 22, .height = 22}, parent);
    // The row around it takes the tap.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    return image;
}

} // namespace

// ---- drop-down menu --------------------------------------------------------------------

PriceAlertDropDownMenu::PriceAlertDropDownMenu(const QString &initialText, QStringList items, int width,
                                               std::function<void(int)> onChosen, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("priceAlertDropDown"));
    // A plain QWidget subclass paints no style sheet border or background without this attribute,
    // and the dialog's style sheet gives this object name a border.
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(width, 32);
    setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 0, 4, 0);
    m_text = new QLabel(initialText, this);
    m_text->setObjectName(QStringLiteral("priceAlertDialogText"));
    line->addWidget(m_text, 1);
    line->addWidget(dropDownImage(this));
}

QString PriceAlertDropDownMenu::text() const
{
    return m_text->text();
}

void PriceAlertDropDownMenu::choose(int index)
{
    // An index outside the list changes nothing and calls nobody. Otherwise the label is updated
    // first, so a callback that reads text() sees the new choice.
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    m_text->setText(m_items.at(index));
    if (m_onChosen) {
        m_onChosen(index);
    }
}

void PriceAlertDropDownMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // popup() returns at once, so the menu has to live on the heap and delete itself on closing.
    // As a child of this widget it also goes when a rebuild deletes the row.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFixedWidth(width());
    for (int i = 0; i < m_items.size(); ++i) {
        menu->addAction(m_items.at(i), this, [this, i] { choose(i); });
    }
    // The box is 32 high, so the menu opens at its lower edge, 5 pixels to the left.
    menu->popup(mapToGlobal(QPoint(-5, 30)));
}

// ---- symbol picker ---------------------------------------------------------------------

PriceAlertSymbolSelector::PriceAlertSymbolSelector(const QString &symName,
                                                   std::function<void(const QString &)> onChosen,
                                                   const MainChartHooks *chartHooks, const SymbolMap *symbols,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_onChosen(std::move(onChosen))
    , m_chartHooks(chartHooks)
    , m_symbols(symbols)
{
    setFixedHeight(32);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Message::text(QStringLiteral("symbol")), this);
    label->setObjectName(QStringLiteral("priceAlertDialogText"));
    m_name = new QLabel(symName, this);
    m_name->setObjectName(QStringLiteral("priceAlertDialogText"));
    m_name->setCursor(Qt::PointingHandCursor);
    line->addWidget(label);
    line->addStretch(1);
    line->addWidget(m_name);
    line->addWidget(dropDownImage(this));
}

QString PriceAlertSymbolSelector::symName() const
{
    return m_name->text();
}

void PriceAlertSymbolSelector::choose(const QStringList &names, int index)
{
    // `names` is the list the picker was opened with, so the index still fits even if the
    // available symbols have changed since.
    if (index >= 0 && index < names.size()) {
        m_name->setText(names.at(index));
        if (m_onChosen) {
            m_onChosen(names.at(index));
        }
    }
    // m_picker is read after the callback has run, so the callback must not delete this selector.
    // The dialog's chooseSymbol respects that by leaving the rebuild to a timer.
    if (m_picker) {
        m_picker->close();
    }
}

void PriceAlertSymbolSelector::mousePressEvent(QMouseEvent *event)
{
    // A press while a picker is recorded as open is ignored, so two lists never stack up.
    if (event->button() != Qt::LeftButton || m_picker) {
        return;
    }
    // The chart hooks' name list comes first when it is set, then the keys of the symbol map. With
    // neither, the picker opens with an empty list.
    const bool tabsInUse = m_chartHooks && m_chartHooks->allSymbolNameList;
    const QStringList names = tabsInUse   ? m_chartHooks->allSymbolNameList()
                              : m_symbols ? m_symbols->keys()
                                          : QStringList();
    auto *picker = new ListSearchWidget({.items = names,
                                         .selectedItem = m_name->text(),
                                         .onSelected =
                                             [this, names](int index) {
                                                 choose(names, index);
                                             }},
                                        this);
    // A pop-up closes by itself on a tap beside it.
    picker->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint anchor = m_name->mapTo(this, QPoint(0, 0));
    // The list starts 38 pixels left of the name in left-to-right layouts and level with it in
    // right-to-left ones.
    const int start = layoutDirection() == Qt::RightToLeft ? anchor.x() : anchor.x() - 38;
    picker->move(mapToGlobal(QPoint(start, anchor.y() + 24)));
    picker->show();
    m_picker = picker;
}

// ---- the dialog ------------------------------------------------------------------------

PriceAlertAddWidget *PriceAlertAddWidget::open(QWidget *context, Args args)
{
    // Opening a second dialog closes the first, so alerts are never edited in two at once.
    if (PriceAlertAddWidget *old = shown()) {
        old->close();
    }
    auto *dialog = new PriceAlertAddWidget(std::move(args));
    auto *frame = new ClassicStyleShadowBorderWidget({.child = dialog, .width = kWidth, .height = kHeight});
    QWidget *host = OverlayLayer::hostFor(context);
    // Without a host the width falls back to kWidth, which makes the start position (kWidth -
    // kWidth) / 2 = 0 instead of a negative number.
    const double hostWidth = host ? host->width() : kWidth;
    auto *mover = new PositionChangeableByDraggingWidget({.child = frame,
                                                          .width = kWidth,
                                                          .height = kHeight,
                                                          .initialStart = (hostWidth - kWidth) / 2,
                                                          .initialTop = 56,
                                                          .onTap = [dialog = QPointer(dialog)](bool inside) {
                                                              if (!inside && dialog) {
                                                                  dialog->flashFrame();
                                                              }
                                                          }});
    // The dialog sits in the frame and the frame in the mover, so the layer receives the whole
    // nest as one widget. Without a layer the caller gets nullptr, and shown() is not pointed at
    // the new dialog.
    OverlayLayer *layer = OverlayLayer::open(context, mover);
    if (!layer) {
        return nullptr;
    }
    // These are set only once the layer exists: close() goes through m_layer when it is set and
    // otherwise deletes the dialog itself.
    dialog->m_layer = layer;
    dialog->m_frame = frame;
    shown() = dialog;
    return dialog;
}

PriceAlertAddWidget *PriceAlertAddWidget::current()
{
    return shown();
}

// The bus key contains the object's address, so two dialogs alive at the same moment have
// different keys. An old dialog destroyed after its successor has subscribed thus removes just its
// own listener.
PriceAlertAddWidget::PriceAlertAddWidget(Args args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_symName(m_args.symName)
    , m_quotes(m_args.quotes)
    , m_compare(m_args.compare)
    , m_rebuild(new AppTimer(this))
    , m_busKey(QStringLiteral("PriceAlertAddWidget") + QString::number(quintptr(this), 16))
{
    setObjectName(QStringLiteral("priceAlertDialog"));
    // Each start leads to a single rebuild. The symbol list listener and chooseSymbol share this
    // timer.
    m_rebuild->setSingleShot(true);
    connect(m_rebuild, &AppTimer::timeout, this, &PriceAlertAddWidget::build);
    // A new symbol list may change the price buttons and the decimals.
    m_args.events.on<QList<SymbolPtr>>(m_busKey, this,
                                       [this](const QList<SymbolPtr> &) { m_rebuild->start(100); });
    const ThemeData &theme = CurrentTheme::data();
    setStyleSheet(QStringLiteral("QLabel#priceAlertDialogText { color: %1; font-size: 14px; }"
                                 "QLabel#priceAlertDialogTitle { color: %1; font-size: 16px; }"
                                 "QLabel#priceAlertTip { color: %2; font-size: 12px; }"
                                 "QWidget#priceAlertDropDown { border: 1px solid %3; border-radius: 4px; }")
                      .arg(textColor(), theme.colorScheme.error.name(), theme.dividerColor.name()));
    // This must come before build(): no price field exists yet, so only m_priceText is set here,
    // and build() copies it into the field it creates.
    fillPrice(true);
    build();
}

PriceAlertAddWidget::~PriceAlertAddWidget()
{
    // close() already unsubscribes; this covers a dialog destroyed by its parent without close()
    // being called.
    m_args.events.off(m_busKey);
}

int PriceAlertAddWidget::priceDecimals() const
{
    // The trading client's symbol decides first, then the market-watch model. When neither is
    // found, or the one found reports 0, the result is 2 for accounts trading by lots and 0 for
    // the others. A symbol with dec 5 gives 5 in both cases.
    int digits = 0;
    const BusinessManager *business = m_args.manager ? m_args.manager->business() : nullptr;
    if (const SymbolPtr symbol = business ? business->findSymByName(m_symName) : nullptr) {
        digits = symbol->dec;
    } else if (const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_symName)) {
        digits = model->digits();
    }
    if (digits == 0 && m_args.accountSettings.isTradeByLots()) {
        digits = 2;
    }
    return digits;
}

void PriceAlertAddWidget::fillPrice(bool fromArgument)
{
    // The price passed in counts only for the first filling. After a new symbol or side the field
    // takes the current ask or bid price instead, replacing whatever was typed. A symbol without a
    // model leaves the text empty, which confirm() ignores.
    if (fromArgument && m_args.price) {
        m_priceText = NumberFormat::shortest(*m_args.price);
    } else if (const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_symName)) {
        m_priceText =
            m_quotes == PriceAlertQuotes::ask ? model->askPrice().priceText() : model->bidPrice().priceText();
    } else {
        m_priceText.clear();
    }
    if (m_price) {
        m_price->field()->setText(m_priceText);
    }
}

void PriceAlertAddWidget::build()
{
    // Deleting the body destroys every row at once, and the member pointers to the old selector,
    // field, tip and button are stale until they are reassigned below. For that reason build()
    // must not run inside a signal or callback of one of those rows.
    delete m_body;
    m_body = new QWidget(this);
    // The outer layout is made on the first build and reused later; only the body inside it is
    // replaced.
    if (!layout()) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    layout()->addWidget(m_body);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(25, 10, 25, 20);
    m_column->setSpacing(12);

    auto *titleRow = new QWidget(m_body);
    titleRow->setCursor(Qt::SizeAllCursor);
    auto *titleLine = new QHBoxLayout(titleRow);
    titleLine->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(
        Message::text(m_args.id ? QStringLiteral("price_alert_edit") : QStringLiteral("price_alert_new")),
        titleRow);
    title->setObjectName(QStringLiteral("priceAlertDialogTitle"));
    auto *closeButton = new HoverImageWidget({.imagePath = DesktopImages::commonClose(),
                                              .width = 20,
                                              .height = 20,
                                              .onTap =
                                                  [this] {
                                                      close();
                                                  }},
                                             titleRow);
    closeButton->setObjectName(QStringLiteral("priceAlertDialogClose"));
    closeButton->setCursor(Qt::PointingHandCursor);
    titleLine->addWidget(title, 1);
    titleLine->addWidget(closeButton);
    m_column->addWidget(titleRow);

    m_selector = new PriceAlertSymbolSelector(
        m_symName, [this](const QString &name) { chooseSymbol(name); }, m_args.chartHooks, m_args.symbols,
        m_body);
    m_column->addWidget(m_selector);

    // The model is looked up anew at each build, so the price tiles follow both a changed symbol
    // and a changed symbol list.
    if (const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_symName)) {
        m_prices = new PlaceOrdersViewWidget(
            model, {.pathMode = MarketCustomPathMode::trade, .showSpread = true, .buySellTitles = true},
            m_body);
        // Shown only: the tiles take no click and no hover.
        m_prices->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_prices->setFixedHeight(90);
        m_column->addWidget(m_prices);
    } else {
        // A symbol the market watch no longer offers has no live prices.
        m_prices = nullptr;
        auto *none = new QLabel(QStringLiteral("--"), m_body);
        none->setObjectName(QStringLiteral("priceAlertDialogText"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(90);
        m_column->addWidget(none);
    }

    auto *conditionRow = new QHBoxLayout;
    auto *conditionLabel = new QLabel(Message::text(QStringLiteral("price_alert_condition")), m_body);
    conditionLabel->setObjectName(QStringLiteral("priceAlertDialogText"));
    // The order must match PriceAlertQuotes, because its values index this list and the chosen
    // index is cast back: picking the second entry gives PriceAlertQuotes(1), which is ask.
    const QStringList sides{PriceAlertModel::sideText(PriceAlertQuotes::bid),
                            PriceAlertModel::sideText(PriceAlertQuotes::ask)};
    m_side = new PriceAlertDropDownMenu(
        sides.at(int(m_quotes)), sides, 100, [this](int i) { chooseSide(PriceAlertQuotes(i)); }, m_body);
    // Bound in the same way to PriceAlertCompare: index 0 is greater, index 1 is less.
    const QStringList directions{Message::text(QStringLiteral("higher_than")),
                                 Message::text(QStringLiteral("lower_than"))};
    m_direction = new PriceAlertDropDownMenu(
        directions.at(int(m_compare)), directions, 120,
        [this](int i) { chooseDirection(PriceAlertCompare(i)); }, m_body);
    conditionRow->addWidget(conditionLabel, 1);
    conditionRow->addWidget(m_side);
    conditionRow->addSpacing(10);
    conditionRow->addWidget(m_direction);
    m_column->addLayout(conditionRow);

    auto *valueRow = new QHBoxLayout;
    auto *valueLabel = new QLabel(Message::text(QStringLiteral("wallet_value_value")), m_body);
    valueLabel->setObjectName(QStringLiteral("priceAlertDialogText"));
    // Step and displayed decimals come from this one value, so they change together when another
    // symbol brings another precision.
    const int decimals = priceDecimals();
    m_price = new StepperOperateWidget({.styleType = StepperOperateStyleType::enable,
                                        .interGapValue = Decimal::fromUnits(10, decimals),
                                        .interDecimal = decimals,
                                        .width = 242},
                                       m_body);
    // The text is set before the signal is connected. The handler uses m_tip, which is created
    // further down and on a rebuild still points to the deleted label.
    m_price->field()->setText(m_priceText);
    connect(m_price->field(), &QLineEdit::textChanged, this, [this](const QString &text) {
        // Keeping each edit in m_priceText lets a rebuild, for example after a new symbol list,
        // put a half-typed price back.
        m_priceText = text;
        m_tip->hide();
    });
    valueRow->addWidget(valueLabel, 1);
    valueRow->addWidget(m_price);
    m_column->addLayout(valueRow);

    // Each build starts with the tip hidden; confirm() shows it for an unusable price, and the
    // next edit hides it again.
    m_tip = new QLabel(InputTipUtils::errorTipText(QStringLiteral("price")), m_body);
    m_tip->setObjectName(QStringLiteral("priceAlertTip"));
    m_tip->setAlignment(Qt::AlignTrailing);
    m_tip->hide();
    m_column->addWidget(m_tip);
    m_column->addStretch(1);

    m_confirm =
        new CommonHoverButton({.title = Message::text(m_args.id ? QStringLiteral("price_alert_modify")
                                                                : QStringLiteral("price_alert_create")),
                               .width = 350,
                               .height = 40,
                               .onTap =
                                   [this] {
                                       confirm();
                                   }},
                              m_body);
    m_confirm->setObjectName(QStringLiteral("priceAlertConfirm"));
    m_column->addWidget(m_confirm, 0, Qt::AlignHCenter);
}

void PriceAlertAddWidget::chooseSymbol(const QString &name)
{
    // The name has to be stored first, as fillPrice looks up the model by it. Until the timer
    // fires, the old rows stay on screen with the new price text.
    m_symName = name;
    fillPrice(false);
    // The picker's own row goes with the rebuild: do it once its click is over.
    m_rebuild->start(0);
}

void PriceAlertAddWidget::chooseSide(PriceAlertQuotes quotes)
{
    // No rebuild is needed: the menu has already updated its own label, and only the price text
    // depends on the side.
    m_quotes = quotes;
    fillPrice(false);
}

void PriceAlertAddWidget::chooseDirection(PriceAlertCompare compare)
{
    // The price stays as typed, since the suggested value depends on symbol and side but not on
    // the direction.
    m_compare = compare;
}

void PriceAlertAddWidget::confirm()
{
    // Commas count as grouping marks and are dropped, so "1,234.5" is read as 1234.5. An empty
    // field ends the call without showing the tip.
    const QString text = m_price->field()->text().remove(QLatin1Char(','));
    if (text.trimmed().isEmpty()) {
        return;
    }
    const std::optional<double> price = NumberFormat::parseDouble(text.trimmed());
    // The finite check is needed beside the comparison, because NaN <= 0 is false and would pass.
    // Zero and negative prices are refused too.
    if (!price || !std::isfinite(*price) || *price <= 0) {
        m_tip->show();
        return;
    }
    // The local copy keeps the manager alive for the whole call, even if the completion closes the
    // dialog and its arguments go with it.
    const std::shared_ptr<PriceAlertDataManager> manager = m_args.manager;
    if (!manager) {
        return;
    }
    // The completion may run long after this call, when the trader has already closed the dialog;
    // the QPointer is null by then and nothing happens. Until it runs the dialog stays open with
    // its values.
    const QPointer<PriceAlertAddWidget> self(this);
    const auto done = [self] {
        if (self) {
            self->close();
        }
    };
    // An id in the arguments means an existing alert is changed under that id; without one a new
    // alert is made.
    if (m_args.id) {
        manager->edit(*m_args.id, m_symName, m_quotes, m_compare, *price, done);
    } else {
        manager->create(m_symName, m_quotes, m_compare, *price, done);
    }
}

void PriceAlertAddWidget::flashFrame()
{
    // Taps arriving during the 50 ms of a running flash are ignored, so a burst of clicks does not
    // start overlapping timers.
    if (m_flashing || !m_frame) {
        return;
    }
    m_flashing = true;
    m_frame->setHighlighted(true);
    AppClock::singleShot(50, this, [this] {
        m_flashing = false;
        if (m_frame) {
            m_frame->setHighlighted(false);
        }
    });
}

void PriceAlertAddWidget::close()
{
    // Unsubscribing comes first, so a symbol list arriving while the dialog is on its way out
    // cannot start another rebuild.
    m_args.events.off(m_busKey);
    if (m_layer) {
        m_layer->close();
    } else {
        // Deletion is deferred because close() can be called from the dialog's own close button,
        // whose click is still being handled.
        deleteLater();
    }
}
