#pragma once

#include "business/sign/sign_entity.h"

#include <QString>

#include <functional>
#include <memory>

class BusinessManager;
class EventBus;
class GlobalDataManager;
class AppConfigs;
class HttpUtils;
class LoadingOverlay;
class NetWorkUtils;
class PFXFileViewModel;
class Session;
class SignCommonInputField;
class SignInHelper;
class SignInPresenter;
class SignInViewModel;
class SpUtils;
class QWidget;

// Held by the sign-in page, one per page: it creates and registers the page's
// view model, fills the form with the remembered login and host, turns typing
// into form values, looks up a stored client certificate for the account and
// host, serves the remembered-login and host drop-downs, reacts to the retry
// event of the sign-in and to the certificate events, and tears all of it
// down when the page goes.
//
// The page hands it the three fields and what it does when the form asks
// (start() once the fields exist) and calls dispose() when it goes.
class SignInPageState
{
public:
    // The page's fields the state reads and fills.
    struct Fields
    {
        SignCommonInputField *name = nullptr;
        SignCommonInputField *password = nullptr;
        SignCommonInputField *host = nullptr;
    };
    // What the page does when the state asks.
    struct Actions
    {
        // The form changed: the Sign In button's rule again.
        std::function<void()> formChanged;
        // A certificate arrived that lets the sign-in go on: the page's Sign In.
        std::function<void()> continueSignIn;
        // The sign-in failed on the fastest access server: the page's login
        // again, on the selected host.
        std::function<void()> retrySignIn;
        // Picks the local certificate file the trading server asks for; an
        // empty text when the trader cancelled. None: the system file dialog.
        std::function<QString(QWidget *context)> chooseCertificateFile;
    };

    // The page that holds this state; it names the view model's tag. The
    // overlay covers a certificate import's request; the view model signs in
    // through the client `business` holds, hears its events (the retry after a
    // failed sign-in through an access server, the certificate events) on
    // `events`, makes its back-office calls through
    // `http` and its back-office logins through `backOffice`, reads the run's configuration `configs`, keeps
    // the login in the signed-in state `session` and the remembered logins and hosts in the preferences store
    // `preferences`, holds the certificates of the run in
    // `certificates` and looks them up there, switches the HTTP layer's toasts of `network` (none: left
    // alone) and renews the access-server prober `global` holds (none: no prober); all outlive the page. The
    // view model covers its requests through the sign-in's `presenter` (none: nothing shown). The form starts
    // from the login record of `session`; its host falls back to the white label's in `configs`.
    SignInPageState(QWidget *page, LoadingOverlay &overlay, BusinessManager &business, EventBus &events,
                    HttpUtils &http, SignInHelper &backOffice, AppConfigs &configs, Session &session,
                    SpUtils &preferences, PFXFileViewModel &certificates, NetWorkUtils *network,
                    GlobalDataManager *global, std::shared_ptr<SignInPresenter> presenter);
    ~SignInPageState();
    SignInPageState(const SignInPageState &) = delete;
    SignInPageState &operator=(const SignInPageState &) = delete;

    // Makes the view model and fills the form; call once the fields exist.
    void start(Fields fields, Actions actions);
    // Lets the view model and the listeners go; idempotent (the destructor
    // calls it too, but the page calls it first, while it is still whole).
    void dispose();
    // Asks the view model to redraw the page; nothing before start() or
    // after dispose().
    void refresh();

    const QString &signViewModelInstanceTag() const { return m_signViewModelInstanceTag; }
    SignInViewModel *signViewModel() const { return m_signViewModel.get(); }
    const std::shared_ptr<SignInViewModel> &sharedViewModel() const { return m_signViewModel; }
    const SignEntity &signEntity() const { return m_signEntity; }
    SignIn &form() { return *m_signEntity.signIn; }

    // Typing in the fields and choices in the drop-downs.
    void onNameChanged(const QString &text);
    void onPwdChanged(const QString &text);
    void onHostChanged(const QString &text);
    // True (the button stays disabled) while the form account, password,
    // host or the selected host is missing.
    bool judgeTextFieldExitNull() const;
    void onNameAutofillWidgetItemTap(const QString &account);
    void onNameAutofillWidgetItemDelete(const QString &account);
    void onHostAutofillWidgetItemTap(const QString &host);
    void onHostAutofillWidgetItemDelete(const QString &host);
    // Focus changes of the account and host fields.
    void nameEditorFocusListener(bool hasFocus);
    void hostEditorFocusListener(bool hasFocus);

private:
    void judgeShowCertificateWidget(const QString &account, const QString &host);
    // The certificate module's answer: (certificate held, go on with the sign-in).
    void onCertificateResult(bool held, bool continueSignIn);

    QWidget *const m_page;
    LoadingOverlay &m_overlay;
    BusinessManager &m_business;
    EventBus &m_events;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    AppConfigs &m_configs;
    Session &m_session;
    SpUtils &m_preferences;
    PFXFileViewModel &m_certificates;
    NetWorkUtils *m_network;
    GlobalDataManager *m_global;
    std::shared_ptr<SignInPresenter> m_presenter;
    Fields m_fields;
    Actions m_actions;
    QString m_signViewModelInstanceTag;
    std::shared_ptr<SignInViewModel> m_signViewModel;
    SignEntity m_signEntity;
    bool m_disposed = false;
};
