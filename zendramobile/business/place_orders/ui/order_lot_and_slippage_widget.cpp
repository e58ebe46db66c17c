/*
 * Builds the size section of an order form: an amount field in lots or quantity, an optional value
 * and margin line, and an optional slippage field, the last two depending on the arguments. The
 * outer widget holds one amount model and lends it to the editor, which writes each edit there
 * first and then calls back, so that the outer widget can copy the amount, in lots, into the
 * quantity item. The margin line reads that item only when it is refreshed, so code that changes
 * the amount must also ask for a refresh. Programmatic text changes do not pass through the typing
 * handlers, so presets and symbol changes update the model themselves. Both larger widgets
 * register bus listeners under a key of their own and remove them in their destructors.
 */
#include "business/place_orders/ui/order_lot_and_slippage_widget.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/order_entry_account.h"
#include "business/place_orders/ui/lots_input_formatters.h"
#include "business/place_orders/ui/lots_minimum_hint.h"
#include "business/place_orders/ui/order_drop_down_layer.h"
#include "business/place_orders/ui/order_entry_controls.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/double_fit.h"
#include "core/utils/string_utils.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/number_text_input_formatter.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by both widget classes and raised before each use, so two forms open together get
// different listener keys and removing one does not name the other's listener. It is a plain int,
// which suits widgets made on the GUI thread.
int g_serial = 0;

// The last argument asks for thousands grouping, so text made here can hold commas, and code that
// reads a field back removes them before it uses the number.
QString groupedValue(double value)
{
    return StringUtils::getDecimalPriceWithoutZeroNum(6, value, true);
}

// The editor's amount in lots, as the quantity field holds it.
Decimal lotsOf(const LotsQtyEditorDataModel &model)
{
    // An amount that cannot be converted becomes a default Decimal, so the quantity item gets a
    // number after an edit and is not left empty, also when the field is blank.
    return Decimal::fromDouble(model.inputRealLots()).value_or(Decimal());
}

// Slippage is typed in pips with at most two decimals.
constexpr int kSlippageDecimals = 2;

// Every execution mode other than "position" counts as ticket mode, an empty one included.
bool isTicketMode(Session &session)
{
    return session.executionMode() != QLatin1String("position");
}

} // namespace

// ---- LotsEditorCommonWidget ------------------------------------------------------------------

LotsEditorCommonWidget::LotsEditorCommonWidget(const SettingsDataManager &settings, Session &session,
                                               LotsEditorArgs args, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_session(session)
    , m_args(std::move(args))
{
    // Kept in a member because the destructor must pass the very same key to remove the listener.
    m_listenerKey = QStringLiteral("LotsEditorCommonWidget#%1").arg(++g_serial);
    setFixedHeight(int(m_args.fieldHeight));
    setMaximumWidth(int(m_args.fieldMaxWidth));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("lotsField"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    // The text takes the theme's colour, also after a change of theme.
    const auto applyTextColor = [this] {
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Text, CurrentTheme::data().palette().color(QPalette::Text));
        m_field->setPalette(palette);
    };
    applyTextColor();
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, applyTextColor);
    TextStyle input;
    input.fontSize = m_args.inputSize;
    m_field->setFont(input.font(font()));
    m_field->installEventFilter(this);
    installFormatters();
    // textEdited fires for the user's typing but not for setText, so showValue and applyPreset do
    // not re-enter valueChanged. That is why both write the model on their own.
    connect(m_field, &QLineEdit::textEdited, this, [this] { valueChanged(); });
    // Return only gives up the focus; the edit is then finished by the FocusOut branch of
    // eventFilter, the same way as when the user clicks elsewhere.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_field->clearFocus(); });
    row->addWidget(m_field, 1);
    m_unit = OrderEntryViews::label(QString(), OrderEntryViews::muted(m_args.unitSize), this);
    row->addWidget(m_unit);
    auto *arrow = new HoverImageWidget({DesktopImages::commonDropdown(), m_args.arrowSize, m_args.arrowSize,
                                        true, std::nullopt,
                                        [this] {
                                            if (m_args.onTap) {
                                                m_args.onTap();
                                            }
                                        }},
                                       this);
    arrow->setObjectName(QStringLiteral("lotsArrow"));
    row->addWidget(arrow);
    // Named for what is typed (lots or a quantity) and what the arrow opens.
    m_field->setAccessibleName(Message::text(
        tradeByLot() && isTicketMode(m_session) ? QStringLiteral("lots") : QStringLiteral("quantity")));
    arrow->setAccessibleName(Message::text(QStringLiteral("show_choices")));
    if (m_args.model) {
        connect(m_args.model, &LotsQtyEditorDataModel::unitLabelChanged, this, [this] {
            m_unit->setText(tradeByLot() && isTicketMode(m_session) ? m_args.model->unitLabel() : QString());
        });
        if (m_args.symbol) {
            showValue(m_args.model->input, m_args.model->unit);
        }
        m_args.model->refreshUnitLabel();
        // Set directly as well, so the first label does not depend on the refresh above having
        // sent its signal.
        m_unit->setText(tradeByLot() && isTicketMode(m_session) ? m_args.model->unitLabel() : QString());
    }
    // A change of language touches only the unit label. A change of the lots switch also converts
    // the amount, reloads the model and tells the owner.
    m_settings.changes().on<UserSettingsChange>(m_listenerKey, this, [this](UserSettingsChange change) {
        LotsQtyEditorDataModel *model = m_args.model;
        if (!model) {
            return;
        }
        if (change == UserSettingsChange::language) {
            model->refreshUnitLabel();
            return;
        }
        // The model's isLots still holds the mode it was loaded for, so equality means the switch
        // has already been taken in. Without this test the amount could be converted twice.
        if (change != UserSettingsChange::tradeByLot || model->isLots == tradeByLot()) {
            return;
        }
        if (model->input) {
            const double real = model->inputRealValue();
            // A lot size of zero or less counts as 1, which keeps the division below defined.
            const double lotSize = model->lotSize > 0 ? model->lotSize : 1;
            // The setting is already the new one while the amount is still in the old mode. With a
            // lot size of 100000, a quantity of 50000 becomes 0.5 when lots are switched on, and
            // 0.5 lots become 50000 when they are switched off.
            model->input = m_settings.isTradeByLots() ? real / lotSize : real * lotSize;
            model->unit.clear();
            model->updateInput();
        }
        // Must come after the conversion: it reloads the model for the new mode, while the real
        // value above has to be read in the old one.
        updateLotsQtyEditor();
        if (m_args.onModeChanged) {
            m_args.onModeChanged();
        }
    });
}

LotsEditorCommonWidget::~LotsEditorCommonWidget()
{
    m_settings.changes().off<UserSettingsChange>(m_listenerKey);
    // The bubble is made on first use, so this is null when no hint was ever turned on, and
    // deleting null does nothing.
    delete m_hintBubble;
}

bool LotsEditorCommonWidget::tradeByLot() const
{
    return m_settings.isTradeByLots();
}

void LotsEditorCommonWidget::installFormatters()
{
    // Read at every edit: a change of symbol or of the lots switch gives the
    // field the model's new decimals and length with the same one set of rules.
    TextInputFormatter::attach(m_field, {std::make_shared<FollowingFormatter>([this] {
                                   const LotsQtyEditorDataModel *model = m_args.model;
                                   return lotsEditorFormatters(tradeByLot(), model ? model->decimals : 2,
                                                               model ? model->maxLength : -1);
                               })});
}

// Runs for each edit by the user. The text is split into a number and a unit for the model; an
// empty field resets the number to nothing, which is not the same as zero.
void LotsEditorCommonWidget::valueChanged()
{
    LotsQtyEditorDataModel *model = m_args.model;
    const QString text = m_field->text();
    if (model) {
        if (!text.isEmpty()) {
            const LotsTextReading reading = LotsTextReading::read(text);
            model->unit = reading.unit;
            model->input = reading.value;
        } else {
            model->unit.clear();
            model->input.reset();
        }
        model->refreshUnitLabel();
    }
    // The model is updated before this call because the order form's callback ignores the text and
    // reads the amount and its validity from the model. The text is passed without grouping, so
    // 1,000 arrives as 1000.
    if (m_args.onChanged) {
        QString bare = text;
        bare.remove(u',');
        m_args.onChanged(bare);
    }
    // The minimum hint needs market mode and trading by lots, and shows for a missing amount as
    // well as for one that is too small. The order form makes its editor in order mode, so typing
    // there turns no hint on.
    setHint(m_args.mode == LotsEditorMode::market && tradeByLot() && model &&
            (!model->input || model->inputLessThanMin()));
}

// Turning the hint on needs a model, which valueChanged tests before it asks. Turning it off
// passes an empty text and keeps the bubble for the next time.
void LotsEditorCommonWidget::setHint(bool on)
{
    m_hint = on;
    if (!on) {
        if (m_hintBubble) {
            m_hintBubble->showText(QString());
        }
        return;
    }
    if (!m_hintBubble) {
        m_hintBubble = new LotsMinimumHintBubble(this);
    }
    const LotsQtyEditorDataModel *model = m_args.model;
    // The limit is named in the unit being typed: the smallest lots or the smallest quantity.
    m_hintBubble->showText(lotsLessHintText(model->isLots ? model->minLots : model->minQty));
}

// Writes the field and the model together so that they cannot drift apart. The unit is part of the
// text only in quantity mode; with lots it stands in the label beside the field.
void LotsEditorCommonWidget::showValue(std::optional<double> value, const QString &unit)
{
    if (!value) {
        m_field->clear();
    } else {
        m_field->setText(groupedValue(*value) + (tradeByLot() ? QString() : unit));
    }
    if (m_args.model) {
        m_args.model->input = value;
        m_args.model->unit = unit;
        m_args.model->refreshUnitLabel();
    }
}

// Reloads the model if the symbol or the lots switch no longer fits it, then shows its amount.
// With setMin the loaded amount is shown as it is; otherwise surplus decimals are rounded away
// first.
void LotsEditorCommonWidget::updateLotsQtyEditor(bool setMin)
{
    LotsQtyEditorDataModel *model = m_args.model;
    if (!model) {
        return;
    }
    if (m_args.symbol && (model->symbol != m_args.symbol->sym || model->isLots != tradeByLot())) {
        model->updateLotsQtyEditor(*m_args.symbol, m_settings, m_session);
    }
    if (setMin && m_args.symbol) {
        showValue(model->input, model->unit);
        return;
    }
    // With two decimals allowed, 0.125 is scaled to 12.5, rounded to 13 and stored as 0.13. An
    // amount that already fits is left alone and causes no callback.
    if (model->input && StringUtils::calculateDecimalPlaces(*model->input) > model->decimals) {
        const double scale = std::pow(10.0, model->decimals);
        model->input = std::round(*model->input * scale) / scale;
        model->updateInput();
        // The owner took its copy of the amount before the rounding, so it is told to read the
        // model again.
        if (m_args.onEditDone) {
            m_args.onEditDone();
        }
    }
    showValue(model->input, model->input ? model->unit : QString());
}

// Fills in a chosen preset without running valueChanged or the owner's callbacks. The caller must
// copy the amount and report its validity afterwards, as chooseLotPreset does.
void LotsEditorCommonWidget::applyPreset(const UnitSelector &preset)
{
    const QString text =
        StringUtils::getThousandthStyle(preset.value, false) + (tradeByLot() ? QString() : preset.unit);
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    if (m_args.model) {
        m_args.model->input = preset.value;
        m_args.model->unit = preset.unit;
        m_args.model->refreshUnitLabel();
    }
}

void LotsEditorCommonWidget::setSymbol(const SymbolPtr &symbol)
{
    // For the same symbol only the pointer is replaced, so an amount the user has typed survives.
    // A null symbol is stored too, and the field keeps what it shows.
    if (!symbol || !m_args.model || symbol->sym == m_args.model->symbol) {
        m_args.symbol = symbol;
        return;
    }
    m_args.symbol = symbol;
    // The amount and unit belong to the old symbol and are dropped before the model is loaded for
    // the new one.
    m_args.model->input.reset();
    m_args.model->unit.clear();
    m_args.model->updateLotsQtyEditor(*symbol, m_settings, m_session);
    installFormatters();
    updateLotsQtyEditor(true);
}

// Watches the field for the start and end of an edit and for double clicks. Except for the double
// click, events go on to the field, so its own focus handling still takes place.
bool LotsEditorCommonWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn && m_args.onFocus) {
            m_args.onFocus();
        } else if (event->type() == QEvent::FocusOut) {
            QString bare = m_field->text();
            bare.remove(u',');
            // A trailing point is dropped, so "5." becomes "5" and "1,000." becomes "1000". Text
            // without one is left as it stands, grouping included, and the model's number needs no
            // change.
            if (bare.endsWith(u'.')) {
                bare.chop(1);
                m_field->setText(bare);
            }
            if (m_args.onEditDone) {
                m_args.onEditDone();
            }
            setHint(false);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_field->setFocus();
            m_field->selectAll();
            // Taking the event keeps QLineEdit from its own double click handling, which would
            // select a single word instead of the whole text.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gets the presses that the child widgets do not take, so a click on the gaps of the row acts like
// one on the arrow.
void LotsEditorCommonWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_args.onTap) {
        m_args.onTap();
    }
    QWidget::mousePressEvent(event);
}

// ---- OrderMarginValueTip ------------------------------------------------------------------------

OrderMarginValueTip::OrderMarginValueTip(const BusinessManager *business, const Session &session,
                                         QString symbol, OrderSide side, PlaceOrdersItemPtr quantityItem,
                                         std::optional<double> price, double marginRate, QWidget *parent)
    : QWidget(parent)
    , m_business(business)
    , m_session(session)
    , m_symbol(std::move(symbol))
    , m_side(side)
    , m_quantity(std::move(quantityItem))
    , m_price(price)
    , m_marginRate(marginRate)
{
    // The tip keeps a shared quantity item and reads its amount at each refresh. It is not told
    // when the item changes, so whoever changes it must call refresh.
    setFixedHeight(20);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(5);
    m_value = OrderEntryViews::label(QString(), OrderEntryViews::muted(13), this);
    m_value->setObjectName(QStringLiteral("marginTipValue"));
    m_margin = OrderEntryViews::label(QString(), OrderEntryViews::muted(13), this);
    m_margin->setObjectName(QStringLiteral("marginTipMargin"));
    m_margin->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_value, 1);
    row->addWidget(m_margin, 1);
    refresh();
}

// Leaves the margin rate as it was last set. The overload with a rate stores all three inputs
// before its single refresh, so no text is made from a mix of old and new ones.
void OrderMarginValueTip::setInputs(OrderSide side, std::optional<double> price)
{
    m_side = side;
    m_price = price;
    refresh();
}

void OrderMarginValueTip::setInputs(OrderSide side, std::optional<double> price, double marginRate)
{
    m_side = side;
    m_price = price;
    m_marginRate = marginRate;
    refresh();
}

void OrderMarginValueTip::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    refresh();
}

void OrderMarginValueTip::setMarginRate(double rate)
{
    m_marginRate = rate;
    refresh();
}

double OrderMarginValueTip::notionalValue(const QString &symbol, OrderSide side, double lots,
                                          std::optional<double> price) const
{
    return OrderEntryAccount::notionalValue(m_business, m_session, symbol, side, lots, price);
}

QString OrderMarginValueTip::valueText() const
{
    return m_value->text();
}

// Gives the text also while the label is hidden; an empty text is what stands for no margin.
QString OrderMarginValueTip::marginText() const
{
    return m_margin->isVisible() || !m_margin->text().isEmpty() ? m_margin->text() : QString();
}

// Recomputes both texts from the stored inputs. The margin rate is a percentage: a value of 10000
// at a rate of 2 gives 2 / 100 * 10000 = 200. A null quantity item counts as 0 lots.
void OrderMarginValueTip::refresh()
{
    const double value = notionalValue(m_symbol, m_side, m_quantity ? m_quantity->doubleValue() : 0, m_price);
    const double margin = m_marginRate / 100 * value;
    const QString currency = OrderEntryAccount::settlementCurrency(m_business, m_session);
    m_value->setText(Message::text(QStringLiteral("wallet_value_value")) + QStringLiteral(" ≈ ") +
                     StringUtils::getDecimalPrice(2, value) + u' ' + currency);
    // A margin of zero clears the text, but the label keeps its half of the row, so the value
    // beside it does not move.
    m_margin->setText(margin != 0
                          ? Message::text(QStringLiteral("wallet_subtitle_margin")) + QStringLiteral(" ≈ ") +
                                StringUtils::getDecimalPrice(2, margin) + u' ' + currency
                          : QString());
}

// ---- OrderLotAndSlippageWidget ----------------------------------------------------------------------

OrderLotAndSlippageWidget::OrderLotAndSlippageWidget(const AppConfigs &configs,
                                                     const SettingsDataManager &settings, Session &session,
                                                     OrderLotAndSlippageArgs args, QWidget *parent)
    : QWidget(parent)
    , m_configs(configs)
    , m_settings(settings)
    , m_session(session)
    , m_args(std::move(args))
{
    m_listenerKey = QStringLiteral("OrderLotAndSlippageWidget#%1").arg(++g_serial);
    const SymbolModelPtr symbolModel = symbolModelIn(m_args.symbols, m_args.symbol);
    const SymbolPtr symbol = symbolModel ? symbolModel->symbol() : nullptr;
    if (symbol) {
        m_model = LotsQtyEditorDataModel::fromSym(*symbol, m_settings, m_session);
        // The model's starting amount is used only where the item has no number yet; an amount
        // already there wins and is put into the model below.
        if (m_args.quantityItem && !m_args.quantityItem->number) {
            m_args.quantityItem->number = lotsOf(*m_model);
        }
    }
    // The item counts in lots while the model holds what the field shows. In quantity mode with a
    // lot size of 100000, 0.5 lots are shown as 50000; when trading by lots the factor is 1.
    if (m_model && m_args.quantityItem && m_args.quantityItem->doubleValue() > 0) {
        const double lots = m_args.quantityItem->doubleValue();
        double amount = DoubleFit::precision(lots * lotSizeIntegerMultiple(), m_model->decimals);
        const double minimum = m_model->isLots ? m_model->minLots : m_model->minQty;
        // Keeps a small existing amount from being lost to the model's decimals. If 0.001 lots are
        // fitted to 0 at two decimals and the minimum is 0.01, both comparisons hold, so the
        // decimals become 3 and 0.001 is shown.
        if (m_configs.serverVersion >= 1 && amount < minimum && amount < lots) {
            m_model->decimals = StringUtils::calculateDecimalPlaces(lots);
            amount = lots;
        }
        m_model->input = amount;
        m_model->updateInput();
    }

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // The lots line.
    auto *lotsLine = new QWidget(this);
    // The content is 278 wide with a margin of 16 on each side; the slippage box below has the
    // same width, so the two lines end at the same place.
    lotsLine->setFixedSize(278 + 32, 32);
    auto *lotsRow = new QHBoxLayout(lotsLine);
    lotsRow->setContentsMargins(16, 0, 16, 0);
    const QString lotsTitle =
        Message::text(m_settings.isTradeByLots() ? QStringLiteral("size") : QStringLiteral("quantity"));
    lotsRow->addWidget(OrderEntryViews::label(lotsTitle, OrderEntryViews::titleMedium(), lotsLine));
    lotsRow->addStretch(1);
    if (m_model) {
        // A read-only line makes no editor. The validity checks and the preset list test for that,
        // so such an amount counts as valid and opens no list.
        if (m_args.readOnlyLots) {
            // The amount as the lots editor writes it: 0.01 lots read 0.01.
            QString text = groupedValue(m_model->input.value_or(0)) +
                           (m_settings.isTradeByLots() ? QString() : m_model->unit);
            if (m_settings.isTradeByLots()) {
                text += QStringLiteral("  ") +
                        Message::text(m_args.quantityItem && m_args.quantityItem->doubleValue() > 1
                                          ? QStringLiteral("lots")
                                          : QStringLiteral("lot"));
            }
            QLabel *readOnly = OrderEntryViews::label(text, OrderEntryViews::titleMedium(), lotsLine);
            readOnly->setObjectName(QStringLiteral("readOnlyLots"));
            lotsRow->addWidget(readOnly);
        } else {
            LotsEditorArgs editor;
            // The editor does not own the model; this widget holds it, and its symbol changes
            // reload the same object in place.
            editor.model = m_model.get();
            editor.mode = LotsEditorMode::order;
            editor.symbol = symbol;
            editor.onTap = [this] {
                showLotExpandList();
            };
            editor.onChanged = [this](const QString &) {
                reportValid();
                if (m_args.quantityItem) {
                    m_args.quantityItem->number = lotsOf(*m_model);
                }
                refreshMarginTip();
            };
            // Runs when the field loses the focus and also after the editor has rounded the
            // amount, so the item ends up with the rounded value and not the typed one.
            editor.onEditDone = [this] {
                if (m_args.quantityItem) {
                    m_args.quantityItem->number = lotsOf(*m_model);
                }
                refreshMarginTip();
            };
            m_editor = new LotsEditorCommonWidget(m_settings, m_session, editor, lotsLine);
            lotsRow->addWidget(m_editor);
        }
    }
    m_column->addWidget(lotsLine);

    // The value and margin line of market entries and modifications.
    const bool marketOrModify =
        m_args.behaviorType == BehaviorType::marketEnter || m_args.behaviorType == BehaviorType::orderModify;
    if (marketOrModify && m_configs.serverVersion < 1) {
        m_marginTip = new OrderMarginValueTip(m_args.business, m_session, m_args.symbol, m_args.orderSide,
                                              m_args.quantityItem, std::nullopt, m_args.marginRate, this);
        m_column->addWidget(m_marginTip);
        // Called right after the tip is made so that it starts hidden when the quantity is zero.
        refreshMarginTip();
        followQuotes(symbolModel);
    }
    m_column->addSpacing(
        m_configs.serverVersion >= 1 && m_args.behaviorType == BehaviorType::marketEnter ? 12 : 22);

    // The slippage line.
    if (m_args.slippageItem) {
        // Without a slippage item neither the row nor the field exists, and the slippage methods
        // return early on that.
        m_slippageRow = new QWidget(this);
        m_slippageRow->setFixedHeight(24 + 15);
        auto *slipRow = new QHBoxLayout(m_slippageRow);
        slipRow->setContentsMargins(16, 0, 16, 15);
        slipRow->setSpacing(0);
        auto *box = new QWidget(m_slippageRow);
        box->setFixedSize(278, 24);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->addWidget(OrderEntryViews::label(Message::text(QStringLiteral("slippage")),
                                                 OrderEntryViews::titleMedium(), box));
        boxRow->addStretch(1);
        m_slippage = new QLineEdit(box);
        m_slippage->setObjectName(QStringLiteral("slippageField"));
        m_slippage->setFrame(false);
        // The field and its arrow share 120: 98 for the text and 22 for the arrow.
        m_slippage->setFixedSize(120 - 22, 24);
        m_slippage->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        m_slippage->setPlaceholderText(Message::text(QStringLiteral("at_market")));
        m_slippage->setStyleSheet(QStringLiteral("background: transparent;"));
        TextStyle input;
        input.fontSize = 16;
        m_slippage->setFont(input.font(font()));
        // At most 9 characters and 2 decimals as typed; the grouping shown
        // without the focus is not counted, so it is never cut.
        TextInputFormatter::attach(m_slippage, numberFieldFormatters(kSlippageDecimals, kSlippageCharacters));
        if (m_args.slippageItem->number) {
            m_slippage->setText(slippageText(*m_args.slippageItem->number, true));
        }
        m_slippage->installEventFilter(this);
        connect(m_slippage, &QLineEdit::textEdited, this, [this] {
            // The typed value itself: 0.05 stays 0.05, an empty field is at market.
            const QString text = m_slippage->text();
            // Text that does not parse gives a default Decimal and not an empty number, so
            // half-typed input is not taken for an order at market.
            m_args.slippageItem->number =
                text.isEmpty()
                    ? std::nullopt
                    : std::optional<Decimal>(Decimal::parse(text, kSlippageDecimals).value_or(Decimal()));
        });
        // The field asks for the focus when it is made and gives it back
        // at once, so no panel opens with its caret in the slippage.
        m_slippage->setFocus();
        // The field is the timer's context object, so the call is dropped if the field is deleted
        // before the event loop comes round.
        QTimer::singleShot(0, m_slippage, [field = m_slippage] { field->clearFocus(); });
        boxRow->addWidget(m_slippage);
        auto *arrow = new HoverImageWidget({DesktopImages::commonDropdown(), 22, 22, true, std::nullopt,
                                            [this] {
                                                showSlippageExpandList();
                                            }},
                                           box);
        arrow->setObjectName(QStringLiteral("slippageArrow"));
        m_slippage->setAccessibleName(Message::text(QStringLiteral("slippage")));
        arrow->setAccessibleName(Message::text(QStringLiteral("show_choices")));
        boxRow->addWidget(arrow);
        slipRow->addWidget(box);
        slipRow->addSpacing(2);
        slipRow->addWidget(OrderEntryViews::label(Message::text(QStringLiteral("pips")),
                                                  OrderEntryViews::muted(14), m_slippageRow));
        slipRow->addStretch(1);
        m_column->addWidget(m_slippageRow);
    }

    if (m_args.events) {
        // The bus carries several texts; only the symbol change matters here, and without a model
        // there is no amount to copy.
        m_args.events->on<QString>(m_listenerKey, this, [this](const QString &text) {
            if (text != BusinessEventText::kPlaceOrderSymbolChange || !m_model) {
                return;
            }
            // The model, the symbol and the item are read when the timer fires, not when the event
            // comes. The shown amount is turned back into lots: 50000 with a lot size of 100000 is
            // stored as 0.5. The timer dies with this widget.
            QTimer::singleShot(500, this, [this] {
                if (m_args.quantityItem) {
                    m_args.quantityItem->number =
                        Decimal::fromDouble(m_model->inputRealValue() / lotSizeIntegerMultiple())
                            .value_or(Decimal());
                }
                refreshMarginTip();
            });
        });
    }
    // Put off to the event loop so that the owner hears of the amount after this constructor has
    // returned. A zero amount reports nothing.
    QTimer::singleShot(0, this, [this] {
        if (m_args.quantityItem && m_args.quantityItem->doubleValue() != 0 && m_args.onLotValid) {
            m_args.onLotValid(true);
        }
    });
}

OrderLotAndSlippageWidget::~OrderLotAndSlippageWidget()
{
    if (m_args.events) {
        m_args.events->off<QString>(m_listenerKey);
    }
    // An open list calls back into this widget, so it must be closed before the widget is gone.
    hideOverlay();
}

void OrderLotAndSlippageWidget::addChild(QWidget *child)
{
    m_column->addWidget(child);
}

void OrderLotAndSlippageWidget::addSpacing(int height)
{
    m_column->addSpacing(height);
}

// The factor from lots to the amount shown in the field. An unknown symbol or a lot size that is
// not positive gives 1, so callers may divide by the result.
double OrderLotAndSlippageWidget::lotSizeIntegerMultiple() const
{
    if (m_settings.isTradeByLots()) {
        return 1;
    }
    const SymbolModelPtr model = symbolModelIn(m_args.symbols, m_args.symbol);
    const double lotSize = model && model->lotSize() ? *model->lotSize() : 0;
    return lotSize > 0 ? lotSize : 1;
}

// The text is tested besides the model, so an empty field counts as too small. Without an editor
// there is nothing the user could correct, and the answer is no.
bool OrderLotAndSlippageWidget::lotValueEmptyOrLessThanMin() const
{
    if (!m_editor) {
        return false;
    }
    return m_editor->field()->text().isEmpty() || (m_model && m_model->inputLessThanMin());
}

bool OrderLotAndSlippageWidget::lotValueGreaterThanMax() const
{
    if (!m_editor || m_editor->field()->text().isEmpty() || !m_args.maxValue || !m_model) {
        return false;
    }
    // The limit is compared in the unit of the current mode, so the owner has to supply it as lots
    // or as volume to match. An amount equal to the limit passes, and an absent limit means no
    // upper bound.
    const double amount = m_settings.isTradeByLots() ? m_model->inputRealLots() : m_model->inputRealVolume();
    return amount > *m_args.maxValue;
}

void OrderLotAndSlippageWidget::reportValid()
{
    if (m_args.onLotValid) {
        m_args.onLotValid(!(lotValueEmptyOrLessThanMin() || lotValueGreaterThanMax()));
    }
}

// The tip shows only for a quantity other than zero. A hidden tip is not recomputed, so it is
// refreshed here whenever it is to be shown.
void OrderLotAndSlippageWidget::refreshMarginTip()
{
    if (!m_marginTip) {
        return;
    }
    const bool shown = m_args.quantityItem && m_args.quantityItem->doubleValue() != 0;
    m_marginTip->setVisible(shown);
    if (shown) {
        m_marginTip->refresh();
    }
}

void OrderLotAndSlippageWidget::followQuotes(const SymbolModelPtr &model)
{
    // The old connection goes first, so that only one symbol's quotes drive the tip. With a null
    // model the tip simply stops following quotes.
    disconnect(m_quotes);
    // Live with the quotes of the symbol, as the price tiles are: one text
    // refresh when its shown prices change, nothing rebuilt.
    if (m_marginTip && model) {
        m_quotes = connect(model.get(), &SymbolModel::textsChanged, this, [this] {
            // Quotes are skipped while the tip is hidden; refreshMarginTip brings the texts up to
            // date when it is shown again.
            if (m_marginTip && m_marginTip->isVisible()) {
                m_marginTip->refresh();
            }
        });
    }
}

// The side and rate are kept in the arguments too, because setSymbol passes them on again.
void OrderLotAndSlippageWidget::setMarginInputs(OrderSide side, double marginRate)
{
    m_args.orderSide = side;
    m_args.marginRate = marginRate;
    if (m_marginTip) {
        // The same tip with new inputs: it stays tied to the quotes.
        m_marginTip->setInputs(side, std::nullopt, marginRate);
        refreshMarginTip();
    }
}

// Stores the symbol first, since the lot size factor is looked up through it, then reloads the
// editor before validity is judged. The quantity item is not rewritten here; the delayed symbol
// change listener from the constructor does that.
void OrderLotAndSlippageWidget::setSymbol(const QString &symbol)
{
    m_args.symbol = symbol;
    const SymbolModelPtr model = symbolModelIn(m_args.symbols, symbol);
    if (m_editor && model && model->symbol()) {
        m_editor->setSymbol(model->symbol());
        reportValid();
    }
    if (m_marginTip) {
        m_marginTip->setSymbol(symbol);
        followQuotes(model);
    }
    setMarginInputs(m_args.orderSide, m_args.marginRate);
}

// The labels keep the order of selectorList, because the row clicked in the list is used as the
// index into it.
QStringList OrderLotAndSlippageWidget::lotPresets() const
{
    QStringList labels;
    if (m_model) {
        for (const auto &[label, value] : m_model->selectorList) {
            labels.append(label);
        }
    }
    return labels;
}

// The first entry must stay the same translated text that chooseSlippage compares with. "0" is a
// slippage of zero, which differs from at market, where there is no number.
QStringList OrderLotAndSlippageWidget::slippagePresets()
{
    return {Message::text(QStringLiteral("at_market")), QStringLiteral("0"), QStringLiteral("0.5"),
            QStringLiteral("1"), QStringLiteral("2")};
}

void OrderLotAndSlippageWidget::showLotExpandList()
{
    if (!m_editor) {
        return;
    }
    openList(m_editor, lotPresets(), m_editor->field()->text(), 32,
             [this](int index) { chooseLotPreset(index); });
}

void OrderLotAndSlippageWidget::showSlippageExpandList()
{
    if (!m_slippage) {
        return;
    }
    const QStringList entries = slippagePresets();
    // The entries are captured by value, so the clicked row is looked up in the very strings that
    // were shown.
    openList(m_slippage, entries, m_slippage->text(), 25,
             [this, entries](int index) { chooseSlippage(entries.value(index)); });
}

// Expects an editor; showLotExpandList opens no list without one. The steps after applyPreset do
// what the typing callback would have done: copy the lots, report validity and refresh the tip.
void OrderLotAndSlippageWidget::chooseLotPreset(int index)
{
    hideOverlay();
    if (!m_model || index < 0 || index >= m_model->selectorList.size()) {
        return;
    }
    m_editor->applyPreset(m_model->selectorList.at(index).second);
    if (m_args.quantityItem) {
        m_args.quantityItem->number = lotsOf(*m_model);
    }
    reportValid();
    refreshMarginTip();
}

void OrderLotAndSlippageWidget::chooseSlippage(const QString &entry)
{
    hideOverlay();
    if (!m_slippage || !m_args.slippageItem) {
        return;
    }
    // At market is stored as no number at all, and the emptied field then shows its placeholder.
    if (entry == Message::text(QStringLiteral("at_market"))) {
        m_slippage->clear();
        m_args.slippageItem->number.reset();
        return;
    }
    m_args.slippageItem->number = Decimal::parse(entry, kSlippageDecimals);
    // Follows the focus rule of eventFilter: the plain entry while the field has the focus, the
    // grouped form otherwise.
    m_slippage->setText(m_slippage->hasFocus() || !m_args.slippageItem->number
                            ? entry
                            : slippageText(*m_args.slippageItem->number, true));
    m_slippage->setCursorPosition(int(m_slippage->text().size()));
}

QString OrderLotAndSlippageWidget::slippageText(const Decimal &slippage, bool grouped)
{
    return StringUtils::getDecimalPriceWithoutZeroNum(kSlippageDecimals, slippage.toDouble(), grouped);
}

bool OrderLotAndSlippageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slippage && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool result = QWidget::eventFilter(watched, event);
        // Grouped while the field has no focus, plain while it is typed in;
        // the value stays the one typed.
        const std::optional<Decimal> value = m_args.slippageItem ? m_args.slippageItem->number : std::nullopt;
        // A value of 1234.5 reads 1,234.5 without the focus and 1234.5 with it. An absent or zero
        // value leaves the text alone, so an empty field stays empty. setText does not fire
        // textEdited, so the stored number is not touched.
        if (value && !value->isZero()) {
            m_slippage->setText(slippageText(*value, event->type() == QEvent::FocusOut));
        }
        return result;
    }
    return QWidget::eventFilter(watched, event);
}

void OrderLotAndSlippageWidget::hideOverlay()
{
    if (OverlayLayer *layer = m_overlay) {
        // Cleared before closing, so a call that comes back here while the layer closes finds
        // nothing left to do.
        m_overlay = nullptr;
        layer->close();
    }
}

void OrderLotAndSlippageWidget::openList(QWidget *anchor, const QStringList &entries, const QString &current,
                                         int below, std::function<void(int)> onPick)
{
    // One list at a time: while any is open, a second request from either arrow is ignored.
    if (m_overlay) {
        return;
    }
    auto *list = new QListWidget;
    list->setObjectName(QStringLiteral("orderExpandList"));
    list->setFixedWidth(100);
    // Each row takes 30 and 2 are added: three entries give 92. Five would give 152 and are held
    // to 142, so the list scrolls.
    list->setFixedHeight(std::min(142, int(entries.size()) * 30 + 2));
    list->setFrameShape(QFrame::NoFrame);
    TextStyle style;
    style.fontSize = 16;
    list->setFont(style.font(list->font()));
    QString bareCurrent = current;
    bareCurrent.remove(u',');
    bool currentIsNumber = false;
    const double currentNumber = bareCurrent.toDouble(&currentIsNumber);
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(entry, list);
        item->setSizeHint(QSize(100, 30));
        item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        bool isNumber = false;
        const double number = QString(entry).remove(u',').toDouble(&isNumber);
        // Compared as numbers where both sides are numbers, so a field with 1,000 marks the entry
        // 1000 and 0.50 marks 0.5. Entries with a unit suffix must match as text.
        if (entry == current || (isNumber && currentIsNumber && number == currentNumber)) {
            list->setCurrentItem(item);
        }
    }
    connect(list, &QListWidget::itemClicked, this,
            [list, onPick = std::move(onPick)](QListWidgetItem *item) { onPick(list->row(item)); });
    auto *layer = new OrderDropDownLayer(list, [this] { hideOverlay(); });
    m_overlay = OverlayLayer::open(this, layer);
    if (!m_overlay) {
        return;
    }
    m_overlay->setObjectName(QStringLiteral("orderExpandOverlay"));
    // The anchor and the layer need not share a parent, so the position goes through window
    // coordinates. This needs the layer to be open, as before that it has no place in the window.
    const QPoint inWindow = anchor->mapTo(anchor->window(), QPoint(0, 0));
    const QPoint origin = m_overlay->mapFrom(m_overlay->window(), inWindow);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the right edges are lined up: an anchor at x 40 with a width of 200 puts the
    // list, 100 wide, at 140, so both end at 240. Otherwise the left edges meet.
    layer->placeChild(QPoint(rtl ? origin.x() + anchor->width() - 100 : origin.x(), origin.y() + below));
}
