/*
 * Builds the parts of an order form: a price stepper, a titled row around it, the sell and buy
 * buttons, the order options and the symbol selector. The row and the options write straight into
 * the PlaceOrdersItem objects they share with their owner, and the row then calls back so the
 * owner can read them. In the stepper the price lives in the field's text: value() parses it, and
 * the methods that write it go through Decimal, not double. Text set by code raises no edit
 * signal, so a method that changes the price has to report it itself.
 */
#include "business/place_orders/ui/order_entry_controls.h"

#include "bridge/mds/business_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/ui/lots_input_formatters.h"
#include "business/place_orders/ui/order_drop_down_layer.h"
#include "business/shell/settings_window_hooks.h"
#include "business/trade/symbol_map.h"
#include "business/trade/symbol_model.h"
#include "core/languages/message_utils.h"
#include "core/utils/string_utils.h"
#include "res/asset_image.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/hover_image_widget.h"
#include "ui_kit/widgets/list_search_widget.h"
#include "ui_kit/widgets/number_text_input_formatter.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/system_utils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An image that answers taps, optionally mirrored in right-to-left layouts.
class MarkImage : public HoverWidget
{
public:
    MarkImage(QString path, int size, bool mirror, QWidget *parent = nullptr)
        : HoverWidget(parent)
        , m_path(std::move(path))
        , m_mirror(mirror)
    {
        setFixedSize(size, size);
        setCursor(Qt::PointingHandCursor);
    }
    void setPath(const QString &path)
    {
        m_path = path;
        update();
    }
    const QString &path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AssetImageOptions options;
        // The mirror flag takes effect only in a right-to-left layout, and the direction is read
        // at each paint.
        options.mirrored = m_mirror && layoutDirection() == Qt::RightToLeft;
        AssetImage::paint(painter, QRectF(rect()), m_path, options);
    }

private:
    QString m_path;
    bool m_mirror;
};

TextStyle roleOr(const std::optional<TextStyle> &role, double size)
{
    // A role that the theme does not define gives a default TextStyle, which still gets the size.
    TextStyle style = role.value_or(TextStyle{});
    style.fontSize = size;
    return style;
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------

QLabel *OrderEntryViews::label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    // A style without a colour keeps the label's own text colour from its palette.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

TextStyle OrderEntryViews::titleMedium()
{
    return roleOr(CurrentTheme::data().textTheme.titleMedium, 15).withFontWeight(400);
}

TextStyle OrderEntryViews::labelMedium()
{
    return roleOr(CurrentTheme::data().textTheme.labelMedium, 15);
}

TextStyle OrderEntryViews::bodyMedium()
{
    return roleOr(CurrentTheme::data().textTheme.bodyMedium, 14)
        .withFontFamily(QStringLiteral("Trebuchet_MS"));
}

TextStyle OrderEntryViews::displayMedium()
{
    return roleOr(CurrentTheme::data().primaryTextTheme.displayMedium, 14)
        .withFontFamily(QStringLiteral("Roboto_Regular"));
}

TextStyle OrderEntryViews::muted(double size)
{
    TextStyle style;
    style.fontSize = size;
    // The colour is picked for the theme at the time of the call; a label made from the style
    // keeps it until it is given a new one.
    style.color = PlaceOrderColors::mutedText(CurrentTheme::isDark());
    return style;
}

// ---- CommonHoverTapImage ---------------------------------------------------------------

CommonHoverTapImage::CommonHoverTapImage(Images images, std::function<void()> onTap, QWidget *parent)
    : HoverWidget(parent)
    , m_images(std::move(images))
{
    // The tap area is 28 square, while paintEvent draws the image 20 square, which leaves a margin
    // of 4 on each side.
    setFixedSize(28, 28);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
}

// Changes the picture only. A tap still reaches the callback, so the callback has to decide
// whether it counts, as onStepperTap does.
void CommonHoverTapImage::setActive(bool enabled)
{
    if (m_enabled != enabled) {
        m_enabled = enabled;
        update();
    }
}

QString CommonHoverTapImage::currentImage() const
{
    // Hover comes first, so the enabled flag chooses only between the two pictures shown without
    // the pointer.
    if (isHovered()) {
        return m_images.hover;
    }
    return m_enabled ? m_images.normal : m_images.disabled;
}

void CommonHoverTapImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    AssetImageOptions options;
    options.fit = ImageFit::cover;
    const QRectF box((width() - 20) / 2.0, (height() - 20) / 2.0, 20, 20);
    AssetImage::paint(painter, box, currentImage(), options);
}

// ---- StepperOperateWidget ---------------------------------------------------------

StepperOperateWidget::StepperOperateWidget(StepperOperateArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    // m_args is already set at this point, which the callbacks and typing rules below rely on:
    // they read it each time they run and hold no copy of their own.
    setFixedSize(int(m_args.width), kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    m_minus = new CommonHoverTapImage(
        {DesktopImages::numSubtractImage(), DesktopImages::numSubtractHoverImage(),
         DesktopImages::numSubtractDisableImage()},
        [this] { onStepperTap(false); }, this);
    m_minus->setObjectName(QStringLiteral("stepperMinus"));
    m_plus = new CommonHoverTapImage(
        {DesktopImages::numAddImage(), DesktopImages::numAddHoverImage(),
         DesktopImages::numAddDisableImage()},
        [this] { onStepperTap(true); }, this);
    m_plus->setObjectName(QStringLiteral("stepperPlus"));
    m_minus->setAccessibleName(Message::text(QStringLiteral("decrease")));
    m_plus->setAccessibleName(Message::text(QStringLiteral("increase")));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("stepperField"));
    // Tab reads the stepper as it stands: minus, the field, plus.
    QWidget::setTabOrder(m_minus, m_field);
    QWidget::setTabOrder(m_field, m_plus);
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setPlaceholderText(m_args.hintText);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field must be transparent for the rounded fill that paintEvent draws on this widget to
    // show through.
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    // The typing rules are read at every edit: a new symbol's digits apply at once.
    TextInputFormatter::attach(m_field, {std::make_shared<FollowingFormatter>([this] {
                                   return numberFieldFormatters(m_args.interDecimal, kMaxCharacters);
                               })});
    // textEdited comes from the user's edits and not from setText. The regrouping in eventFilter
    // and the rewriting in setStep therefore stay silent, and toSetValue has to call report()
    // itself.
    connect(m_field, &QLineEdit::textEdited, this, [this] { report(); });
    // Return gives up the focus, and the resulting FocusOut brings the grouped text back through
    // eventFilter.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_field->clearFocus(); });
    m_field->installEventFilter(this);
    row->addWidget(m_minus);
    row->addWidget(m_field, 1);
    row->addWidget(m_plus);
    // Without a price, or with a zero one, the field stays empty and shows its hint text. The
    // first text is set without a report to the owner.
    if (m_args.initValue && !m_args.initValue->isZero()) {
        setTextByPrice(m_args.initValue);
    }
    applyStyle();
}

std::optional<Decimal> StepperOperateWidget::value() const
{
    // A text that does not parse gives no value, which is how an empty field differs from a price.
    // With 5 decimals, "1.1" is read as 1.10000.
    const std::optional<Decimal> read = Decimal::parse(m_field->text());
    if (!read) {
        return std::nullopt;
    }
    // Fewer decimals than the field's are the same price; more are never
    // rounded away (no trader can type them).
    return read->decimals() < m_args.interDecimal ? read->atDecimals(m_args.interDecimal) : *read;
}

double StepperOperateWidget::editPrice() const
{
    const std::optional<Decimal> current = value();
    // An empty field and a zero price both give 0 here; value() tells them apart.
    return current ? current->toDouble() : 0;
}

void StepperOperateWidget::setStyleType(StepperOperateStyleType style)
{
    if (m_args.styleType != style) {
        m_args.styleType = style;
        applyStyle();
    }
}

void StepperOperateWidget::setStep(Decimal interGapValue, int interDecimal, Decimal originPrice)
{
    // Read before the new digits are stored, so the price is taken as it stood under the old ones.
    // Going from 3 to 5 digits turns 1.100 into 1.10000; going from 5 to 3 keeps all five, because
    // priceText only adds decimals. The new step and origin count from the next tap on, and the
    // owner gets no report.
    const std::optional<Decimal> shown = value();
    const bool digitsChanged = interDecimal != m_args.interDecimal;
    m_args.interGapValue = interGapValue;
    m_args.interDecimal = interDecimal;
    m_args.originPrice = originPrice;
    if (digitsChanged && shown) {
        setTextByPrice(shown);
    }
}

void StepperOperateWidget::applyStyle()
{
    const bool active = m_args.styleType == StepperOperateStyleType::enable;
    m_minus->setActive(active);
    m_plus->setActive(active);
    const ThemeData &theme = CurrentTheme::data();
    // The style's own colour is used only when the stepper is active; otherwise the muted colour
    // replaces it, whatever the theme's role says.
    TextStyle style =
        active ? roleOr(theme.primaryTextTheme.displaySmall, 16)
               : roleOr(theme.textTheme.labelLarge, 16).withFontFamily(QStringLiteral("Trebuchet_MS"));
    m_field->setFont(style.font(font()));
    QPalette palette = m_field->palette();
    const QColor text =
        active ? style.colorOr(palette.color(QPalette::Text)) : PlaceOrderColors::mutedText(theme.isDark());
    palette.setColor(QPalette::Text, text);
    m_field->setPalette(palette);
    // The fill in paintEvent depends on the style type too, so the whole widget is repainted and
    // not just the field.
    update();
}

QString StepperOperateWidget::priceText(const Decimal &value, int decimals, bool grouped)
{
    // Zero stands for no price and gives an empty text, so the hint shows again. Other values are
    // only filled up: 1234.5 at 2 decimals becomes 1234.50, and 1.23456 at 2 decimals keeps its
    // five.
    if (value.isZero()) {
        return QString();
    }
    return (value.decimals() < decimals ? value.atDecimals(decimals) : value).text(grouped);
}

void StepperOperateWidget::setTextByPrice(const std::optional<Decimal> &value)
{
    // Grouping is left out while the field has the focus, because the typing rules of
    // numberFieldFormatters have no comma among their characters.
    m_field->setText(value ? priceText(*value, m_args.interDecimal, !m_field->hasFocus()) : QString());
}

void StepperOperateWidget::report()
{
    if (m_args.onValueChanged) {
        // The owner gets the value read back from the field, not the one a caller passed in, so a
        // price that ended up as an empty text arrives as no value.
        m_args.onValueChanged(value());
    }
}

void StepperOperateWidget::toSetValue(const std::optional<Decimal> &value)
{
    setTextByPrice(value);
    report();
}

void StepperOperateWidget::onStepperTap(bool plus)
{
    // The buttons still deliver taps in the other styles, since setActive changes only their
    // picture; this check is what stops them.
    if (m_args.styleType != StepperOperateStyleType::enable) {
        return;
    }
    if (SystemUtils::isDuplicatedClick(500, 0)) {
        return;
    }
    // An empty or zero field counts from the origin price, so the first tap lands next to the
    // quote. With an origin of 1.10000 and a step of 0.0010, plus gives 1.10100.
    Decimal base = value().value_or(Decimal());
    if (base.isZero()) {
        base = m_args.originPrice;
    }
    Decimal result = plus ? base + m_args.interGapValue : base - m_args.interGapValue;
    // A price is never stepped below zero: 0.0005 less 0.0010 becomes zero, which setTextByPrice
    // shows as an empty field. The next tap then starts from the origin price again.
    if (!(result > Decimal())) {
        result = Decimal();
    }
    toSetValue(result.decimals() < m_args.interDecimal ? result.atDecimals(m_args.interDecimal) : result);
    // Giving up the focus and writing the text once more leaves the price in its grouped form.
    // Neither step reports again, because toSetValue has already done so.
    m_field->clearFocus();
    setTextByPrice(value());
}

bool StepperOperateWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The base class sees the event first, and its answer is returned at the end, so the field
        // still handles the focus change itself.
        const bool result = QWidget::eventFilter(watched, event);
        const std::optional<Decimal> current = value();
        // The field's focus flag is already the new one here. The value
        // itself never changes: only its grouping does.
        m_field->setText(current ? priceText(*current, m_args.interDecimal, event->type() == QEvent::FocusOut)
                                 : QString());
        return result;
    }
    return QWidget::eventFilter(watched, event);
}

void StepperOperateWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = CurrentTheme::isDark();
    // Only the disable style takes the background of the theme's scaffold; enable and normal share
    // the field's fill and differ in their text and buttons.
    const QColor fill = m_args.styleType == StepperOperateStyleType::disable
                            ? CurrentTheme::data().scaffoldColor
                            : PlaceOrderColors::fieldFill(dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

// ---- StepperOperateRowWidget -------------------------------------------------------------

namespace {

// Step, decimals and base of a price row: from the symbol's digits, pip and
// quote and the price-increment setting (6 digits, a pip of 1 and no quote
// without a symbol).
struct StepSettings
{
    Decimal step;
    int digits = 6;
    // The price from which a tap on plus or minus counts while the field is empty.
    Decimal origin;
};

StepSettings stepSettingsFor(const SymbolMap *symbols, const QString &symbol, PlaceOrdersItemType kind,
                             int priceIncrement)
{
    const SymbolModelPtr model = symbolModelIn(symbols, symbol);
    StepSettings settings;
    settings.digits = model ? model->digits() : 6;
    const int pipDecimals = model ? std::max(model->pipDecimals(), 0) : 0;
    // The increment counts units of the last pip decimal: 10 with 4 pip decimals is a step of
    // 0.0010. Negative pip decimals are treated as 0.
    settings.step = Decimal::fromUnits(priceIncrement, pipDecimals);
    // A quote that cannot be turned into a Decimal becomes zero, the same as having no symbol.
    const auto quote = [&](double price) {
        return Decimal::fromDouble(price, settings.digits).value_or(Decimal());
    };
    const Decimal bid = model ? quote(model->bid()) : Decimal();
    const Decimal ask = model ? quote(model->ask()) : Decimal();
    // The two bounds start one step outside the quote. With a bid of 1.10000, an ask of 1.10020
    // and a step of 0.0010, the upper bound starts at 1.10120 and the lower at 1.09900; a stop
    // loss starts at the ask and the remaining kinds at the bid.
    switch (kind) {
    case PlaceOrdersItemType::sl:
        settings.origin = ask;
        break;
    case PlaceOrdersItemType::upperBound:
        settings.origin = ask + settings.step;
        break;
    case PlaceOrdersItemType::lowerBound:
        settings.origin = bid - settings.step;
        break;
    default:
        settings.origin = bid;
        break;
    }
    // Fills the origin up to the symbol's digits. Taking the larger of the two counts avoids
    // cutting decimals that the step brought in.
    settings.origin = settings.origin.atDecimals(std::max(settings.digits, settings.origin.decimals()));
    return settings;
}

} // namespace

StepperOperateRowWidget::StepperOperateRowWidget(const SettingsDataManager &accountSettings,
                                                 StepperOperateRowArgs args, QWidget *parent)
    : QWidget(parent)
    , m_settings(accountSettings)
    , m_args(std::move(args))
{
    // The counter gives each row a key of its own, so the destructor removes just this row's
    // listener while other rows stay subscribed. It has no locking, which is enough because
    // widgets are made on the GUI thread.
    static int serial = 0;
    m_listenerKey = QStringLiteral("StepperOperateRowWidget#%1").arg(++serial);
    setFixedSize(kWidth, StepperOperateWidget::kHeight);
    const PlaceOrdersItemPtr &item = m_args.itemModel;
    // A row whose item already carries a price other than zero starts switched on.
    m_selected = item && item->number && !item->number->isZero();
    // Kept beside the item's number, which is emptied when the radio is switched off, so that
    // switching it on again can bring the price back.
    m_savedValue = item ? item->number : std::nullopt;
    m_priceInc = m_settings.priceIncrementOrDefault();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // m_radio is set only in this branch, so later uses of it have to check showRadio first.
    if (m_args.showRadio) {
        auto *radio = new MarkImage(m_selected ? DesktopImages::commonRadioSelect()
                                               : DesktopImages::commonRadioUnSelect(),
                                    18, false, this);
        radio->setObjectName(QStringLiteral("stepperRadio"));
        radio->setAccessibleName(m_args.title);
        radio->setOnTap([this] { toggleRadio(); });
        // A check box to assistive tools: the mark turns the row's price on and off.
        radio->setAccessibleRole(QAccessible::CheckBox);
        radio->setAccessibleChecked([this] { return m_selected; });
        m_radio = radio;
        row->addWidget(radio);
        row->addSpacing(6);
    }
    TextStyle titleStyle = m_args.titleStyle.value_or(m_args.styleType == StepperOperateStyleType::disable
                                                          ? OrderEntryViews::labelMedium()
                                                          : OrderEntryViews::titleMedium());
    QLabel *title = OrderEntryViews::label(m_args.title, titleStyle, this);
    row->addWidget(title);
    row->addStretch(1);

    // The field is made with the symbol's digits: its first text already has them.
    const StepSettings settings = stepSettingsFor(
        m_args.symbols, m_args.symbol, item ? item->itemType : PlaceOrdersItemType::limitPrice, m_priceInc);
    StepperOperateArgs stepper;
    stepper.styleType = innerStyle();
    // The given content wins over the item's number. The stepper does not report its first text,
    // so the item is not changed by this.
    stepper.initValue = m_args.content ? m_args.content : (item ? item->number : std::nullopt);
    stepper.interGapValue = settings.step;
    stepper.interDecimal = settings.digits;
    stepper.originPrice = settings.origin;
    stepper.onValueChanged = [this](const std::optional<Decimal> &value) {
        onValue(value);
    };
    m_stepper = new StepperOperateWidget(stepper, this);
    m_stepper->field()->setAccessibleName(m_args.title);
    row->addWidget(m_stepper);

    m_settings.changes().on<QString>(m_listenerKey, this, [this](const QString &text) {
        if (text == SettingsEvent::settingsOrderEntryValueChanged) {
            // The event carries no value, so the setting is read again and compared; a change that
            // leaves the increment alone does not touch the stepper.
            const int increment = m_settings.priceIncrementOrDefault();
            if (increment != m_priceInc) {
                m_priceInc = increment;
                applyStepSettings();
            }
        }
    });
}

StepperOperateRowWidget::~StepperOperateRowWidget()
{
    // The key is the one made in the constructor. The settings are held by reference and are used
    // here, so they must outlive the row.
    m_settings.changes().off<QString>(m_listenerKey);
}

StepperOperateStyleType StepperOperateRowWidget::innerStyle() const
{
    // Without a radio the row keeps the style it was given. With one, the radio alone decides
    // between enable and normal, and a disable style from the arguments is not passed on to the
    // stepper.
    if (!m_args.showRadio) {
        return m_args.styleType;
    }
    return m_selected ? StepperOperateStyleType::enable : StepperOperateStyleType::normal;
}

void StepperOperateRowWidget::applyStepSettings()
{
    // The origin is taken from the quote at the moment of this call. Later quotes do not move it
    // until the increment or the symbol changes.
    const StepSettings settings = stepSettingsFor(
        m_args.symbols, m_args.symbol,
        m_args.itemModel ? m_args.itemModel->itemType : PlaceOrdersItemType::limitPrice, m_priceInc);
    m_stepper->setStep(settings.step, settings.digits, settings.origin);
}

void StepperOperateRowWidget::onValue(const std::optional<Decimal> &value)
{
    // The item is written before onChanged, because the callback is given the item and reads the
    // new price from it. An emptied field stores no value in both places.
    if (m_args.itemModel) {
        m_args.itemModel->number = value;
        m_savedValue = value;
    }
    if (m_args.onChanged) {
        m_args.onChanged(m_args.itemModel);
    }
}

void StepperOperateRowWidget::toggleRadio()
{
    if (!m_args.showRadio) {
        return;
    }
    m_selected = !m_selected;
    static_cast<MarkImage *>(m_radio)->setPath(m_selected ? DesktopImages::commonRadioSelect()
                                                          : DesktopImages::commonRadioUnSelect());
    m_stepper->setStyleType(innerStyle());
    // Switching off empties the item's number but leaves the field's text and m_savedValue alone.
    // A row with 1.25 therefore gives its owner no price while off and 1.25 again once it is
    // switched back on.
    if (m_args.itemModel) {
        if (m_selected) {
            m_args.itemModel->number = m_savedValue;
        } else {
            m_args.itemModel->number.reset();
        }
    }
    if (m_args.onChanged) {
        m_args.onChanged(m_args.itemModel);
    }
}

void StepperOperateRowWidget::resetForSymbol(const QString &symbol, const std::optional<Decimal> &content)
{
    m_args.symbol = symbol;
    // A row with a radio ignores the content: it ends up switched off and empty, with no saved
    // price from the previous symbol that a later tap could restore.
    if (m_args.showRadio) {
        applyStepSettings();
        m_selected = false;
        static_cast<MarkImage *>(m_radio)->setPath(DesktopImages::commonRadioUnSelect());
        m_savedValue.reset();
        if (m_args.itemModel) {
            // Clearing the field by code raises no report, so the item has to be emptied here. The
            // owner's onChanged is not called in either branch of this method.
            m_args.itemModel->number.reset();
        }
        m_stepper->field()->clear();
        m_stepper->setStyleType(StepperOperateStyleType::normal);
        return;
    }
    // The old text goes first, so nothing of the old symbol's digits is kept.
    m_stepper->field()->clear();
    applyStepSettings();
    // Read after applyStepSettings, so these are the new symbol's digits. Content with fewer
    // decimals is filled up, 1.5 at 5 digits giving 1.50000, and content with more is kept as it
    // is.
    const int digits = m_stepper->interDecimal();
    const std::optional<Decimal> price =
        content
            ? std::optional<Decimal>(content->decimals() < digits ? content->atDecimals(digits) : *content)
            : std::nullopt;
    m_args.content = price;
    m_stepper->field()->setText(price ? price->text(true) : QString());
    if (m_args.itemModel) {
        m_args.itemModel->number = price;
    }
}

// ---- OrderLimitStopButton -------------------------------------------------------------------

QString sellTitleKey(OrderLimitStopType type)
{
    // Indexed by the enum's numeric value, so the keys must stand in the order of the
    // OrderLimitStopType enumerators. A new enumerator needs an entry here and in buyTitleKey, or
    // at() goes out of range.
    static const QStringList keys = {QStringLiteral("sell_limit"), QStringLiteral("sell_stop"),
                                     QStringLiteral("sell_threshold")};
    return keys.at(int(type));
}

QString buyTitleKey(OrderLimitStopType type)
{
    static const QStringList keys = {QStringLiteral("buy_limit"), QStringLiteral("buy_stop"),
                                     QStringLiteral("buy_threshold")};
    return keys.at(int(type));
}

OrderLimitStopButton::OrderLimitStopButton(OrderLimitStopType type, std::function<void(OrderSide)> onPressed,
                                           QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(46);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    // SELL stays on the left in every language.
    setLayoutDirection(Qt::LeftToRight);
    CommonHoverButtonArgs sell;
    sell.title = Message::text(sellTitleKey(type));
    sell.height = 46;
    sell.onTap = [onPressed] {
        if (onPressed) {
            onPressed(OrderSide::sell);
        }
    };
    // Copied from the sell arguments so that both buttons share the height; only the title and the
    // tap differ.
    CommonHoverButtonArgs buy = sell;
    buy.title = Message::text(buyTitleKey(type));
    buy.onTap = [onPressed] {
        if (onPressed) {
            onPressed(OrderSide::buy);
        }
    };
    m_sell = new CommonHoverButton(sell, this);
    m_sell->setObjectName(QStringLiteral("placeSell"));
    m_buy = new CommonHoverButton(buy, this);
    m_buy->setObjectName(QStringLiteral("placeBuy"));
    m_sell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_buy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_sell, 1);
    row->addWidget(m_buy, 1);
}

bool OrderLimitStopButton::sellEnabled(PlaceOrderButtonDisableType type)
{
    // The disable type names the side that is switched off, and sell is the left button. So right
    // leaves sell usable, left leaves buy usable, na leaves both, and another value switches off
    // both.
    return type == PlaceOrderButtonDisableType::na || type == PlaceOrderButtonDisableType::right;
}

bool OrderLimitStopButton::buyEnabled(PlaceOrderButtonDisableType type)
{
    return type == PlaceOrderButtonDisableType::na || type == PlaceOrderButtonDisableType::left;
}

void OrderLimitStopButton::resizeEvent(QResizeEvent *)
{
    // Two buttons share the width with 8 px between them and at both ends.
    const int half = std::max(0, (width() - 24) / 2);
    m_sell->setFixedWidth(half);
    m_buy->setFixedWidth(half);
}

void OrderLimitStopButton::setDisableType(PlaceOrderButtonDisableType type)
{
    m_disable = type;
    m_sell->setButtonEnabled(sellEnabled(type));
    m_buy->setButtonEnabled(buyEnabled(type));
}

// ---- OrderOptionsWidget -------------------------------------------------------------------

OrderOptionsWidget::OrderOptionsWidget(PlaceOrdersItemPtr tifItem, PlaceOrdersItemPtr partialFillsItem,
                                       std::function<void(bool)> onExpand, QWidget *parent)
    : QWidget(parent)
    , m_tif(std::move(tifItem))
    , m_partialFills(std::move(partialFillsItem))
    , m_onExpand(std::move(onExpand))
{
    // The marks start from what the items hold. Without a duration item the IOC mark is the
    // selected one, since the flag is then false.
    m_isGTC = m_tif && m_tif->tif == TimeInForce::GTC;
    m_partFill = m_partialFills && m_partialFills->execInst == ExecInst::PartialFill;

    const bool dark = CurrentTheme::isDark();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 0, 15, 0);
    column->setSpacing(0);
    auto *header = new HoverWidget(this);
    header->setObjectName(QStringLiteral("optionsHeader"));
    header->setFixedHeight(35);
    header->setCursor(Qt::PointingHandCursor);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    TextStyle titleStyle = roleOr(CurrentTheme::data().primaryTextTheme.labelLarge, 15)
                               .withFontFamily(QStringLiteral("Roboto_Medium"))
                               .withColor(PlaceOrderColors::sectionTitle(dark));
    headerRow->addWidget(
        OrderEntryViews::label(Message::text(QStringLiteral("options")), titleStyle, header));
    headerRow->addStretch(1);
    m_arrow =
        new HoverImageWidget({DesktopImages::commonExpandDown(), 20, 20, false, std::nullopt, {}}, header);
    headerRow->addWidget(m_arrow);
    header->setOnTap([this] { toggleExpanded(); });
    column->addWidget(header);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 8, 0, 12);
    body->setSpacing(0);
    auto *durationRow = new QHBoxLayout;
    const TextStyle textStyle = OrderEntryViews::displayMedium();
    QLabel *duration = OrderEntryViews::label(Message::text(QStringLiteral("duration")), textStyle, m_body);
    duration->setFixedWidth(118);
    duration->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    durationRow->addWidget(duration);
    auto *choices = new QVBoxLayout;
    choices->setSpacing(8);
    // Builds one choice and hands its mark out through the pointer, so refresh() can change the
    // picture later. The key serves as both message key and object name. The mark lets the pointer
    // through, so a tap on it reaches the line.
    const auto choiceLine = [&](const QString &key, bool mirror, QWidget **mark,
                                std::function<void()> onTap) {
        auto *line = new HoverWidget(m_body);
        line->setObjectName(key);
        line->setFixedHeight(20);
        line->setCursor(Qt::PointingHandCursor);
        auto *lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        lineRow->setSpacing(8);
        auto *image = new MarkImage(QString(), 18, mirror, line);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        *mark = image;
        lineRow->addWidget(image);
        lineRow->addWidget(OrderEntryViews::label(Message::text(key), textStyle, line));
        lineRow->addStretch(1);
        line->setOnTap(std::move(onTap));
        choices->addWidget(line);
    };
    choiceLine(QStringLiteral("gtc"), false, &m_gtcMark, [this] { chooseGTC(true); });
    choiceLine(QStringLiteral("ioc"), false, &m_iocMark, [this] { chooseGTC(false); });
    choiceLine(QStringLiteral("allow_partial_fills"), true, &m_partMark, [this] { togglePartialFills(); });
    durationRow->addLayout(choices, 1);
    body->addLayout(durationRow);
    body->addSpacing(34);
    auto *marketRow = new QHBoxLayout;
    QLabel *market =
        OrderEntryViews::label(Message::text(QStringLiteral("behavior_type_market")), textStyle, m_body);
    market->setFixedWidth(118);
    marketRow->addWidget(market);
    marketRow->addWidget(OrderEntryViews::label(QStringLiteral("DUZO"), textStyle, m_body), 1);
    body->addLayout(marketRow);
    column->addWidget(m_body);
    // The marks were made with an empty path and get their first picture here; this also gives the
    // body its first visibility.
    refresh();
}

void OrderOptionsWidget::refresh()
{
    m_body->setVisible(m_innerShow);
    m_arrow->setImagePath(m_innerShow ? DesktopImages::commonExpandUp() : DesktopImages::commonExpandDown());
    // These casts hold because choiceLine stores nothing but MarkImage objects in the three mark
    // pointers. All pictures follow from the flags, so each change sets its flag and then calls
    // this method.
    static_cast<MarkImage *>(m_gtcMark)->setPath(m_isGTC ? DesktopImages::commonCircularSelected()
                                                         : DesktopImages::commonCircularUnselected());
    static_cast<MarkImage *>(m_iocMark)->setPath(!m_isGTC ? DesktopImages::commonCircularSelected()
                                                          : DesktopImages::commonCircularUnselected());
    static_cast<MarkImage *>(m_partMark)
        ->setPath(m_partFill ? DesktopImages::commonRadioSelect() : DesktopImages::commonRadioUnSelect());
}

void OrderOptionsWidget::toggleExpanded()
{
    m_innerShow = !m_innerShow;
    // The body is shown or hidden before the callback runs, so an owner that measures the widget
    // there already finds the new state.
    refresh();
    if (m_onExpand) {
        m_onExpand(m_innerShow);
    }
}

void OrderOptionsWidget::chooseGTC(bool gtc)
{
    // The widget keeps its own flag next to the item, so the choice still shows when there is no
    // item to write to. Choosing the selected line again changes nothing.
    if (m_tif) {
        m_tif->tif = gtc ? TimeInForce::GTC : TimeInForce::IOC;
    }
    m_isGTC = gtc;
    refresh();
}

void OrderOptionsWidget::togglePartialFills()
{
    m_partFill = !m_partFill;
    if (m_partialFills) {
        // Switching partial fills off does not clear the item but sets it to AllOrNone.
        m_partialFills->execInst = m_partFill ? ExecInst::PartialFill : ExecInst::AllOrNone;
    }
    refresh();
}

// ---- OrderSymbolSelectorWidget ----------------------------------------------------------------

OrderSymbolSelectorWidget::OrderSymbolSelectorWidget(QString symbol, const SymbolMap *symbols,
                                                     std::function<void(const QString &)> onChanged,
                                                     bool enabled, QWidget *parent,
                                                     const SettingsWindowHooks *settingsWindow)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_symbols(symbols)
    , m_onChanged(std::move(onChanged))
    , m_enabled(enabled)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 12, 15, 12);
    row->setSpacing(0);
    auto *nameRow = new HoverWidget(this);
    nameRow->setObjectName(QStringLiteral("symbolSelectorName"));
    nameRow->setFixedHeight(22);
    m_nameRow = nameRow;
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(2);
    TextStyle style = (enabled ? OrderEntryViews::titleMedium() : OrderEntryViews::labelMedium())
                          .withFontFamily(QStringLiteral("Trebuchet_MS"));
    m_name = OrderEntryViews::label(m_symbol, style, nameRow);
    nameLayout->addWidget(m_name);
    auto *arrow =
        new MarkImage(enabled ? DesktopImages::commonDropdown() : DesktopImages::commonDropdownDisable(), 22,
                      true, nameRow);
    // The arrow lets the pointer through, so that a press on it counts as a tap on the whole name
    // row.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLayout->addWidget(arrow);
    if (enabled) {
        nameRow->setCursor(Qt::PointingHandCursor);
        nameRow->setOnTap([this] { openList(); });
    }
    row->addWidget(nameRow);
    row->addStretch(1);
    // The order-entry page of the settings window, as a dialog over the window.
    auto *settings = new HoverImageWidget({DesktopImages::marketSetup(), 18, 18, false, std::nullopt,
                                           [this, settingsWindow] {
                                               if (settingsWindow && settingsWindow->showOrderSettings) {
                                                   settingsWindow->showOrderSettings(this);
                                               }
                                           }},
                                          this);
    settings->setCursor(Qt::PointingHandCursor);
    settings->setObjectName(QStringLiteral("symbolSelectorSettings"));
    settings->setAccessibleName(Message::text(QStringLiteral("menu_settings")));
    connect(settings, &HoverWidget::hoveredChanged, settings, [settings](bool hovered) {
        settings->setImagePath(hovered ? DesktopImages::placeOrderSetting() : DesktopImages::marketSetup());
    });
    row->addWidget(settings);
}

OrderSymbolSelectorWidget::~OrderSymbolSelectorWidget()
{
    // The callbacks of an open list capture this widget, so the list has to go before the widget
    // does.
    closeList();
}

void OrderSymbolSelectorWidget::setSymbol(const QString &symbol)
{
    // Only the shown name changes; onChanged is not called. Picking from the list works the other
    // way round: it calls onChanged and leaves the name alone, so the owner has to answer with
    // setSymbol.
    m_symbol = symbol;
    m_name->setText(symbol);
}

QStringList OrderSymbolSelectorWidget::candidates() const
{
    QStringList names = m_symbols ? m_symbols->keys() : QStringList();
    names.removeDuplicates();
    names.sort();
    return names;
}

void OrderSymbolSelectorWidget::openList()
{
    // A list that is already open stays as it is instead of getting a second overlay on top.
    if (m_overlay || !m_enabled) {
        return;
    }
    const QStringList names = candidates();
    ListSearchWidgetArgs args;
    args.items = names;
    args.selectedItem = m_symbol;
    args.width = 126;
    args.height = 240;
    // The lambda holds its own copy of the names, so the index still fits the list as it was shown
    // even if the symbol map has changed since. The name is picked out before the list closes, and
    // the owner hears of it only afterwards. An index out of range just closes the list.
    args.onSelected = [this, names](int index) {
        const QString picked = index >= 0 && index < names.size() ? names.at(index) : QString();
        closeList();
        if (!picked.isEmpty() && m_onChanged) {
            m_onChanged(picked);
        }
    };
    auto *list = new ListSearchWidget(args);
    list->setObjectName(QStringLiteral("symbolSelectorList"));
    auto *layer = new OrderDropDownLayer(list, [this] { closeList(); });
    m_overlay = OverlayLayer::open(this, layer);
    if (!m_overlay) {
        return;
    }
    m_overlay->setObjectName(QStringLiteral("symbolSelectorOverlay"));
    // Under the name line, its start edge on the line's start edge.
    const QPoint topLeft = m_nameRow->mapTo(m_overlay->window(), QPoint(0, 0));
    // The name row is not inside the overlay, so its corner is taken to window coordinates first
    // and from there into the overlay's.
    const QPoint origin = m_overlay->mapFrom(m_overlay->window(), topLeft);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // From right to left the right edges line up instead. The 126 is the list's width from above,
    // so the two have to change together.
    const int left = rtl ? origin.x() + m_nameRow->width() - 126 : origin.x();
    // The name row is 22 high, which leaves a gap of 2 above the list. Near the window's edge
    // placeChild moves the list back inside.
    layer->placeChild(QPoint(left, origin.y() + 24));
}

void OrderSymbolSelectorWidget::closeList()
{
    if (OverlayLayer *layer = m_overlay) {
        // The member is emptied before close(), so a call that comes back here while the overlay
        // is closing finds nothing left to do.
        m_overlay = nullptr;
        layer->close();
    }
}
