#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class HoverIconWidget;
class OverlayLayer;
class SignPrimaryButton;
class SignCommonInputField;
class SignTitleInputWidget;

// Named arguments of CertificateCheckDialog.
struct CertificateCheckDialogArgs
{
    // Receives the text as typed (not trimmed) when confirm is pressed.
    std::function<void(const QString &)> onConfirm;
    QString confirmText;
    // Close before onConfirm runs; with false the caller closes the dialog
    // once it accepts the text.
    bool autoClose = true;
    // Default: the language hint of "sign_password_title".
    std::optional<QString> hintText;
    // Default: the text of "certificate_password_tips".
    std::optional<QString> inputTitle;
    // A click beside the panel closes the dialog (as cancel does).
    bool barrierDismissible = true;
};

// The modal dialog that asks for a certificate password: a 555 x 363 panel
// centred on a veil over the window, with a close icon, the titled password
// field with its eye button, and cancel and confirm buttons. The panel takes
// every pointer event so none reaches the views beneath it.
class CertificateCheckDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 555;
    static constexpr int kHeight = 363;
    static constexpr int kColumnWidth = 435;
    static constexpr int kCloseIconSize = 20;
    static constexpr int kEyeSize = 24;
    static constexpr int kMaxLength = 50;

    // Opens the dialog over the window of the context; nullptr when there is
    // no window to open it on.
    static CertificateCheckDialog *open(QWidget *context, CertificateCheckDialogArgs args);
    // The dialog opened last, while it is open (tests and tools).
    static CertificateCheckDialog *lastShown();

    // Closes the dialog (and its veil); the typed text is dropped.
    void dismiss();
    bool isClosed() const { return m_closed; }
    QRect panelRect() const;

    bool showPassword() const { return m_showPassword; }
    void setShowPassword(bool show);

    SignTitleInputWidget *titledField() const { return m_titled; }
    SignCommonInputField *passwordField() const { return m_field; }
    HoverIconWidget *closeIcon() const { return m_closeIcon; }
    HoverIconWidget *eyeButton() const { return m_eye; }
    SignPrimaryButton *cancelButton() const { return m_cancel; }
    SignPrimaryButton *confirmButton() const { return m_confirm; }

    // The actions of the buttons.
    void cancel();
    void confirm();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit CertificateCheckDialog(CertificateCheckDialogArgs args);
    void build();
    void restyle();
    void updateEye();

    CertificateCheckDialogArgs m_args;
    bool m_showPassword = false;
    bool m_closed = false;
    QPointer<OverlayLayer> m_layer;
    QWidget *m_panel = nullptr;
    SignTitleInputWidget *m_titled = nullptr;
    SignCommonInputField *m_field = nullptr;
    HoverIconWidget *m_closeIcon = nullptr;
    HoverIconWidget *m_eye = nullptr;
    SignPrimaryButton *m_cancel = nullptr;
    SignPrimaryButton *m_confirm = nullptr;
};
