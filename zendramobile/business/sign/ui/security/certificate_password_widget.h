#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class HoverIconWidget;
class SignCommonInputField;
class SignTitleInputWidget;

// The certificate password field of the sign-in form: titled
// "certificate_password_tips", masked until the eye button shows it, at most
// 50 characters. It shows the password held for the account and host; each
// edit reports the text trimmed of surrounding white space.
class CertificatePasswordWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTopGap = 5;
    static constexpr int kEyeSize = 24;
    static constexpr int kMaxLength = 50;

    explicit CertificatePasswordWidget(std::function<void(const QString &)> onChanged,
                                       const QString &password = {}, QWidget *parent = nullptr);

    // The held password to show (the page calls it on every rebuild); the
    // change handler does not run.
    void setPassword(const QString &password);
    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool show);

    // The focus target of the field (the sign-in page's certPwdFocusNode).
    QWidget *focusTarget() const;
    SignTitleInputWidget *titledField() const { return m_titled; }
    SignCommonInputField *passwordField() const { return m_field; }
    HoverIconWidget *eyeButton() const { return m_eye; }

private:
    void restyle();
    void retranslate();

    std::function<void(const QString &)> m_onChanged;
    bool m_showPassword = false;
    SignTitleInputWidget *m_titled = nullptr;
    SignCommonInputField *m_field = nullptr;
    HoverIconWidget *m_eye = nullptr;
};
