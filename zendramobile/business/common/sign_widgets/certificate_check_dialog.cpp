/*
 * Asks for a certificate password in a panel over a veil and hands the typed text to a callback.
 * open() builds the dialog, gives it to an OverlayLayer and focuses the input. The close icon, the
 * cancel button, Escape and, if allowed, a click on the veil go through cancel() to dismiss();
 * confirm() calls dismiss() directly when autoClose is set. The m_closed flag joins these paths
 * with a closing of the layer itself, so closed() is emitted once at most. The dialog paints veil
 * and panel itself, while m_panel just places the child widgets.
 */
#include "business/common/sign_widgets/certificate_check_dialog.h"

#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "res/colors/sign_dialog_colors.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/window_button_styles.h"
#include "ui_kit/widgets/hover_icon_widget.h"
#include "ui_kit/widgets/overlay_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Holds a single dialog, so a later open() replaces the earlier one. The QPointer turns null when
// the dialog is deleted.
QPointer<CertificateCheckDialog> &lastDialog()
{
    static QPointer<CertificateCheckDialog> dialog;
    return dialog;
}

QString closeHoverImage()
{
    return DesktopImages::hoverPath(QStringLiteral("common_close_"));
}

QString eyeImage(bool showPassword)
{
    return showPassword ? DesktopImages::signPwdShow() : DesktopImages::signPwdHide();
}

// As wide as the cancel button, so the two share the row evenly.
ButtonStyle confirmStyle()
{
    return WindowButtonStyles::blueButtonStyle(WindowButtonStyles::greyButtonStyle().fixedSize.width());
}

} // namespace

CertificateCheckDialog *CertificateCheckDialog::open(QWidget *context, CertificateCheckDialogArgs args)
{
    auto *dialog = new CertificateCheckDialog(std::move(args));
    OverlayLayer *layer = OverlayLayer::open(context, dialog);
    if (!layer) {
        return nullptr;
    }
    dialog->m_layer = layer;
    // Covers a layer that closes without dismiss(); after dismiss() the flag is already set and
    // the handler does nothing. With the dialog as context object, Qt drops the connection when
    // the dialog is destroyed, so the captured pointer cannot dangle.
    connect(layer, &OverlayLayer::closed, dialog, [dialog] {
        if (!dialog->m_closed) {
            dialog->m_closed = true;
            Q_EMIT dialog->closed();
        }
    });
    lastDialog() = dialog;
    dialog->m_field->lineEdit()->setFocus(Qt::PopupFocusReason);
    return dialog;
}

CertificateCheckDialog *CertificateCheckDialog::lastShown()
{
    CertificateCheckDialog *dialog = lastDialog();
    // A dismissed dialog can still exist until its deferred deletion runs, so the flag is checked
    // besides the pointer.
    return dialog && !dialog->m_closed ? dialog : nullptr;
}

CertificateCheckDialog::CertificateCheckDialog(CertificateCheckDialogArgs args)
    : m_args(std::move(args))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // build() must come first: restyle() and resizeEvent() use the child widgets without null
    // checks.
    build();
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &CertificateCheckDialog::restyle);
    restyle();
}

void CertificateCheckDialog::build()
{
    m_panel = new QWidget(this);
    m_panel->setFixedSize(kWidth, kHeight);
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(15, 15, 15, 0);
    panelLayout->setSpacing(0);

    m_closeIcon = new HoverIconWidget({.imagePath = DesktopImages::commonClose(),
                                       .hoverImagePath = closeHoverImage(),
                                       .imageSize = QSizeF(kCloseIconSize, kCloseIconSize),
                                       .onTap = [this] {
                                           cancel();
                                       }});
    auto *topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addStretch(1);
    topRow->addWidget(m_closeIcon);
    panelLayout->addLayout(topRow);
    panelLayout->addStretch(1);

    m_eye = new HoverIconWidget({.imagePath = eyeImage(false),
                                 .hoverImagePath = eyeImage(false),
                                 .imageSize = QSizeF(kEyeSize, kEyeSize),
                                 .onTap = [this] {
                                     setShowPassword(!m_showPassword);
                                 }});
    // No keyboardInputModel is set, so a password pasted with the mouse is accepted without a key
    // press. obscureText starts true to match m_showPassword being false.
    SignCommonInputFieldArgs fieldArgs;
    fieldArgs.obscureText = true;
    fieldArgs.hintText =
        m_args.hintText.value_or(InputTipUtils::hintText(QStringLiteral("sign_password_title")));
    fieldArgs.hintStyle = CurrentTheme::data().textTheme.labelMedium;
    fieldArgs.suffixIcon = m_eye;
    fieldArgs.maxLength = kMaxLength;
    fieldArgs.toUpperCase = false;
    m_field = new SignCommonInputField(std::move(fieldArgs));
    m_titled = new SignTitleInputWidget(
        m_args.inputTitle.value_or(Message::text(QStringLiteral("certificate_password_tips"))), m_field,
        false, 5);

    m_cancel =
        new SignPrimaryButton(Message::text(QStringLiteral("cancel")), WindowButtonStyles::greyButtonStyle());
    m_confirm = new SignPrimaryButton(m_args.confirmText, confirmStyle());
    connect(m_cancel, &QPushButton::clicked, this, &CertificateCheckDialog::cancel);
    connect(m_confirm, &QPushButton::clicked, this, &CertificateCheckDialog::confirm);

    auto *column = new QWidget;
    column->setFixedWidth(kColumnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(40);
    columnLayout->addWidget(m_titled);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    columnLayout->addLayout(buttons);

    auto *centre = new QHBoxLayout;
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    centre->addWidget(column);
    centre->addStretch(1);
    panelLayout->addLayout(centre);
    panelLayout->addStretch(1);
    // Balances the top margin and the icon row, 15 + 20 = 35, so the two equal stretches leave the
    // column vertically centred in the panel.
    panelLayout->addSpacing(kCloseIconSize + 15);
}

// Runs at construction and on each theme change. The input is left out because it listens to the
// theme itself; the panel colours are fetched in paintEvent, which update() triggers.
void CertificateCheckDialog::restyle()
{
    m_closeIcon->setImagePaths(DesktopImages::commonClose(), closeHoverImage());
    m_cancel->setButtonStyle(WindowButtonStyles::greyButtonStyle());
    m_confirm->setButtonStyle(confirmStyle());
    updateEye();
    update();
}

void CertificateCheckDialog::updateEye()
{
    const QString image = eyeImage(m_showPassword);
    m_eye->setImagePaths(image, image);
    // The image shows the current state, while the accessible name tells what a click will do.
    m_eye->setAccessibleName(
        Message::text(m_showPassword ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
}

void CertificateCheckDialog::setShowPassword(bool show)
{
    m_showPassword = show;
    m_field->setObscureText(!show);
    updateEye();
}

QRect CertificateCheckDialog::panelRect() const
{
    return m_panel ? m_panel->geometry() : QRect();
}

void CertificateCheckDialog::dismiss()
{
    if (m_closed) {
        return;
    }
    // Set before the layer closes, so that its closed handler does not emit closed() a second
    // time.
    m_closed = true;
    // The text goes with the dialog: nothing of the password stays behind.
    m_field->setText(QString());
    if (m_layer) {
        m_layer->close();
    } else {
        // Deferred, because this may run inside one of the dialog's own event handlers.
        deleteLater();
    }
    Q_EMIT closed();
}

void CertificateCheckDialog::cancel()
{
    dismiss();
}

void CertificateCheckDialog::confirm()
{
    if (m_closed) {
        return;
    }
    // Read before dismiss(), which empties the field. With "abc" typed and autoClose on, the field
    // is cleared, closed() is emitted and then onConfirm receives "abc". With autoClose off the
    // dialog stays open and a further press calls onConfirm again. Empty text is passed on as
    // well.
    const QString text = m_field->text();
    // The callback may close or delete the dialog.
    std::function<void(const QString &)> onConfirm = m_args.onConfirm;
    if (m_args.autoClose) {
        dismiss();
    }
    if (onConfirm) {
        onConfirm(text);
    }
}

void CertificateCheckDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SignDialogColors::dialogVeil());
    const ThemeData &theme = CurrentTheme::data();
    const QRectF panel = QRectF(panelRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(panel, theme.scaffoldColor);
    painter.setPen(QPen(theme.dividerColor, 1));
    painter.drawRect(panel);
}

void CertificateCheckDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

void CertificateCheckDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // m_panel is in no layout, so it is centred by hand: in a dialog of 1280 x 800 it lands at
    // (362, 218). If the dialog is smaller than the panel, the offsets turn negative and the panel
    // overhangs on both sides.
    m_panel->move((width() - kWidth) / 2, (height() - kHeight) / 2);
}

void CertificateCheckDialog::mousePressEvent(QMouseEvent *event)
{
    // The panel keeps every click; one on the veil beside it may close.
    if (!panelRect().contains(event->position().toPoint()) && m_args.barrierDismissible) {
        cancel();
    }
    // Accepted even when nothing closes; an ignored press would travel on to the parent widget.
    event->accept();
}

void CertificateCheckDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape cancels even when barrierDismissible is false.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}
