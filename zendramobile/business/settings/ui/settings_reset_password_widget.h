#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class AppConfigs;
class BusinessManager;
class EventBus;
class ClassicStyleShadowBorderWidget;
class HoverColorWidget;
class HttpUtils;
class LoadingOverlay;
class PFXFileViewModel;
class Session;
class SignInHelper;
class OverlayLayer;
class PositionChangeableByDraggingWidget;
class SecurityChangePasswordViewModel;
class SignCommonInputField;
class CommonHoverButton;

// The Reset Password panel of the settings window: a heading and a Reset
// button that opens the change-password popup. The business manager (the
// session's, may be null) and the trading server's events are handed on to
// the popup's view model.
class SettingsResetPasswordWidget : public QWidget
{
    Q_OBJECT
public:
    // The popup covers its request with the overlay and changes the password
    // through http and the back-office logins `backOffice` as the run's
    // configuration says, for the login of the signed-in state `session`, signing in again with the
    // certificate held in `certificates`, hearing an MT gateway's answer on
    // `events`; all outlive the panel.
    SettingsResetPasswordWidget(BusinessManager *business, EventBus &events, LoadingOverlay &overlay,
                                HttpUtils &http, SignInHelper &backOffice, const AppConfigs &configs,
                                Session &session, const PFXFileViewModel &certificates,
                                QWidget *parent = nullptr);
    HoverColorWidget *resetButton() const { return m_reset; }

private:
    BusinessManager *m_business = nullptr;
    EventBus &m_events;
    HoverColorWidget *m_reset = nullptr;
};

// The change-password popup: a framed, draggable panel 400 x 490 centred on
// the window, with the current, new and repeated password (each hidden
// behind "•" until its eye button shows it, 50 characters at most), Cancel
// and Confirm. It drives its own SecurityChangePasswordViewModel; a change
// sent runs to its end after the popup closes, under its own claim on the
// overlay. The outcome alerts stand on the panel that opened it (a toast when
// that is gone too). A press beside it flashes its border for 50 ms.
class SettingsResetPasswordPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kWidth = 400;
    static constexpr double kHeight = 490;
    static constexpr int kFlashMs = 50;
    static constexpr int kMaxLength = 50;

    // The change runs under the overlay and goes through http as the run's
    // configuration says, for the login of the signed-in state `session`,
    // signing in again with the certificate held in `certificates`, hearing
    // an MT gateway's answer on `events`; all outlive the popup.
    SettingsResetPasswordPopup(LoadingOverlay &overlay, QWidget *panelContext, BusinessManager *business,
                               EventBus &events, HttpUtils &http, SignInHelper &backOffice,
                               const AppConfigs &configs, Session &session,
                               const PFXFileViewModel &certificates, QWidget *parent = nullptr);
    ~SettingsResetPasswordPopup() override;

    // Opens the popup over the window of the context.
    static SettingsResetPasswordPopup *open(QWidget *context, BusinessManager *business, EventBus &events,
                                            LoadingOverlay &overlay, HttpUtils &http,
                                            SignInHelper &backOffice, const AppConfigs &configs,
                                            Session &session, const PFXFileViewModel &certificates);

    SecurityChangePasswordViewModel *viewModel() const { return m_viewModel.get(); }
    SignCommonInputField *currentField() const { return m_fields[0]; }
    SignCommonInputField *newField() const { return m_fields[1]; }
    SignCommonInputField *confirmField() const { return m_fields[2]; }
    QWidget *eyeButton(int field) const { return m_eyes[field]; }
    CommonHoverButton *cancelButton() const { return m_cancel; }
    CommonHoverButton *confirmButton() const { return m_confirm; }
    QWidget *closeIcon() const { return m_close; }
    PositionChangeableByDraggingWidget *floatingPanel() const { return m_floating; }
    ClassicStyleShadowBorderWidget *frame() const { return m_frame; }
    bool isFlashing() const { return m_isFlashing; }
    bool isClosed() const { return m_closed; }

    // The actions of the controls.
    void confirm();
    void cancel();
    void onTapOutside();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *passwordWidget(int field, const QString &hint);
    void refreshFields();
    void closePopup();
    // The layer the popup stands on, none before it is opened.
    OverlayLayer *ownLayer() const;

    LoadingOverlay &m_overlay;
    QPointer<QWidget> m_panelContext;
    std::shared_ptr<SecurityChangePasswordViewModel> m_viewModel;
    bool m_isFlashing = false;
    bool m_closed = false;
    PositionChangeableByDraggingWidget *m_floating = nullptr;
    ClassicStyleShadowBorderWidget *m_frame = nullptr;
    SignCommonInputField *m_fields[3] = {};
    QWidget *m_eyes[3] = {};
    CommonHoverButton *m_cancel = nullptr;
    CommonHoverButton *m_confirm = nullptr;
    QWidget *m_close = nullptr;
};
