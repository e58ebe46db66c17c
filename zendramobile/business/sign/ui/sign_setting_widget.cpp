/*
 * Runs a modal-style settings panel that edits a copy of the session's log switch and writes it
 * back only on apply. Taps on the radio row go through toggle to the pending value, and
 * showPending brings the row and the colour of the apply button in line with it. Both apply and
 * cancel end in close, which takes effect once and hands the removal to the overlay layer. The
 * constructor depends on its order: build makes the widgets, retranslate swaps in a titled radio
 * row, and restyle colours the result.
 */
#include "business/sign/ui/sign_setting_widget.h"

#include "business/common/sign_widgets/sign_views.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "res/app_fonts.h"
#include "res/colors/sign_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_line.h"
#include "ui_kit/widgets/common_radio_widget.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kSideInset = 20;
constexpr int kCloseIconSize = 20;
constexpr int kButtonGap = 10;
constexpr int kButtonRowHeight = 64;
constexpr int kContentInset = 20;

// Holds the dialog opened last. The guarded pointer turns null when that dialog is deleted, and
// the returned reference lets show assign to it.
QPointer<SignSettingWidget> &currentDialog()
{
    static QPointer<SignSettingWidget> dialog;
    return dialog;
}

CommonLine *line(QWidget *parent)
{
    CommonLineArgs args;
    args.lineColor = CurrentTheme::data().colorScheme.outline;
    return new CommonLine(args, parent);
}

} // namespace

SignSettingWidget *SignSettingWidget::show(QWidget *context, Session &session)
{
    auto *dialog = new SignSettingWidget(session);
    OverlayLayer *layer = OverlayLayer::open(context, dialog);
    if (!layer) {
        return nullptr;
    }
    // The layer is known only after construction; close uses it to take the dialog down.
    dialog->m_layer = layer;
    currentDialog() = dialog;
    return dialog;
}

SignSettingWidget *SignSettingWidget::current()
{
    SignSettingWidget *dialog = currentDialog().data();
    // A closed dialog can exist a little longer until it is deleted, so it is filtered out here.
    return dialog && !dialog->m_closed ? dialog : nullptr;
}

SignSettingWidget::SignSettingWidget(Session &session)
    : m_session(session)
    , m_pendingSaveLog(session.enableSaveLog())
{
    setObjectName(QStringLiteral("signSettingWidget"));
    build();
    retranslate();
    restyle();
    showPending();
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignSettingWidget::restyle);
}

void SignSettingWidget::build()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the title and the close icon, which stores nothing.
    auto *header = new QWidget(content);
    header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kSideInset, 0, kSideInset, 0);
    m_title = SignViews::plainLabel(QString(), TextStyle(), header);
    headerRow->addWidget(m_title, 1);
    // The handlers below sit in child widgets and hold this guarded pointer, so a tap that arrives
    // after the dialog has gone does nothing.
    const QPointer<SignSettingWidget> guard(this);
    HoverIconWidgetArgs close;
    close.imageSize = QSizeF(kCloseIconSize, kCloseIconSize);
    close.onTap = [guard] {
        if (guard) {
            guard->cancel();
        }
    };
    m_closeIcon = new HoverIconWidget(close, header);
    headerRow->addWidget(m_closeIcon, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(line(content));

    // Body: the category column, a vertical line, the content with the radio row.
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *categories = new QWidget(content);
    categories->setFixedWidth(kCategoryWidth);
    auto *categoryColumn = new QVBoxLayout(categories);
    // Leaves 152 - 20 - 10 = 122 pixels for the category text, which wraps within that.
    categoryColumn->setContentsMargins(kSideInset, kContentInset, kSideInset / 2, 0);
    m_category = SignViews::plainLabel(QString(), TextStyle(), categories);
    m_category->setWordWrap(true);
    categoryColumn->addWidget(m_category);
    categoryColumn->addStretch(1);
    body->addWidget(categories);
    auto *divider = new QWidget(content);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    // The divider has no member; restyle finds it by this name, so both places must use the same
    // string. Its colour comes from the palette because the background is filled automatically.
    divider->setObjectName(QStringLiteral("signSettingDivider"));
    body->addWidget(divider);
    auto *area = new QWidget(content);
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(kContentInset, kContentInset, kContentInset, 0);
    CommonRadioWidgetArgs radio;
    radio.selected = m_pendingSaveLog;
    radio.onChanged = [guard](bool) {
        if (guard) {
            guard->toggle();
        }
    };
    // This first row has no title. It marks the place in the layout where retranslate puts the
    // titled one.
    m_radio = new CommonRadioWidget(radio, area);
    areaColumn->addWidget(m_radio, 0, Qt::AlignLeading);
    areaColumn->addStretch(1);
    body->addWidget(area, 1);
    // The body takes the height left by the rows of set height, at most 520 - 50 - 64 = 406
    // pixels.
    column->addLayout(body, 1);
    column->addWidget(line(content));

    // Buttons at the end of the row: cancel, then apply.
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(kSideInset, 0, kSideInset, 0);
    buttons->setSpacing(kButtonGap);
    buttons->addStretch(1);
    m_cancelLabel = SignViews::plainLabel(QString(), TextStyle());
    m_cancel = itemWidget(m_cancelLabel, [guard] {
        if (guard) {
            guard->cancel();
        }
    });
    m_applyLabel = SignViews::plainLabel(QString(), TextStyle());
    m_apply = itemWidget(m_applyLabel, [guard] {
        if (guard) {
            guard->apply();
        }
    });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    auto *buttonRow = new QWidget(content);
    buttonRow->setFixedHeight(kButtonRowHeight);
    // The two buttons were made without a parent; setting their layout on this row makes them its
    // children.
    buttonRow->setLayout(buttons);
    column->addWidget(buttonRow);

    ClassicStyleShadowBorderArgs frame;
    // The content was also made without a parent and is handed to the frame here.
    frame.child = content;
    frame.width = kWidth;
    frame.height = kHeight;
    m_panel = new ClassicStyleShadowBorderWidget(frame, this);
    m_panel->setFixedSize(kWidth, kHeight);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_panel, 0, Qt::AlignCenter);
}

// Wraps a label into a button of the common size. The button has no parent yet, so the caller has
// to place it in a layout.
HoverColorWidget *SignSettingWidget::itemWidget(QLabel *label, const std::function<void()> &onTap)
{
    label->setAlignment(Qt::AlignCenter);
    HoverColorWidgetArgs args;
    args.child = label;
    args.width = kButtonWidth;
    args.height = kButtonHeight;
    args.onTap = onTap;
    auto *button = new HoverColorWidget(std::move(args));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Compares with the session's present value, not with the one at opening, so a change made
// elsewhere in the meantime counts too.
bool SignSettingWidget::changed() const
{
    return m_pendingSaveLog != m_session.enableSaveLog();
}

// Flips the dialog's own value and leaves the session alone. Two taps lead back to the start, and
// changed is false again.
void SignSettingWidget::toggle()
{
    m_pendingSaveLog = !m_pendingSaveLog;
    showPending();
}

void SignSettingWidget::apply()
{
    // With nothing to store the dialog stays open, and the button has no effect.
    if (!changed()) {
        return;
    }
    m_session.setEnableSaveLog(m_pendingSaveLog);
    // Written after the switch: switching on logs this line, switching off does not.
    Log::d(QStringLiteral("Log switch status: ") +
           (m_pendingSaveLog ? QStringLiteral("true") : QStringLiteral("false")));
    close();
}

// The pending value is dropped with the dialog; the session is not written.
void SignSettingWidget::cancel()
{
    close();
}

void SignSettingWidget::close()
{
    if (m_closed) {
        return;
    }
    // Set before the removal starts, so a second call returns early and current stops reporting
    // the dialog.
    m_closed = true;
    if (m_layer) {
        m_layer->close();
    } else {
        // Without a layer the dialog removes itself. Deletion waits for the event loop, so the
        // button handler that led here can still return through live objects.
        deleteLater();
    }
}

void SignSettingWidget::showPending()
{
    m_radio->setSelected(m_pendingSaveLog);
    const ThemeData &theme = CurrentTheme::data();
    // With a change pending, normal and hover colour are the same, so the active look stays under
    // the pointer; otherwise the button looks like cancel.
    m_apply->setNormalColor(changed() ? SignColors::settingsApplyActive() : theme.cardColor);
    m_apply->setHoverColor(changed() ? SignColors::settingsApplyActive() : theme.hoverColor);
}

void SignSettingWidget::retranslate()
{
    m_title->setText(Message::text(QStringLiteral("main_tab_settings")));
    m_category->setText(Message::text(QStringLiteral("sign_in_setting_general")));
    CommonRadioWidgetArgs radio;
    radio.title = Message::text(QStringLiteral("sign_in_enable_log_save"));
    radio.selected = m_pendingSaveLog;
    const QPointer<SignSettingWidget> guard(this);
    // The fresh row starts with its own arguments, so the handler and the pending value have to be
    // given again.
    radio.onChanged = [guard](bool) {
        if (guard) {
            guard->toggle();
        }
    };
    // The radio row takes its title when made: put a fresh one in its place.
    QWidget *parent = m_radio->parentWidget();
    auto *fresh = new CommonRadioWidget(radio, parent);
    // The layout hands back the item that held the old row; it is ours to delete.
    delete parent->layout()->replaceWidget(m_radio, fresh);
    // The old row is out of the layout but lives until the event loop runs. A pointer taken
    // earlier from radioRow goes stale here.
    m_radio->deleteLater();
    m_radio = fresh;
    m_cancelLabel->setText(Message::text(QStringLiteral("cancel_upper")));
    m_applyLabel->setText(Message::text(QStringLiteral("settings_apply_title")));
}

void SignSettingWidget::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    SignViews::applyStyle(m_title, SignViews::primaryRole(theme.textTheme.titleMedium));
    SignViews::applyStyle(m_category, SignViews::primaryRole(theme.textTheme.titleSmall));
    const TextStyle buttonText =
        SignViews::primaryRole(theme.primaryTextTheme.displayMedium).withFontFamily(AppFonts::robotoMedium);
    SignViews::applyStyle(m_cancelLabel, buttonText);
    SignViews::applyStyle(m_applyLabel, buttonText);
    m_cancel->setNormalColor(theme.cardColor);
    m_cancel->setHoverColor(theme.hoverColor);
    m_closeIcon->setImagePaths(DesktopImages::commonClose(),
                               DesktopImages::hoverPath(QStringLiteral("common_close_")));
    if (QWidget *divider = findChild<QWidget *>(QStringLiteral("signSettingDivider"))) {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, theme.colorScheme.outline);
        divider->setPalette(palette);
    }
    // The apply colours depend on the theme as well as on the pending value, so they are renewed
    // last.
    showPending();
}
