/*
 * Wraps a masked text field with an eye button that switches the masking. The m_showPassword flag
 * drives both the masking and the look of the button, and setShowPassword keeps them in step.
 * Edits go out trimmed through the handler given at construction, while setPassword brings a held
 * password in.
 */
#include "business/sign/ui/security/certificate_password_widget.h"

#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "ui_kit/widgets/hover_icon_widget.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString eyeImage(bool showPassword)
{
    return showPassword ? DesktopImages::signPwdShow() : DesktopImages::signPwdHide();
}

} // namespace

CertificatePasswordWidget::CertificatePasswordWidget(std::function<void(const QString &)> onChanged,
                                                     const QString &password, QWidget *parent)
    : QWidget(parent)
    , m_onChanged(std::move(onChanged))
{
    m_eye = new HoverIconWidget({.imagePath = eyeImage(false),
                                 .hoverImagePath = eyeImage(false),
                                 .imageSize = QSizeF(kEyeSize, kEyeSize),
                                 .onTap = [this] {
                                     setShowPassword(!m_showPassword);
                                 }});
    SignCommonInputFieldArgs args;
    args.obscureText = true;
    args.hintText = InputTipUtils::hintText(QStringLiteral("sign_password_title"));
    args.hintStyle = CurrentTheme::data().textTheme.labelMedium;
    args.suffixIcon = m_eye;
    args.maxLength = kMaxLength;
    args.onChanged = [this](const QString &text) {
        if (m_onChanged) {
            // Only the reported value is trimmed: typing " ab " reports "ab", while the field
            // keeps its spaces.
            m_onChanged(text.trimmed());
        }
    };
    m_field = new SignCommonInputField(std::move(args));
    m_titled = new SignTitleInputWidget(Message::text(QStringLiteral("certificate_password_tips")), m_field,
                                        false, kTopGap);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titled);
    setPassword(password);
    // Gives the eye button its accessible name, which its arguments above do not set.
    restyle();
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this,
            &CertificatePasswordWidget::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &CertificatePasswordWidget::retranslate);
}

void CertificatePasswordWidget::setPassword(const QString &password)
{
    // Calls that repeat the same password leave the field untouched, so it is not reset while the
    // user works in it.
    if (m_field->text() != password) {
        m_field->setText(password);
    }
}

void CertificatePasswordWidget::setShowPassword(bool show)
{
    m_showPassword = show;
    m_field->setObscureText(!show);
    restyle();
}

QWidget *CertificatePasswordWidget::focusTarget() const
{
    return m_field->lineEdit();
}

// The image shows the present state, but the accessible name tells what a tap will do: a visible
// password gets "hide_password".
void CertificatePasswordWidget::restyle()
{
    const QString image = eyeImage(m_showPassword);
    m_eye->setImagePaths(image, image);
    m_eye->setAccessibleName(
        Message::text(m_showPassword ? QStringLiteral("hide_password") : QStringLiteral("show_password")));
}

void CertificatePasswordWidget::retranslate()
{
    m_titled->setTitle(Message::text(QStringLiteral("certificate_password_tips")));
    m_field->setHintText(InputTipUtils::hintText(QStringLiteral("sign_password_title")));
    // The accessible name of the eye button is a translated text too, so it is renewed here.
    restyle();
}
