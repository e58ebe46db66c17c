/*
 * Paints a fixed-size text button straight from its stored arguments, without child widgets. The
 * setters change the arguments and request a repaint, and paintEvent() then asks
 * currentBackground(), titleStyle() and currentOpacity() for the look of the moment. Since
 * defaults are resolved there, a theme change needs no more than an update.
 */
#include "ui_kit/widgets/common_hover_button.h"

#include "res/colors/common_widgets_colors.h"
#include "res/current_theme.h"
#include "res/zd_color.h"

#include <QPainter>

namespace {

constexpr double kDefaultTitleSize = 15;

} // namespace

CommonHoverButton::CommonHoverButton(CommonHoverButtonArgs args, QWidget *parent)
    : HoverWidget(parent)
    , m_args(std::move(args))
{
    setFixedSize(qRound(m_args.width), qRound(m_args.height));
    setOnTap(m_args.onTap);
    setAccessibleName(m_args.title);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, qOverload<>(&QWidget::update));
}

void CommonHoverButton::setTitle(const QString &title)
{
    m_args.title = title;
    // The title is painted, not held by a label, so the accessible name has to be kept in step by
    // hand.
    setAccessibleName(title);
    update();
}

void CommonHoverButton::setButtonEnabled(bool enabled)
{
    // This flag is separate from QWidget's own enabled state. tapEnabled(), the hover colour and
    // the opacity all read it.
    m_args.enabled = enabled;
    update();
}

QColor CommonHoverButton::currentBackground() const
{
    if (m_args.enabled && isHovered()) {
        return m_args.hoverColor.value_or(ZDColor::orderButtonHoverColor());
    }
    return m_args.normalColor.value_or(CommonWidgetsColors::hoverButtonNormal());
}

TextStyle CommonHoverButton::titleStyle() const
{
    if (m_args.textStyle) {
        // A supplied style is used whole: neither the default size nor the default colour is
        // applied to it.
        return *m_args.textStyle;
    }
    return CurrentTheme::data()
        .primaryTextTheme.displayMedium.value_or(TextStyle())
        .withFontSize(kDefaultTitleSize)
        .withColor(CommonWidgetsColors::hoverButtonTitle());
}

QSize CommonHoverButton::sizeHint() const
{
    return QSize(qRound(m_args.width), qRound(m_args.height));
}

void CommonHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Set before anything is drawn, so that background and title fade together.
    painter.setOpacity(currentOpacity());
    painter.fillRect(rect(), currentBackground());
    const TextStyle style = titleStyle();
    // The local variable hides the font() method within its own initialiser, hence the explicit
    // this->.
    const QFont font = style.font(this->font());
    painter.setFont(font);
    painter.setPen(style.colorOr(palette().color(QPalette::ButtonText)));
    // A title wider than the button is cut at its right end with an ellipsis instead of running
    // past the edges.
    const QString text = QFontMetrics(font).elidedText(m_args.title, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignCenter, text);
}
