/*
 * Lets the trader change the password from the settings: a panel with one button opens a movable
 * popup with three password fields. Edits and taps on the eye buttons go straight into the view
 * model, and its changed signal brings the show/hide state back through refreshFields().
 * Confirming passes a guard and the model's own check before the change starts; the answer may
 * arrive after the popup has gone, so the callbacks reach the widgets through guarded pointers.
 * While a change runs, the loading signal holds the shared overlay. Closing goes through the
 * enclosing OverlayLayer, or through the popup itself when there is none.
 */
#include "business/settings/ui/settings_reset_password_widget.h"

#include "app/global.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/settings/security_change_password_view_model.h"
#include "business/settings/ui/settings_common_widgets.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/classic_style_shadow_border_widget.h"
#include "ui_kit/widgets/common_hover_button.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/hover_color_widget.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/overlay_layer.h"
#include "ui_kit/widgets/position_changeable_by_dragging_widget.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 16;
constexpr int kResetGap = 25;
constexpr int kFormSide = 20;
constexpr int kCloseRow = 40;
constexpr int kCloseSize = 20;
constexpr int kEyeSize = 24;
constexpr int kButtonGap = 15;
constexpr int kButtonHeight = 40;
constexpr double kTitleSize = 16;
constexpr int kMedium = 500;

QString eyeImage(bool shown)
{
    return shown ? DesktopImages::signPwdShow() : DesktopImages::signPwdHide();
}

} // namespace

// ---- panel -----------------------------------------------------------------------------

SettingsResetPasswordWidget::SettingsResetPasswordWidget(BusinessManager *business, EventBus &events,
                                                         LoadingOverlay &overlay, HttpUtils &http,
                                                         SignInHelper &backOffice, const AppConfigs &configs,
                                                         Session &session,
                                                         const PFXFileViewModel &certificates,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_business(business)
    , m_events(events)
{
    setObjectName(QStringLiteral("settingsResetPasswordWidget"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSide, 0, kSide, 0);
    column->setSpacing(0);
    column->addWidget(SettingsPanelStyle::label(LanguageUtils::upperEngLan(QStringLiteral("reset_password")),
                                                SettingsPanelStyle::heading()));
    column->addSpacing(kResetGap);
    const ThemeData &theme = CurrentTheme::data();
    HoverColorWidgetArgs reset;
    reset.normalColor = theme.cardColor;
    reset.hoverColor = theme.hoverColor;
    reset.padding = EdgeInsets::symmetric(20, 8);
    QLabel *text =
        SettingsPanelStyle::label(Message::text(QStringLiteral("reset")), SettingsPanelStyle::titleSmall());
    text->setAlignment(Qt::AlignCenter);
    reset.child = text;
    // The guarded pointer covers only the panel. The overlay, the HTTP client and the other
    // services are captured by reference and must outlive the button. The panel is also passed on
    // as the popup's context, over which the final alert is shown.
    reset.onTap = [self = QPointer<SettingsResetPasswordWidget>(this), &overlay, &http, &backOffice, &configs,
                   &session, &certificates] {
        if (self) {
            SettingsResetPasswordPopup::open(self, self->m_business, self->m_events, overlay, http,
                                             backOffice, configs, session, certificates);
        }
    };
    m_reset = new HoverColorWidget(reset);
    m_reset->setObjectName(QStringLiteral("settingsResetButton"));
    m_reset->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_reset, 0, Qt::AlignLeading);
    column->addStretch(1);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // Only the top margin is set here, because the content's own layout already keeps 16 at each
    // side.
    EdgeInsets margin;
    margin.top = kSide;
    frame->addWidget(new SettingCommonLayoutBuilder(Qt::Vertical, content, margin, false));
}

// ---- popup -----------------------------------------------------------------------------

SettingsResetPasswordPopup::SettingsResetPasswordPopup(LoadingOverlay &overlay, QWidget *panelContext,
                                                       BusinessManager *business, EventBus &events,
                                                       HttpUtils &http, SignInHelper &backOffice,
                                                       const AppConfigs &configs, Session &session,
                                                       const PFXFileViewModel &certificates, QWidget *parent)
    : QWidget(parent)
    , m_overlay(overlay)
    , m_panelContext(panelContext)
    , m_viewModel(std::make_shared<SecurityChangePasswordViewModel>(business, events, http, backOffice,
                                                                    configs, session, certificates))
{
    setObjectName(QStringLiteral("settingsResetPasswordPopup"));
    // Runs before the signals are connected, so a signal emitted directly from it has no listener
    // in the popup. The refreshFields() call at the end of the constructor picks up the resulting
    // state.
    m_viewModel->onInit();
    // The popup is the receiver here, so alerts end with it, unlike the toasts below.
    connect(m_viewModel.get(), &SecurityChangePasswordViewModel::alert, this,
            [](const QString &text) { UIUtils::showPlatformToast(text); });
    // Not the popup's: a change under way when the popup closes runs to its
    // end, and the trader hears how it ended.
    connect(m_viewModel.get(), &SecurityChangePasswordViewModel::toast, &overlay,
            [](const QString &text) { UIUtils::showToast(text); });
    // The change's own claim on the overlay lives in the connection, which
    // goes with the view model at the latest: whatever happens to the popup
    // the overlay ends with the change.
    auto busy = std::make_shared<LoadingOverlay::Hold>();
    connect(m_viewModel.get(), &SecurityChangePasswordViewModel::loadingChanged, m_viewModel.get(),
            [busy, &overlay, self = QPointer<SettingsResetPasswordPopup>(this)](bool on) {
                if (!on) {
                    busy->release();
                    return;
                }
                // Taken once even if loading is reported on several times, so that a single off
                // signal is enough to free the overlay.
                if (!busy->isHeld()) {
                    *busy = overlay.hold(self);
                }
                // The change runs with the popup above the overlay: the
                // trader can still see it and close it.
                if (self) {
                    if (OverlayLayer *layer = self->ownLayer()) {
                        layer->raise();
                    }
                }
            });
    connect(m_viewModel.get(), &SecurityChangePasswordViewModel::changed, this,
            &SettingsResetPasswordPopup::refreshFields);

    ClassicStyleShadowBorderArgs frameArgs;
    // The frame is created without a parent and waits in m_frame until resizeEvent() puts it into
    // the floating widget; the destructor covers the time before that.
    frameArgs.child = buildForm();
    frameArgs.width = kWidth;
    frameArgs.height = kHeight;
    m_frame = new ClassicStyleShadowBorderWidget(frameArgs);
    // Has to follow buildForm(), which fills the field and eye arrays that this call walks
    // through.
    refreshFields();
}

SettingsResetPasswordPopup::~SettingsResetPasswordPopup()
{
    // Without a first resize under a parent the frame was never handed over and has to be deleted
    // here. Once m_floating exists the frame belongs to that widget, and deleting it here as well
    // would free it twice.
    if (!m_floating) {
        delete m_frame;
    }
    // A change under way runs to its end; the view model keeps itself until then.
    m_viewModel->clear();
}

// The popup is built without a parent and then given to a new layer over the context. The result
// is null when no layer could be opened, so a caller has to check it before use.
SettingsResetPasswordPopup *SettingsResetPasswordPopup::open(QWidget *context, BusinessManager *business,
                                                             EventBus &events, LoadingOverlay &overlay,
                                                             HttpUtils &http, SignInHelper &backOffice,
                                                             const AppConfigs &configs, Session &session,
                                                             const PFXFileViewModel &certificates)
{
    auto *popup = new SettingsResetPasswordPopup(overlay, context, business, events, http, backOffice,
                                                 configs, session, certificates);
    OverlayLayer *layer = OverlayLayer::open(context, popup);
    if (!layer) {
        return nullptr;
    }
    layer->setObjectName(QStringLiteral("settingsResetPasswordLayer"));
    return popup;
}

// Called once, from the constructor, since it fills the members that the rest of the class relies
// on: the buttons and, through passwordWidget(), entries 0 to 2 of the field and eye arrays.
QWidget *SettingsResetPasswordPopup::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(kFormSide, 0, kFormSide, kFormSide);
    column->setSpacing(0);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    HoverIconWidgetArgs close;
    close.imagePath = DesktopImages::commonClose();
    close.hoverImagePath = DesktopImages::hoverPath(QStringLiteral("common_close_"));
    close.imageSize = QSizeF(kCloseSize, kCloseSize);
    close.onTap = [this] {
        cancel();
    };
    m_close = new HoverIconWidget(close, form);
    m_close->setObjectName(QStringLiteral("resetPasswordClose"));
    closeRow->addWidget(m_close, 0, Qt::AlignVCenter);
    // A layout cannot be given a fixed height, so the row is wrapped in a widget that can.
    auto *closeBox = new QWidget;
    closeBox->setFixedHeight(kCloseRow);
    closeBox->setLayout(closeRow);
    // A layout installed on a widget otherwise takes the style's default margins, which would use
    // up part of the 40 pixel row.
    closeRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(closeBox);
    column->addSpacing(10);

    // A theme without a titleMedium style falls back to a default one; size and weight are set in
    // both cases.
    const TextStyle titleStyle = CurrentTheme::data()
                                     .textTheme.titleMedium.value_or(TextStyle())
                                     .withFontSize(kTitleSize)
                                     .withFontWeight(kMedium);
    QLabel *title =
        SettingsPanelStyle::label(Message::text(QStringLiteral("enter_new_password_hint")), titleStyle);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(10);
    column->addWidget(passwordWidget(0, Message::text(QStringLiteral("security_current_password_title"))));
    column->addWidget(passwordWidget(1, Message::text(QStringLiteral("security_new_password_title"))));
    column->addWidget(passwordWidget(2, Message::text(QStringLiteral("confirm_new_password"))));
    column->addSpacing(40);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    // Half of what remains after 10, both side margins and the gap, which is 10 + 40 + 15 = 65 off
    // the frame width. A frame width of 465, for example, would give two buttons of 200 each.
    const double buttonWidth = (kWidth - 10 - 2 * kFormSide - kButtonGap) / 2;
    CommonHoverButtonArgs cancelArgs;
    cancelArgs.title = Message::text(QStringLiteral("cancel"));
    cancelArgs.width = buttonWidth;
    cancelArgs.height = kButtonHeight;
    cancelArgs.normalColor = CurrentTheme::data().cardColor;
    cancelArgs.hoverColor = CurrentTheme::data().hoverColor;
    cancelArgs.textStyle = SettingsPanelStyle::titleSmall();
    cancelArgs.onTap = [this] {
        cancel();
    };
    m_cancel = new CommonHoverButton(cancelArgs);
    m_cancel->setObjectName(QStringLiteral("resetPasswordCancel"));
    CommonHoverButtonArgs confirmArgs;
    confirmArgs.title = Message::text(QStringLiteral("confirm"));
    confirmArgs.width = buttonWidth;
    confirmArgs.height = kButtonHeight;
    confirmArgs.onTap = [this] {
        confirm();
    };
    m_confirm = new CommonHoverButton(confirmArgs);
    m_confirm->setObjectName(QStringLiteral("resetPasswordConfirm"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    column->addStretch(1);
    return form;
}

// Builds one password row and wires it to the view model by index: 0 is the current password, 1
// the new one, and 2, handled by the default branches, the confirmation. The same order is used by
// the calls in buildForm() and by the array in refreshFields(), so the three places have to change
// together.
QWidget *SettingsResetPasswordPopup::passwordWidget(int field, const QString &hint)
{
    HoverIconWidgetArgs eye;
    // The closed-eye state matches obscureText = true below; the first refreshFields() then aligns
    // both with the model. The hover image is the same one, so hovering does not look like a
    // change of state.
    eye.imagePath = eyeImage(false);
    eye.hoverImagePath = eye.imagePath;
    eye.imageSize = QSizeF(kEyeSize, kEyeSize);
    // A tap flips only the model's flag. The field and its icon follow in refreshFields(), which
    // keeps the model the single source of the state.
    eye.onTap = [this, field] {
        SecurityChangePasswordViewModel *model = m_viewModel.get();
        switch (field) {
        case 0:
            model->setShowCurrentPwd(!model->showCurrentPwd());
            break;
        case 1:
            model->setShowNewPwd(!model->showNewPwd());
            break;
        default:
            model->setShowConfirmPwd(!model->showConfirmPwd());
            break;
        }
    };
    auto *eyeButton = new HoverIconWidget(eye);
    eyeButton->setObjectName(QStringLiteral("resetPasswordEye_%1").arg(field));
    m_eyes[field] = eyeButton;

    SignCommonInputFieldArgs args;
    args.obscureText = true;
    args.hintText = hint;
    args.suffixIcon = eyeButton;
    args.maxLength = kMaxLength;
    // Each edit is stored in the model at once. Nothing reads the fields when the trader confirms:
    // checkPassword() takes no arguments and works on what was stored here.
    args.onChanged = [this, field](const QString &text) {
        SecurityChangePasswordViewModel *model = m_viewModel.get();
        switch (field) {
        case 0:
            model->setCurrentPwd(text);
            break;
        case 1:
            model->setNewPwd(text);
            break;
        default:
            model->setConfirmPwd(text);
            break;
        }
    };
    m_fields[field] = new SignCommonInputField(args);
    m_fields[field]->setObjectName(QStringLiteral("resetPasswordField_%1").arg(field));
    // The title is left empty because the hint inside the field already names it.
    return new SignTitleInputWidget(QString(), m_fields[field], false, 0);
}

// Brings the three fields and their icons in line with the model's flags. It runs at the end of
// construction and again on each changed signal, so it has to be harmless when nothing differs.
void SettingsResetPasswordPopup::refreshFields()
{
    const bool shown[3] = {m_viewModel->showCurrentPwd(), m_viewModel->showNewPwd(),
                           m_viewModel->showConfirmPwd()};
    for (int i = 0; i < 3; ++i) {
        // Obscured and shown are opposites, so equal values mean that the field lags behind the
        // model. With shown true and the text still obscured, the field is switched to plain text;
        // with shown false and the text obscured, it is already right and is left alone.
        if (m_fields[i]->obscureText() == shown[i]) {
            m_fields[i]->setObscureText(!shown[i]);
        }
        // The cast is unchecked and holds because passwordWidget() stores nothing but
        // HoverIconWidget objects in this array.
        static_cast<HoverIconWidget *>(m_eyes[i])->setImagePaths(eyeImage(shown[i]), eyeImage(shown[i]));
        // The accessible name tells what a tap will do, so it is the reverse of the state: a field
        // whose text is visible gets "hide_password".
        m_eyes[i]->setAccessibleName(
            Message::text(shown[i] ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
    }
}

void SettingsResetPasswordPopup::confirm()
{
    // A press is ignored once the popup is closed, while a change runs, and while the overlay is
    // up for any reason. The click-delay check comes last, so it is consulted only for a press
    // that the other conditions let through.
    if (m_closed || m_viewModel->loading() || m_overlay.isShowing() || !Global::validDelayButtonCanClick()) {
        return;
    }
    // A failed check ends here with the popup still open, so the entries can be corrected.
    if (!m_viewModel->checkPassword()) {
        return;
    }
    // Both widgets may be deleted before the answer comes, so the callbacks carry guarded pointers
    // and not this.
    const QPointer<SettingsResetPasswordPopup> self(this);
    const QPointer<QWidget> context = m_panelContext;
    const auto closeThenAlert = [self, context](const char *key) {
        // The pointer alone is not enough: a popup closed by the trader can still exist for a
        // while until it is deleted, and must not be closed a second time. Closing comes before
        // the message, so the alert does not appear over a finished form.
        if (self && !self->m_closed) {
            self->closePopup();
        }
        // Told even when the trader closed the popup meanwhile: over the
        // settings when they still stand, else as a toast.
        const QString text = Message::text(QString::fromLatin1(key));
        if (!context) {
            UIUtils::showToast(text);
            return;
        }
        MovableAlertArgs args;
        args.onlySingle = true;
        DialogUtil::showMovableAlertInfoDialog(context, text, args);
    };
    // Both endings close the popup and differ only in the message shown. The callbacks hold copies
    // of the lambda with its guarded pointers, so they stay valid after confirm() returns.
    m_viewModel->changePassword([closeThenAlert] { closeThenAlert("reset_password_success"); },
                                [closeThenAlert] { closeThenAlert("request_timeout_check"); });
}

// Shared by the close icon and the cancel button. It closes the popup only and does not stop a
// change that has already started; the flag makes a second tap harmless.
void SettingsResetPasswordPopup::cancel()
{
    if (!m_closed) {
        closePopup();
    }
}

// Walks up the parents and stops at the nearest layer, so a popup opened in its own layer finds
// that one and not a layer further out. The result is null when the popup is not inside a layer.
OverlayLayer *SettingsResetPasswordPopup::ownLayer() const
{
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto *layer = qobject_cast<OverlayLayer *>(holder)) {
            return layer;
        }
    }
    return nullptr;
}

void SettingsResetPasswordPopup::closePopup()
{
    // Set first, so that a tap or an answer arriving while the layer closes already finds the
    // popup closed.
    m_closed = true;
    if (OverlayLayer *layer = ownLayer()) {
        layer->close();
        return;
    }
    // Without a layer the popup hides at once but is deleted only from the event loop, which lets
    // the button handler that led here finish on a living object.
    hide();
    deleteLater();
}

void SettingsResetPasswordPopup::onTapOutside()
{
    // Presses during a flash are dropped. Otherwise each would start its own timer, and the first
    // to expire would switch off the highlight of a later press too early.
    if (m_isFlashing) {
        return;
    }
    m_isFlashing = true;
    m_frame->setHighlighted(true);
    AppClock::singleShot(kFlashMs, this, [this] {
        m_isFlashing = false;
        m_frame->setHighlighted(false);
    });
}

// Creates the floating widget on the first resize that finds a parent, and on later ones only
// stretches it over the popup. The frame cannot be centred in the constructor, where the popup has
// no place in a window yet.
void SettingsResetPasswordPopup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_floating && parentWidget()) {
        // Centred on the window at first; it cannot leave it afterwards.
        PositionChangeableArgs args;
        args.child = m_frame;
        args.width = kWidth;
        args.height = kHeight;
        // Half of the free space on each axis: with 1000 available and a frame 400 wide, the frame
        // would start at 300.
        args.initialStart = (SystemUtils::getSafeScreenWidth(this) - kWidth) / 2;
        args.initialTop = (SystemUtils::getSafeScreenHeight(this) - kHeight) / 2;
        args.onTap = [self = QPointer<SettingsResetPasswordPopup>(this)](bool inside) {
            if (self && !inside) {
                self->onTapOutside();
            }
        };
        m_floating = new PositionChangeableByDraggingWidget(args, this);
        m_floating->show();
    }
    if (m_floating) {
        // The floating widget fills the whole popup, not just the frame, so a press beside the
        // frame still reaches it and comes back through onTap with inside false. This also gives a
        // newly created widget its first size.
        m_floating->setGeometry(rect());
    }
}
