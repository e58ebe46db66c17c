/*
 * Builds the controls of the desktop order form: number steppers, titled stepper rows, the sell
 * and buy pair, a collapsible options block and a symbol picker. Rows and the options block share
 * their item objects with the owner and write each change into the item's text. A typed or stepped
 * number goes from the line edit through report() to the row's onValue(), which stores it before
 * calling onChanged. Text set from code does not raise textEdited, so code that wants listeners
 * told must call report() itself.
 */
#include "business/place_orders/desktop/order_entry_controls.h"

#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/place_orders/desktop/order_drop_down_layer.h"
#include "business/settings/settings_page_desktop.h"
#include "business/trade/data/symbol_map.h"
#include "business/trade/data/symbol_model.h"
#include "common/languages/message_utils.h"
#include "common/mds/business_event_bus.h"
#include "common/utils/desktop/system_utils.h"
#include "common/utils/string_utils.h"
#include "common/widgets/common_hover_button.h"
#include "common/widgets/filtering_text_input_formatter.h"
#include "common/widgets/hover_image_widget.h"
#include "common/widgets/list_search_widget.h"
#include "common/widgets/number_text_input_formatter.h"
#include "common/widgets/overlay_layer.h"
#include "res/asset_image.h"
#include "res/colors/place_order_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"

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
        // The path is read at paint time, so storing it and asking for a repaint is enough.
        m_path = path;
        update();
    }
    const QString &path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AssetImageOptions options;
        // Direction is looked up at each paint, so a widget moved into a right-to-left layout
        // flips on its next repaint. Images created with mirror false, such as the radio mark,
        // keep their shape in both directions.
        options.mirrored = m_mirror && layoutDirection() == Qt::RightToLeft;
        AssetImage::paint(painter, QRectF(rect()), m_path, options);
    }

private:
    QString m_path;
    bool m_mirror;
};

// Takes a text role from the theme, or a blank style when the theme leaves the role out. The size
// passed in replaces the theme's size in both cases.
TextStyle roleOr(const std::optional<TextStyle> &role, double size)
{
    TextStyle style = role.value_or(TextStyle{});
    style.fontSize = size;
    return style;
}

// Turns display text into a number, with 0 for missing, empty, unreadable, infinite or NaN text.
// The callers therefore treat 0 as "no price": "1,234.5" gives 1234.5, while "" gives 0.
double readNumber(const std::optional<QString> &text)
{
    if (!text) {
        return 0;
    }
    QString bare = *text;
    bare.remove(u',');
    bool ok = false;
    const double value = bare.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The shortest text that reads back to the same double, always with a point
// or an exponent (1 is "1.0").
QString shortestNumberText(double value)
{
    // Seventeen significant digits are enough to restore any finite double, so this is the
    // fallback if no shorter form matches in the loop.
    QString text = QString::number(value, 'g', 17);
    // Tries one more digit each round and stops at the first text that parses back to the same
    // value: 0.1 stops at one digit, 1.25 at three.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // The 'g' format writes 1 as "1", which gains ".0" here. It writes 100 at one digit as
    // "1e+02", which already has an exponent and is left alone.
    if (!text.contains(u'.') && !text.contains(u'e')) {
        text += QStringLiteral(".0");
    }
    return text;
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------

QLabel *OrderEntryViews::label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    // A style without a colour keeps the label's own text colour instead of turning black or
    // invalid.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

TextStyle OrderEntryViews::titleMedium()
{
    // Size and weight are pinned here, so the theme's own values for them have no effect on row
    // titles.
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
    // This role comes from primaryTextTheme, unlike the three styles above, which read textTheme.
    return roleOr(CurrentTheme::data().primaryTextTheme.displayMedium, 14)
        .withFontFamily(QStringLiteral("Roboto_Regular"));
}

// The colour is fixed for the theme in force at the call, so a label built with it does not follow
// a later theme switch by itself.
TextStyle OrderEntryViews::muted(double size)
{
    TextStyle style;
    style.fontSize = size;
    style.color = PlaceOrderColors::mutedText(CurrentTheme::isDark());
    return style;
}

// ---- CommonHoverTapImage ---------------------------------------------------------------

CommonHoverTapImage::CommonHoverTapImage(Images images, std::function<void()> onTap, QWidget *parent)
    : HoverWidget(parent)
    , m_images(std::move(images))
{
    // The widget is 28 px wide for a 20 px image, which leaves 4 px on each side that still react
    // to hover and taps.
    setFixedSize(28, 28);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
}

// Changes the picture and nothing else. Taps still reach the onTap callback when inactive, so the
// owner has to check its own state, as onStepperTap() does.
void CommonHoverTapImage::setActive(bool enabled)
{
    if (m_enabled != enabled) {
        m_enabled = enabled;
        update();
    }
}

QString CommonHoverTapImage::currentImage() const
{
    // Hover is tested first, so it takes precedence over both the normal and the disabled picture.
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

// ---- StepperOperateWidgetDesktop ---------------------------------------------------------

StepperOperateWidgetDesktop::StepperOperateWidgetDesktop(StepperOperateArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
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
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("stepperField"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setMaxLength(kMaxCharacters);
    m_field->setPlaceholderText(m_args.hintText);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Lets the rounded background drawn by paintEvent() show behind the text.
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    // With no decimals the point itself is filtered out. Otherwise digits and points pass, and the
    // second formatter is given the number of decimals.
    if (m_args.interDecimal < 1) {
        TextInputFormatter::attach(m_field,
                                   {FilteringTextInputFormatter::allow(QRegularExpression("[0-9]"))});
    } else {
        TextInputFormatter::attach(m_field,
                                   {FilteringTextInputFormatter::allow(QRegularExpression("[0-9.]")),
                                    std::make_shared<NumberTextInputFormatter>(m_args.interDecimal)});
    }
    // textEdited fires for the user's edits and not for setText(), so regrouping the digits on a
    // focus change does not report a new value.
    connect(m_field, &QLineEdit::textEdited, this, [this] { report(); });
    // Enter gives up focus, and the FocusOut seen by eventFilter() then rewrites the text in its
    // grouped form.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_field->clearFocus(); });
    m_field->installEventFilter(this);
    row->addWidget(m_minus);
    row->addWidget(m_field, 1);
    row->addWidget(m_plus);
    // A missing or zero start value leaves the field empty, so the hint text stays visible.
    if (m_args.initValue && *m_args.initValue != 0) {
        setTextByPrice(*m_args.initValue);
    }
    applyStyle();
}

// The text in the field is the single store of the value. What comes back is the number as
// displayed, with its rounding, and 0 for an empty field.
double StepperOperateWidgetDesktop::editPrice() const
{
    return readNumber(m_field->text());
}

void StepperOperateWidgetDesktop::setStyleType(StepperOperateStyleType style)
{
    if (m_args.styleType != style) {
        m_args.styleType = style;
        applyStyle();
    }
}

// Takes effect from the next tap or the next formatting. The text already in the field is not
// rewritten here.
void StepperOperateWidgetDesktop::setStep(double interGapValue, int interDecimal, double originPrice)
{
    m_args.interGapValue = interGapValue;
    m_args.interDecimal = interDecimal;
    m_args.originPrice = originPrice;
}

// Applies the current style to buttons, font and text colour. The normal and disable styles look
// alike at this point and differ in the background chosen by paintEvent().
void StepperOperateWidgetDesktop::applyStyle()
{
    const bool active = m_args.styleType == StepperOperateStyleType::enable;
    m_minus->setActive(active);
    m_plus->setActive(active);
    const ThemeData &theme = CurrentTheme::data();
    TextStyle style =
        active ? roleOr(theme.primaryTextTheme.displaySmall, 16)
               : roleOr(theme.textTheme.labelLarge, 16).withFontFamily(QStringLiteral("Trebuchet_MS"));
    m_field->setFont(style.font(font()));
    QPalette palette = m_field->palette();
    const QColor text =
        active ? style.colorOr(palette.color(QPalette::Text)) : PlaceOrderColors::mutedText(theme.isDark());
    palette.setColor(QPalette::Text, text);
    m_field->setPalette(palette);
    update();
}

// Formats a price for the field. Zero becomes an empty string, so a cleared value brings back the
// hint rather than a "0".
QString StepperOperateWidgetDesktop::priceText(double value, int decimals, bool grouped)
{
    if (value == 0) {
        return QString();
    }
    const double scale = std::pow(10.0, decimals);
    // A nonzero value can still round to nothing at the given decimals: 0.004 with 2 decimals
    // gives 0.4, which rounds to 0. Grouping is then switched off whatever the caller asked for.
    if (std::round(value * scale) == 0) {
        return StringUtils::getDecimalPriceWithoutZeroNum(decimals, value, false);
    }
    return StringUtils::getDecimalPriceWithoutZeroNum(decimals, value, grouped);
}

void StepperOperateWidgetDesktop::setTextByPrice(double value)
{
    // Grouping is asked for while the field is not focused, so the user edits plain digits without
    // commas in the way.
    m_field->setText(priceText(value, m_args.interDecimal, !m_field->hasFocus()));
}

void StepperOperateWidgetDesktop::report()
{
    if (m_args.onValueChanged) {
        // Sends the number read back from the field, not the one a caller computed, so the
        // listener gets the value the user sees.
        m_args.onValueChanged(editPrice());
    }
}

void StepperOperateWidgetDesktop::toSetValue(double value)
{
    // The text has to be set first, because report() reads its value from the field.
    setTextByPrice(value);
    report();
}

// Handles a tap on minus or plus: picks a start value, moves it by one step, stops at zero, then
// writes and reports it.
void StepperOperateWidgetDesktop::onStepperTap(bool plus)
{
    // The buttons stay tappable in the other styles, so this check is what makes them inert.
    if (m_args.styleType != StepperOperateStyleType::enable) {
        return;
    }
    // Comes after the style check, so taps ignored above do not take part in the duplicate test.
    if (SystemUtils::isDuplicatedClick(500, 0)) {
        return;
    }
    double base = editPrice();
    // An empty field starts from the origin price. With origin 1.1 and step 0.0001, the first plus
    // gives 1.1001 and the first minus 1.0999.
    if (base == 0) {
        base = m_args.originPrice;
    }
    double result = plus ? base + m_args.interGapValue : base - m_args.interGapValue;
    // A price cannot go below zero: 0.5 less a step of 1 becomes 0, which empties the field and
    // reports 0.
    if (result <= 0) {
        result = 0;
    }
    toSetValue(result);
    // If the field had focus, toSetValue() wrote plain digits. Dropping focus and writing the same
    // value again leaves it grouped, and this second write is not reported.
    m_field->clearFocus();
    setTextByPrice(editPrice());
}

// Switches the field between plain and grouped digits as focus comes and goes. The event is not
// consumed on this account, so the line edit still does its own focus handling.
bool StepperOperateWidgetDesktop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool result = QWidget::eventFilter(watched, event);
        // The value is taken from the old text before it is replaced: "1,234.5" is read as 1234.5
        // and written back without grouping when editing starts.
        const double value = editPrice();
        // The field's focus flag is already the new one here.
        m_field->setText(priceText(value, m_args.interDecimal, event->type() == QEvent::FocusOut));
        return result;
    }
    return QWidget::eventFilter(watched, event);
}

void StepperOperateWidgetDesktop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = CurrentTheme::isDark();
    // The disable style takes the page's background colour, so the box blends into the page, while
    // normal and enable share the field colour.
    const QColor fill = m_args.styleType == StepperOperateStyleType::disable
                            ? CurrentTheme::data().scaffoldColor
                            : PlaceOrderColors::fieldFill(dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
}

// ---- StepperOperateRowWidget -------------------------------------------------------------

StepperOperateRowWidget::StepperOperateRowWidget(StepperOperateRowArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
{
    // Several rows listen on the same bus, so each takes a number of its own for its key. With a
    // shared key, one row's destructor could remove another row's listener.
    static int serial = 0;
    m_listenerKey = QStringLiteral("StepperOperateRowWidget#%1").arg(++serial);
    setFixedSize(kWidth, StepperOperateWidgetDesktop::kHeight);
    const PlaceOrdersItemPtr &item = m_args.itemModel;
    // The row starts ticked when its item already holds a nonzero number. Missing text, "" and
    // "0.0" all start it unticked.
    m_selected = item && readNumber(item->text) != 0;
    // Keeps the item's text aside, so that unticking can clear the item and ticking again can
    // bring the value back.
    m_savedText = item ? item->text : std::nullopt;
    // Must be set before applyStepSettings() runs below, and later serves to tell whether the
    // setting really changed.
    m_priceInc = SettingsDataManager::instance().priceIncrementOrDefault();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // m_radio is assigned in this branch alone, so code that casts it has to test showRadio first.
    if (m_args.showRadio) {
        auto *radio = new MarkImage(m_selected ? DesktopImages::commonRadioSelect()
                                               : DesktopImages::commonRadioUnSelect(),
                                    18, false, this);
        radio->setObjectName(QStringLiteral("stepperRadio"));
        radio->setOnTap([this] { toggleRadio(); });
        m_radio = radio;
        row->addWidget(radio);
        row->addSpacing(6);
    }
    // A style given by the caller wins. Without one, a disabled row gets the label style and other
    // rows the title style.
    TextStyle titleStyle = m_args.titleStyle.value_or(m_args.styleType == StepperOperateStyleType::disable
                                                          ? OrderEntryViews::labelMedium()
                                                          : OrderEntryViews::titleMedium());
    QLabel *title = OrderEntryViews::label(m_args.title, titleStyle, this);
    row->addWidget(title);
    row->addStretch(1);

    StepperOperateArgs stepper;
    stepper.styleType = innerStyle();
    // Explicit content takes priority over the item's text. If neither holds a number the result
    // is 0, which the stepper shows as an empty field.
    stepper.initValue = readNumber(m_args.content ? m_args.content : (item ? item->text : std::nullopt));
    stepper.onValueChanged = [this](double value) {
        onValue(value);
    };
    m_stepper = new StepperOperateWidgetDesktop(stepper, this);
    row->addWidget(m_stepper);
    // Needs m_stepper, so it cannot move above the line that creates it.
    applyStepSettings();

    // The bus carries event names as strings, so unrelated settings events arrive here too and are
    // passed over. The step is worked out again when the increment differs from the stored one.
    settingsChangedEventBus().on<QString>(m_listenerKey, this, [this](const QString &text) {
        if (text == SettingsEvent::settingsOrderEntryValueChanged) {
            const int increment = SettingsDataManager::instance().priceIncrementOrDefault();
            if (increment != m_priceInc) {
                m_priceInc = increment;
                applyStepSettings();
            }
        }
    });
}

StepperOperateRowWidget::~StepperOperateRowWidget()
{
    // The listener captures this row, so it is taken off the bus before the object goes away.
    settingsChangedEventBus().off<QString>(m_listenerKey);
}

// With a radio the tick alone decides the stepper's style, and the style given in the arguments is
// not consulted.
StepperOperateStyleType StepperOperateRowWidget::innerStyle() const
{
    if (!m_args.showRadio) {
        return m_args.styleType;
    }
    return m_selected ? StepperOperateStyleType::enable : StepperOperateStyleType::normal;
}

// Works out step size, decimals and start price for the current symbol and hands them to the
// stepper. Bid and ask are read once per call, so later price moves do not shift the start price
// until this runs again.
void StepperOperateRowWidget::applyStepSettings()
{
    const SymbolModelPtr model = symbolMap().value(m_args.symbol);
    // An unknown symbol falls back to 6 decimals, a pip of 1 and prices of 0.
    const int digits = model ? model->digits() : 6;
    const double pip = model ? SymbolModel::pow10(-model->pipDecimals()) : 1;
    // The increment counts pips: a pip of 0.0001 and an increment of 5 give a step of 0.0005.
    const double step = pip * m_priceInc;
    const double bid = model ? model->bid() : 0;
    const double ask = model ? model->ask() : 0;
    double origin = bid;
    // The start price depends on the kind of item, and a row without an item counts as a limit
    // price and uses the bid. With bid 1.1000, ask 1.1002 and step 0.0005, the upper bound starts
    // at 1.1007 and the lower bound at 1.0995.
    switch (m_args.itemModel ? m_args.itemModel->itemType : PlaceOrdersItemType::limitPrice) {
    case PlaceOrdersItemType::sl:
        origin = ask;
        break;
    case PlaceOrdersItemType::upperBound:
        origin = ask + step;
        break;
    case PlaceOrdersItemType::lowerBound:
        origin = bid - step;
        break;
    default:
        break;
    }
    m_stepper->setStep(step, digits, origin);
}

// Stores the new number in the shared item before calling onChanged, so a listener reading the
// item sees the new text. Emptying the field arrives as 0 and is stored as "0.0".
void StepperOperateRowWidget::onValue(double value)
{
    if (m_args.itemModel) {
        m_args.itemModel->text = shortestNumberText(value);
        // Keeps the saved copy in step, so unticking and ticking again restores the latest value
        // rather than the first one.
        m_savedText = m_args.itemModel->text;
    }
    if (m_args.onChanged) {
        m_args.onChanged(m_args.itemModel);
    }
}

// Ticking restores the saved text to the item and unticking sets it to null. The digits in the
// field stay in both cases: an item at "1.25" becomes null, then "1.25" again on the next tap.
void StepperOperateRowWidget::toggleRadio()
{
    if (!m_args.showRadio) {
        return;
    }
    m_selected = !m_selected;
    // The cast holds because the constructor creates m_radio as a MarkImage whenever showRadio is
    // set.
    static_cast<MarkImage *>(m_radio)->setPath(m_selected ? DesktopImages::commonRadioSelect()
                                                          : DesktopImages::commonRadioUnSelect());
    m_stepper->setStyleType(innerStyle());
    if (m_args.itemModel) {
        if (m_selected) {
            // The saved text may itself be null when nothing has been entered yet, and then the
            // item stays null although the row is ticked.
            m_args.itemModel->text = m_savedText;
        } else {
            m_args.itemModel->text.reset();
        }
    }
    if (m_args.onChanged) {
        m_args.onChanged(m_args.itemModel);
    }
}

// Moves the row to another symbol without calling onChanged. A row with a radio goes back to empty
// and unticked and ignores content, while a row without one shows content in the new symbol's
// decimals.
void StepperOperateRowWidget::resetForSymbol(const QString &symbol, const std::optional<QString> &content)
{
    // Has to come before applyStepSettings(), which looks the symbol up through m_args.
    m_args.symbol = symbol;
    applyStepSettings();
    if (m_args.showRadio) {
        m_selected = false;
        static_cast<MarkImage *>(m_radio)->setPath(DesktopImages::commonRadioUnSelect());
        // Without this, ticking the row would bring back a price that belonged to the previous
        // symbol.
        m_savedText.reset();
        if (m_args.itemModel) {
            m_args.itemModel->text.reset();
        }
        m_stepper->field()->clear();
        m_stepper->setStyleType(StepperOperateStyleType::normal);
        return;
    }
    m_args.content = content;
    const SymbolModelPtr model = symbolMap().value(symbol);
    m_stepper->field()->setText(
        StringUtils::getDecimalPriceWithoutZeroNum(model ? model->digits() : 6, readNumber(content), true));
    if (m_args.itemModel) {
        // The item receives the content as given, not the rounded and grouped text shown in the
        // field.
        m_args.itemModel->text = content;
    }
}

// ---- OrderLimitStopButton -------------------------------------------------------------------

QString sellTitleKey(OrderLimitStopType type)
{
    // The enum value is used as the index, so the entries must stay in the order of
    // OrderLimitStopType.
    static const QStringList keys = {QStringLiteral("sell_limit"), QStringLiteral("sell_stop"),
                                     QStringLiteral("sell_threshold")};
    return keys.at(int(type));
}

QString buyTitleKey(OrderLimitStopType type)
{
    // Follows the same order as the sell list, so a new enum value needs an entry in both.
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
    // Each button's lambda holds its own copy of onPressed, which may be empty and is tested
    // before the call.
    sell.onTap = [onPressed] {
        if (onPressed) {
            onPressed(OrderSide::sell);
        }
    };
    // Copies the height from the sell arguments. The title and the callback must both be replaced
    // afterwards, or this button would place a sell order.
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

// The disable type names the side that is switched off, and sell is the left button. So left turns
// sell off, right leaves it on, and na leaves both on.
bool OrderLimitStopButton::sellEnabled(PlaceOrderButtonDisableType type)
{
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
    // At a width of 300 each button gets (300 - 24) / 2 = 138 px. An odd width loses one pixel to
    // the integer division, and a width below 24 gives 0 instead of a negative size.
    m_sell->setFixedWidth(half);
    m_buy->setFixedWidth(half);
}

// The constructor does not call this, so the buttons keep their own initial state until the owner
// sets a type.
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
    // A missing item or missing text is read as "0".
    const std::optional<QString> tifText = m_tif && m_tif->text ? m_tif->text : QStringLiteral("0");
    // Just two choices are drawn, so any time in force other than GTC appears as the ioc line
    // being selected.
    m_isGTC = PlaceOrdersItemModel::timeInForceOf(tifText) == TimeInForce::GTC;
    const QString partText =
        m_partialFills && m_partialFills->text ? *m_partialFills->text : QStringLiteral("0");
    // Ticked for text that parses to 1. Text that is not a number parses to 0 and leaves it
    // unticked.
    m_partFill = partText.trimmed().toInt() == 1;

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

    // Everything below the header sits in this one widget, so collapsing the block is a single
    // visibility change.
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
    // Builds one tappable line and hands its mark back through the pointer. The key serves as both
    // object name and message key, and the mark has no image until refresh() sets one.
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
        // The mark is a hover widget itself and would take the mouse. Being transparent to it, a
        // tap on the mark reaches the line's handler.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        *mark = image;
        lineRow->addWidget(image);
        lineRow->addWidget(OrderEntryViews::label(Message::text(key), textStyle, line));
        lineRow->addStretch(1);
        line->setOnTap(std::move(onTap));
        choices->addWidget(line);
    };
    // The first two lines exclude each other because both set the same flag, while partial fills
    // is switched independently of them.
    choiceLine(QStringLiteral("gtc"), false, &m_gtcMark, [this] { chooseGTC(true); });
    choiceLine(QStringLiteral("ioc"), false, &m_iocMark, [this] { chooseGTC(false); });
    choiceLine(QStringLiteral("allow_partial_fills"), true, &m_partMark, [this] { togglePartialFills(); });
    durationRow->addLayout(choices, 1);
    body->addLayout(durationRow);
    body->addSpacing(34);
    auto *marketRow = new QHBoxLayout;
    QLabel *market =
        OrderEntryViews::label(Message::text(QStringLiteral("behavior_type_market")), textStyle, m_body);
    // Matches the width of the duration label above, so the values in both rows start at the same
    // position.
    market->setFixedWidth(118);
    marketRow->addWidget(market);
    marketRow->addWidget(OrderEntryViews::label(QStringLiteral("DUZO"), textStyle, m_body), 1);
    body->addLayout(marketRow);
    column->addWidget(m_body);
    // Has to come last, since it uses the arrow, the body and all three marks.
    refresh();
}

// Redraws the whole block from m_innerShow, m_isGTC and m_partFill. Handlers change a flag and
// then call this instead of touching the images themselves.
void OrderOptionsWidget::refresh()
{
    m_body->setVisible(m_innerShow);
    m_arrow->setImagePath(m_innerShow ? DesktopImages::commonExpandUp() : DesktopImages::commonExpandDown());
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
    refresh();
    if (m_onExpand) {
        // The body is already shown or hidden when the owner is told, so it can adjust its layout
        // to the new state.
        m_onExpand(m_innerShow);
    }
}

// Stores the choice as a code in the shared item, "1" for gtc and "3" for ioc. No callback is
// made, so the owner finds the choice by reading the item.
void OrderOptionsWidget::chooseGTC(bool gtc)
{
    if (m_tif) {
        m_tif->text = gtc ? QStringLiteral("1") : QStringLiteral("3");
    }
    m_isGTC = gtc;
    refresh();
}

void OrderOptionsWidget::togglePartialFills()
{
    m_partFill = !m_partFill;
    if (m_partialFills) {
        // Uses the same "1" that the constructor tests for, so a rebuilt widget shows the same
        // tick.
        m_partialFills->text = m_partFill ? QStringLiteral("1") : QStringLiteral("0");
    }
    refresh();
}

// ---- OrderSymbolSelectorWidget ----------------------------------------------------------------

OrderSymbolSelectorWidget::OrderSymbolSelectorWidget(QString symbol,
                                                     std::function<void(const QString &)> onChanged,
                                                     bool enabled, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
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
    // Passes the mouse through to the name row, so the arrow and the name act as one tap target.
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
                                           [this] {
                                               SettingsPageDesktop::show(this, UserSettings::order);
                                           }},
                                          this);
    settings->setCursor(Qt::PointingHandCursor);
    settings->setObjectName(QStringLiteral("symbolSelectorSettings"));
    // The button is also the context object of the connection, so the lambda cannot run after the
    // button is gone.
    connect(settings, &HoverWidget::hoveredChanged, settings, [settings](bool hovered) {
        settings->setImagePath(hovered ? DesktopImages::placeOrderSetting() : DesktopImages::marketSetup());
    });
    row->addWidget(settings);
}

OrderSymbolSelectorWidget::~OrderSymbolSelectorWidget()
{
    // The open list holds callbacks that capture this widget, so it must not outlive it.
    closeList();
}

// Changes the shown name without calling m_onChanged. Picking from the list does not update the
// name by itself: the owner is told and calls this.
void OrderSymbolSelectorWidget::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    m_name->setText(symbol);
}

// Read afresh for each opening, so symbols added to the map since the last time are included.
QStringList OrderSymbolSelectorWidget::candidates()
{
    QStringList names = symbolMap().keys();
    names.removeDuplicates();
    names.sort();
    return names;
}

void OrderSymbolSelectorWidget::openList()
{
    // A second tap while the list is open does nothing, so there is one overlay at a time.
    if (m_overlay || !m_enabled) {
        return;
    }
    const QStringList names = candidates();
    ListSearchWidgetArgs args;
    args.items = names;
    args.selectedItem = m_symbol;
    args.width = 126;
    args.height = 240;
    // The names are captured by value, so an index still refers to the list as shown even if the
    // symbol map changes meanwhile.
    args.onSelected = [this, names](int index) {
        // The name is copied out before the list closes, and the owner is told after that. An
        // index out of range gives an empty name, which closes the list and reports nothing.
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
    // With no overlay there is nothing to position, and m_overlay stays null so that the next tap
    // tries again.
    if (!m_overlay) {
        return;
    }
    m_overlay->setObjectName(QStringLiteral("symbolSelectorOverlay"));
    // Under the name line, its start edge on the line's start edge.
    const QPoint topLeft = m_nameRow->mapTo(m_overlay->window(), QPoint(0, 0));
    // The name row and the overlay are not parent and child, so the position goes through the
    // window they share.
    const QPoint origin = m_overlay->mapFrom(m_overlay->window(), topLeft);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In right-to-left layouts the right edges are lined up. A 90 px row at x = 300 puts the list
    // at 300 + 90 - 126 = 264, so both end at 390. The 126 must equal args.width above.
    const int left = rtl ? origin.x() + m_nameRow->width() - 126 : origin.x();
    // 24 is the row's height of 22 plus a gap of 2.
    layer->placeChild(QPoint(left, origin.y() + 24));
}

void OrderSymbolSelectorWidget::closeList()
{
    if (OverlayLayer *layer = m_overlay) {
        // Cleared before close(), so if closing leads back here through the layer's callback, the
        // second call finds null and returns.
        m_overlay = nullptr;
        layer->close();
    }
}
