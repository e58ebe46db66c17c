/*
 * Supplies the pieces that settings panels and their window are put together from: text styles, a
 * clipping frame, top, side and bottom bars, a drop-down and radio rows. Widgets that paint
 * themselves read the current theme while painting, whereas labels take their font and colour
 * once, when made. The bottom bar and the radio rows follow the model through its change signal.
 * The drop-down is the intricate part: its list is no part of its layout but is moved to an
 * enclosing view with room for it, and it must be measured and placed before it is shown.
 */
#include "business/settings/ui/settings_common_widgets.h"

#include "business/settings/settings_view_model.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/colors/settings_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/rtl_geometry.h"

#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr double kHeadingScale = 1.2;
constexpr double kDefaultLabelSize = 12;
constexpr int kSemiBold = 600;
constexpr int kTopBarSide = 16;
constexpr int kBottomBarSide = 16;
constexpr int kBottomGap = 4;
constexpr double kBottomTextSize = 13;

// A role the theme leaves unset becomes a default TextStyle, so callers can chain changes on it
// without a check.
TextStyle role(const std::optional<TextStyle> &style)
{
    return style.value_or(TextStyle());
}

} // namespace

// ---- styles ----------------------------------------------------------------------------

TextStyle SettingsPanelStyle::heading()
{
    const TextStyle base = role(CurrentTheme::data().textTheme.labelMedium);
    return base.withFontWeight(kSemiBold)
        .withFontFamily(AppFonts::trebuchetMs)
        .withFontSize(base.fontSize.value_or(kDefaultLabelSize) * kHeadingScale)
        .withColor(SettingsColors::greyText());
}

TextStyle SettingsPanelStyle::displayMedium()
{
    return role(CurrentTheme::data().textTheme.displayMedium);
}

TextStyle SettingsPanelStyle::titleSmall()
{
    return role(CurrentTheme::data().textTheme.titleSmall);
}

QLabel *SettingsPanelStyle::label(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default, so a text such as "<b>x</b>" would be rendered as
    // markup instead of being shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font(label->font()));
    QPalette palette = label->palette();
    // A style without a colour keeps the label's own text colour.
    palette.setColor(QPalette::WindowText, style.colorOr(palette.color(QPalette::WindowText)));
    label->setPalette(palette);
    return label;
}

// ---- panel frame -----------------------------------------------------------------------

SettingCommonLayoutBuilder::SettingCommonLayoutBuilder(Qt::Orientation axis, QWidget *child,
                                                       EdgeInsets margin, bool fillAxis, QWidget *parent)
    : QWidget(parent)
    , m_axis(axis)
    , m_child(child)
    , m_margin(margin)
    , m_fillAxis(fillAxis)
{
    if (m_child) {
        m_child->setParent(this);
        // This frame has no layout of its own that would react when the child asks for a new size,
        // so it listens for the child's LayoutRequest itself.
        m_child->installEventFilter(this);
        // Changing a widget's parent hides it, so it has to be shown again explicitly.
        m_child->show();
    }
}

bool SettingCommonLayoutBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank (a drop-down opened): place it again.
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        // Both calls are needed: updateGeometry lets the layout around the frame see the new size
        // hint, and placeChild resizes the content even when the frame's own size stays the same
        // and no resize event comes.
        updateGeometry();
        placeChild();
    }
    return QWidget::eventFilter(watched, event);
}

QSize SettingCommonLayoutBuilder::sizeHint() const
{
    const QSize inner = m_child ? m_child->sizeHint().expandedTo(m_child->minimumSizeHint()) : QSize();
    return {int(inner.width() + m_margin.horizontal()), int(inner.height() + m_margin.vertical())};
}

QSize SettingCommonLayoutBuilder::minimumSizeHint() const
{
    // Along the axis the content is cut off, never squeezed: it asks for nothing there.
    const QSize hint = sizeHint();
    // A vertical frame whose hint is 200 by 116 reports 200 by 0: its height may shrink freely,
    // while its width stays a real minimum.
    return m_axis == Qt::Vertical ? QSize(hint.width(), 0) : QSize(0, hint.height());
}

void SettingCommonLayoutBuilder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

void SettingCommonLayoutBuilder::wheelEvent(QWheelEvent *event)
{
    // Not scrollable by the trader: the wheel goes to the views around it.
    event->ignore();
}

void SettingCommonLayoutBuilder::placeChild()
{
    if (!m_child) {
        return;
    }
    const QRectF inner = m_margin.deflate(QRectF(rect()), RtlGeometry::isRtl(this));
    const QSize hint = m_child->sizeHint().expandedTo(m_child->minimumSizeHint());
    // Across the axis the content takes the space given; along it, its own
    // extent (at least the whole space with fillAxis), and the rest is cut off.
    double w = inner.width();
    // Take a vertical frame with 284 free. Content that needs 400 gets 400, and the lowest 116 are
    // clipped by the frame. Content that needs 100 gets 284 with fillAxis and 100 without it.
    double h = inner.height();
    if (m_axis == Qt::Vertical) {
        h = m_fillAxis ? std::max<double>(h, hint.height()) : hint.height();
    } else {
        w = m_fillAxis ? std::max<double>(w, hint.width()) : hint.width();
    }
    // The box is given from the start edge, and RtlGeometry turns it into the actual position for
    // the frame's direction.
    const QRectF box = RtlGeometry::rect(this, QRectF(m_margin.start, m_margin.top, w, h));
    m_child->setGeometry(box.toRect());
}

// ---- top bar ---------------------------------------------------------------------------

SettingsTopWidget::SettingsTopWidget(std::optional<QString> title, std::function<void()> onClose,
                                     QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingsTopWidget"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeAllCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kTopBarSide, 0, kTopBarSide, 0);
    // The default text replaces a missing title, not an empty one: an empty string given by the
    // caller is shown as empty.
    m_title = SettingsPanelStyle::label(title.value_or(Message::text(QStringLiteral("settings_user_title"))),
                                        role(CurrentTheme::data().textTheme.titleMedium), this);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    row->addWidget(m_title, 1);
    HoverIconWidgetArgs close;
    close.imagePath = DesktopImages::commonClose();
    close.hoverImagePath = DesktopImages::hoverPath(QStringLiteral("common_close_"));
    close.imageSize = QSizeF(kCloseSize, kCloseSize);
    close.onTap = std::move(onClose);
    m_close = new HoverIconWidget(close, this);
    m_close->setObjectName(QStringLiteral("settingsClose"));
    m_close->setAccessibleName(Message::text(QStringLiteral("window_close")));
    // A child without a cursor of its own inherits the bar's move cursor, so the icon sets the
    // arrow to stand apart from the draggable area.
    m_close->setCursor(Qt::ArrowCursor);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
}

// ---- side menu -------------------------------------------------------------------------

SettingsMenuItem::SettingsMenuItem(const QString &text, bool selected, QWidget *parent)
    : HoverWidget(parent)
    , m_text(text)
    , m_selected(selected)
{
    setAccessibleName(m_text);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
}

void SettingsMenuItem::setSelected(bool selected)
{
    // Repaints just when the state differs, so the menu can call this on its whole list after a
    // tap.
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

void SettingsMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &theme = CurrentTheme::data();
    // Selection wins over hover: a selected item keeps its background while the pointer is over
    // it.
    if (m_selected) {
        painter.fillRect(rect(), SettingsColors::menuSelectedBackground());
    } else if (isHovered()) {
        painter.fillRect(rect(), theme.hoverColor);
    }
    const TextStyle style = role(theme.textTheme.titleSmall);
    painter.setFont(style.font(font()));
    painter.setPen(m_selected ? style.colorOr(palette().color(QPalette::WindowText))
                              : SettingsColors::greyText());
    // Leaves 16 free at the start and 8 at the end: of the 152 width, 152 - 24 = 128 remain for
    // the text, which is elided beyond that.
    const QRectF text = RtlGeometry::rect(this, QRectF(16, 0, width() - 24, height()));
    // The painter swaps left and right by itself in a right-to-left layout. AlignAbsolute turns
    // that off, because the side is already chosen here; without it the swap would happen twice.
    painter.drawText(text,
                     Qt::AlignVCenter | Qt::AlignAbsolute |
                         (RtlGeometry::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft),
                     painter.fontMetrics().elidedText(m_text, Qt::ElideRight, int(text.width())));
}

SettingsMenuWidget::SettingsMenuWidget(QStringList textKeys, int selectedIndex,
                                       std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_keys(std::move(textKeys))
    , m_selected(selectedIndex)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("settingsMenu"));
    setFixedWidth(SettingsMenuItem::kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < m_keys.size(); ++i) {
        // A selectedIndex outside the keys is accepted and simply leaves no item highlighted until
        // the first tap.
        auto *item = new SettingsMenuItem(Message::text(m_keys.at(i)), i == m_selected, this);
        item->setObjectName(QStringLiteral("settingsMenuItem_") + m_keys.at(i));
        item->setOnTap([this, i] { tap(i); });
        m_items.append(item);
        column->addWidget(item);
    }
    column->addStretch(1);
}

// Moves the selection to the index and then reports it; an index outside the items is dropped
// without a callback. Tapping the item that is already selected reports it again.
void SettingsMenuWidget::tap(int index)
{
    if (index < 0 || index >= m_items.size()) {
        return;
    }
    m_selected = index;
    for (int i = 0; i < m_items.size(); ++i) {
        m_items.at(i)->setSelected(i == index);
    }
    // The callback comes last, so it already finds selectedIndex() and the highlights in
    // agreement.
    if (m_onTap) {
        m_onTap(index);
    }
}

// ---- bottom bar ------------------------------------------------------------------------

SettingsBottomButton::SettingsBottomButton(const QString &text, QColor background, EdgeInsets padding,
                                           bool hover, std::function<void()> onTap, QWidget *parent)
    : HoverWidget(parent)
    , m_text(text)
    , m_background(std::move(background))
    , m_padding(padding)
    , m_hover(hover)
{
    setAccessibleName(m_text);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);
    // The size is computed once, from the caption, padding and font known now. The caption has no
    // setter, so nothing in this class computes it again.
    setFixedSize(sizeHint());
}

void SettingsBottomButton::setBackground(const QColor &color)
{
    if (m_background != color) {
        m_background = color;
        update();
    }
}

QColor SettingsBottomButton::currentBackground() const
{
    // With m_hover off the pointer has no effect, and the background set from outside is what is
    // painted.
    return m_hover && isHovered() ? CurrentTheme::data().hoverColor : m_background;
}

QSize SettingsBottomButton::sizeHint() const
{
    const TextStyle style = role(CurrentTheme::data().textTheme.labelLarge).withFontSize(kBottomTextSize);
    const QFontMetricsF metrics(style.font(font()));
    // Rounded up so that the caption is not cut: an advance of 41.3 with 32 of padding gives 74,
    // where plain truncation would give 73.
    return {int(std::ceil(metrics.horizontalAdvance(m_text) + m_padding.horizontal())), kHeight};
}

void SettingsBottomButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), currentBackground());
    const TextStyle style = role(CurrentTheme::data().textTheme.labelLarge).withFontSize(kBottomTextSize);
    painter.setFont(style.font(font()));
    // The text colour depends on the background that was set, not on the hover colour now painted,
    // so moving the pointer over the button does not change it.
    painter.setPen(m_background == SettingsColors::applyActive()
                       ? SettingsColors::buttonText()
                       : style.colorOr(palette().color(QPalette::WindowText)));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

SettingsBottomWidget::SettingsBottomWidget(std::shared_ptr<SettingsViewModel> model,
                                           std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
{
    setObjectName(QStringLiteral("settingsBottomWidget"));
    setFixedHeight(kHeight);
    const QColor card = CurrentTheme::data().cardColor;
    const EdgeInsets padding = EdgeInsets::symmetric(16, 0);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBottomBarSide, 0, kBottomBarSide, 0);
    row->setSpacing(0);
    // The button callbacks take the model weakly and lock it per tap. The locked copy also keeps
    // the model alive until restoreAction or applyAction returns, even if that call should release
    // its other owners.
    const std::weak_ptr<SettingsViewModel> weak = m_model;
    m_restore = new SettingsBottomButton(Message::text(QStringLiteral("settings_restore_default")), card,
                                         padding, true, [weak] {
                                             if (const auto model = weak.lock()) {
                                                 model->restoreAction();
                                             }
                                         });
    m_restore->setObjectName(QStringLiteral("settingsRestore"));
    m_cancel = new SettingsBottomButton(Message::text(QStringLiteral("cancel_upper")), card, padding, true,
                                        std::move(onCancel));
    m_cancel->setObjectName(QStringLiteral("settingsCancel"));
    // Made without hover because its background tells whether there is something to apply, and a
    // hover colour would hide that.
    m_apply = new SettingsBottomButton(Message::text(QStringLiteral("settings_apply_title")), card, padding,
                                       false, [weak] {
                                           const auto model = weak.lock();
                                           // The button is not disabled when nothing has changed,
                                           // it just looks inactive, so the tap has to check for a
                                           // change itself.
                                           if (model && model->change()) {
                                               model->applyAction();
                                           }
                                       });
    m_apply->setObjectName(QStringLiteral("settingsApply"));
    row->addWidget(m_restore, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    row->addSpacing(kBottomGap);
    row->addWidget(m_apply, 0, Qt::AlignVCenter);
    // The model must not be null here: the connection and refreshApply both use it without a
    // check.
    connect(m_model.get(), &SettingsViewModel::changed, this, &SettingsBottomWidget::refreshApply);
    // The signal reports later changes only; this call gives the button the right colour for the
    // state the model already has.
    refreshApply();
}

// Chooses the background from the model's present state. The button's paint code compares that
// background with the active colour to pick its text colour, so this one call sets both.
void SettingsBottomWidget::refreshApply()
{
    m_apply->setBackground(m_model->change() ? SettingsColors::applyActive()
                                             : CurrentTheme::data().cardColor);
}

// ---- drop-down -------------------------------------------------------------------------

namespace {

// The closed field: its text at the start, the arrow at the end; a tap
// anywhere on it (its empty space too) reports.
class DropDownField : public HoverWidget
{
public:
    DropDownField(const QString *text, std::optional<double> fontSize, QWidget *parent)
        : HoverWidget(parent)
        , m_text(text)
        , m_fontSize(fontSize)
    {
        setFixedHeight(SettingsDropDown::kArrowSize);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool rtl = RtlGeometry::isRtl(this);
        TextStyle style = SettingsPanelStyle::titleSmall();
        if (m_fontSize) {
            style = style.withFontSize(*m_fontSize);
        }
        painter.setFont(style.font(font()));
        painter.setPen(style.colorOr(palette().color(QPalette::WindowText)));
        const int arrow = SettingsDropDown::kArrowSize;
        // In a drop-down 120 wide the text gets the first 95 and the arrow the last 25;
        // RtlGeometry mirrors both boxes in a right-to-left interface.
        const QRectF text = RtlGeometry::rect(this, QRectF(0, 0, width() - arrow, height()));
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         painter.fontMetrics().elidedText(*m_text, Qt::ElideRight, int(text.width())));
        AssetImageOptions options;
        options.mirrored = rtl;
        AssetImage::paint(painter, RtlGeometry::rect(this, QRectF(width() - arrow, 0, arrow, arrow)),
                          DesktopImages::commonDropdown(), options);
    }

private:
    // Points at the owning drop-down's m_fieldText rather than holding a copy, so after a new text
    // a repaint is enough. The string must stay at the same address while the field can paint.
    const QString *m_text;
    std::optional<double> m_fontSize;
};

// The height a label needs to show `text` whole on one line: a script its
// font lacks (Arabic, Thai) is drawn in another face, whose ascent and descent
// may pass the font's own. The label centres the font's line, so the taller
// overhang is kept on both sides.
int wholeLineHeight(const QFont &font, const QString &text)
{
    const QFontMetricsF own(font);
    double above = own.ascent();
    double below = own.descent();
    // Laying the text out shows which faces really draw it, since the glyph runs carry the
    // substituted fonts; metrics of the label's font alone would not reveal them.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        above = std::max(above, run.rawFont().ascent());
        below = std::max(below, run.rawFont().descent());
    }
    // Never negative, as both maxima start from the font's own values. With an own ascent of 15
    // and descent of 4, and a substitute with 18 and 6, the overhang is max(3, 2) = 3 and the
    // height 19 + 6 = 25.
    const double overhang = std::max(above - own.ascent(), below - own.descent());
    return qCeil(own.height() + 2 * overhang);
}

// The part of a view its enclosing views leave on show, in its own
// coordinates: a view inside a scroll area may be taller than what shows.
QRect shownRect(const QWidget *view)
{
    QRect shown = view->rect();
    for (const QWidget *up = view->parentWidget(); up && !view->isWindow(); up = up->parentWidget()) {
        // Cuts the area down by the rectangle of each enclosing view. For content 600 high in a
        // viewport 300 high, scrolled by 100, the part from 100 to 400 remains. If nothing
        // overlaps the result is empty, so no list fits in it.
        shown &= QRect(view->mapFromGlobal(up->mapToGlobal(QPoint(0, 0))), up->size());
        // The window itself still clips, but the walk ends there: the parent of a window, such as
        // a dialog's owner, does not clip it.
        if (up->isWindow()) {
            break;
        }
    }
    return shown;
}

// The open list: it lies over other views, so it paints the window's ground
// under its transparent rows.
class DropDownList : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), CurrentTheme::data().scaffoldColor);
    }
};

} // namespace

SettingsDropDown::SettingsDropDown(int width, QStringList choices, std::optional<double> fieldFontSize,
                                   std::function<void(int)> onPick, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_fieldFontSize(fieldFontSize)
    , m_onPick(std::move(onPick))
{
    setFixedWidth(m_width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *field = new DropDownField(&m_fieldText, m_fieldFontSize, this);
    field->setObjectName(QStringLiteral("settingsDropDownField"));
    field->setOnTap([this] { toggle(); });
    m_field = field;
    column->addWidget(m_field);

    // The list is a child but is not added to the column, so opening it does not change the
    // drop-down's height or push other views down.
    m_list = new DropDownList(this);
    m_list->setObjectName(QStringLiteral("settingsDropDownList"));
    auto *rows = new QVBoxLayout(m_list);
    // The gap under the field belongs to the list, which paints its ground there too and counts it
    // in its height.
    rows->setContentsMargins(0, kListGap, 0, 0);
    rows->setSpacing(0);
    const ThemeData &theme = CurrentTheme::data();
    // A row's index in this loop is the position reported by a pick, so the order of choices is
    // part of the contract with the owner.
    for (int i = 0; i < choices.size(); ++i) {
        HoverColorWidgetArgs args;
        args.normalColor = Qt::transparent;
        args.hoverColor = theme.hoverColor;
        args.padding = EdgeInsets::all(kItemPadding);
        args.width = m_width;
        QLabel *text = SettingsPanelStyle::label(choices.at(i), SettingsPanelStyle::titleSmall());
        // At the start edge of the interface, whatever script the name is in.
        const bool rtl = MultiLanguage::textDirection() == Qt::RightToLeft;
        text->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        args.child = text;
        args.onTap = [this, i] {
            pick(i);
        };
        auto *row = new HoverColorWidget(args, m_list);
        row->setObjectName(QStringLiteral("settingsDropDownRow_%1").arg(i));
        m_rows.append(row);
        rows->addWidget(row);
    }
    // Hidden explicitly: a child that was never hidden would appear together with its parent.
    m_list->setVisible(false);
}

SettingsDropDown::~SettingsDropDown()
{
    // While open the list belongs to a view around the drop-down.
    if (m_list && m_list->parentWidget() != this) {
        // While it is still a child, Qt deletes the list together with the drop-down. m_list is a
        // QPointer, so it is already null if the enclosing view was destroyed first and took the
        // list along.
        delete m_list;
    }
}

void SettingsDropDown::setFieldText(const QString &text)
{
    if (m_fieldText != text) {
        m_fieldText = text;
        // The field shows the choice made: assistive tools read it too.
        m_field->setAccessibleName(text);
        m_field->update();
    }
}

void SettingsDropDown::toggle()
{
    m_open = !m_open;
    // While the drop-down is not visible just the flag changes, and showEvent opens the list
    // later.
    setListShown(m_open && isVisible());
}

void SettingsDropDown::pick(int position)
{
    // The list is closed before the callback runs, so the owner finds isOpen() false. The field's
    // text is left alone; showing the choice is up to the owner through setFieldText.
    m_open = false;
    setListShown(false);
    if (m_onPick) {
        m_onPick(position);
    }
}

void SettingsDropDown::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding the drop-down hides the list but leaves m_open as it was, so a list that was open
    // comes back when the panel is shown again.
    setListShown(m_open);
}

void SettingsDropDown::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A panel that goes away takes its open list with it.
    setListShown(false);
}

void SettingsDropDown::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // An open list normally sits in an enclosing view, in that view's coordinates, and does not
    // follow the drop-down by itself.
    if (m_list && m_list->isVisible()) {
        placeList();
    }
}

void SettingsDropDown::setListShown(bool shown)
{
    // The list may be gone already, deleted with the view that held it.
    if (!m_list) {
        return;
    }
    if (!shown) {
        m_list->hide();
        return;
    }
    // The order matters: placeList may give the list a new parent, which hides it, so show has to
    // follow. raise then puts it above the other children of that view.
    placeList();
    m_list->show();
    m_list->raise();
}

void SettingsDropDown::placeList()
{
    // Each name is in its own script: its row is as tall as the face that
    // draws it now needs, and the list as tall as its rows.
    for (QWidget *row : std::as_const(m_rows)) {
        if (const auto *label = row->findChild<QLabel *>()) {
            // A label hint of 19 and a script that needs 25 give 25 + 2 * 8 = 41, the padding
            // being counted above and below. The label is looked up among the row's descendants,
            // so it has to stay inside the row.
            row->setFixedHeight(
                std::max(label->sizeHint().height(), wholeLineHeight(label->font(), label->text())) +
                2 * kItemPadding);
        }
    }
    // Applies the new row heights to the layout now; otherwise the size hint read next could still
    // be the one from before.
    m_list->layout()->activate();
    const QSize size(m_width, m_list->sizeHint().height());
    QWidget *host = this;
    QPoint at(0, m_field->height());
    // Climbs from the parent to the first view whose visible part contains the whole list. A list
    // 340 high that starts at 60 needs 400, so a panel showing 300 is passed over. The window ends
    // the search and is taken even if the list does not fit there.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        host = up;
        at = mapTo(up, QPoint(0, m_field->height()));
        if (up->isWindow() || shownRect(up).contains(QRect(at, size))) {
            break;
        }
    }
    // Reparenting hides a widget, so it is done just when the host really changes.
    if (m_list->parentWidget() != host) {
        m_list->setParent(host);
    }
    m_list->setGeometry(QRect(at, size));
}

// ---- radio rows ------------------------------------------------------------------------

CommonRadioWidget *settingsRadioRow(const QString &textKey, std::function<bool()> value,
                                    std::function<void(bool)> onChanged, const QObject *model,
                                    QWidget *parent)
{
    CommonRadioWidgetArgs args;
    args.title = Message::text(textKey);
    // The first tick is read here, before value is moved into the connection below; value must
    // therefore be callable.
    args.selected = value();
    args.onChanged = std::move(onChanged);
    auto *row = new CommonRadioWidget(args, parent);
    row->setObjectName(QStringLiteral("settingsRadio_") + textKey);
    // A null model, or an object of another type, gives a null cast: the row is still made but
    // does not follow later changes.
    if (auto *settings = qobject_cast<const SettingsViewModel *>(model)) {
        // With the row as context the connection ends when the row is destroyed, so the captured
        // pointer is not used after that.
        QObject::connect(settings, &SettingsViewModel::changed, row,
                         [row, value = std::move(value)] { row->setSelected(value()); });
    }
    return row;
}
