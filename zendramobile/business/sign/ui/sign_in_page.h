#pragma once

#include "app/first_route_page.h"
#include "business/sign/sign_in_page_steps.h"
#include "business/sign/ui/sign_in_page_state.h"
#include "business/sign/ui/sign_loading_widget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppConfigs;
class AppUtils;
class CustomWlImage;
class HttpUtils;
class HoverWidget;
class QLabel;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class SignAutofillList;
class SignCommonInputField;
class SignErrorInfoWidget;
class SignHeaderWidget;
class SignInHelper;
class SignKeyboardInputModel;
class SignLoginInfoSave;
class SignPrimaryButton;
class SignTextLink;
class SignTitleInputWidget;
class SignTopBar;
class BusinessManager;
class EventBus;
class GlobalDataManager;
class LoadingOverlay;
class NetWorkUtils;
class PFXFileViewModel;
class Session;
class SignInPresenter;
class SpUtils;
class WindowManager;

// The desktop sign-in page, the first page of the application and the page
// it returns to after a log-out. The trader types an account, a password and
// a host (or picks remembered ones), may type the password of a stored client
// certificate, and signs in: the page checks the input, starts the sign-in of
// its view model, shows the loading panel with the progress, takes the steps
// the sign-in hands back (second-factor code page, last login step) and, on
// success, lets the main window replace every page.
//
// The whole page follows its view model: it redraws from the view model's
// values on every update.
class SignInPage : public QWidget, public SignInPageHost
{
    Q_OBJECT
public:
    static constexpr int kFormWidth = 435;
    static constexpr int kFormMaxWidth = 870;
    static constexpr int kTopGap = 30;
    static constexpr int kHeaderMargin = 70;
    static constexpr int kAccountMaxLength = 50;
    static constexpr int kPasswordMaxLength = 50;
    static constexpr int kHostMaxLength = 63;
    static constexpr int kEyeSize = 24;
    static constexpr int kFieldTopGap = 5;
    static constexpr int kGapWithCertificate = 40;
    static constexpr int kGapWithoutCertificate = 80;

    // The window buttons of its bar and of the forgot-password page it opens
    // act on the main window of `windows`, which outlives the page; the
    // overlay, which outlives it too, covers the requests of the pages it opens;
    // the sign-in goes through the client `business` holds, whose events it
    // hears on `events` (the trading server's bus), its back-office
    // calls through `http` and its back-office logins through `backOffice`,
    // which outlive it; the version shown is that of the
    // package information in `app` and the sign-in reads the run's
    // configuration `configs` and keeps the login in the signed-in state
    // `session` and the remembered logins and hosts in the preferences store
    // `preferences`, which outlive it too; the certificates of the run are
    // held in `certificates`, which outlives it; the about record's
    // request switches the HTTP layer's toasts of `network` (none: left
    // alone), and a completed sign-in renews the access-server prober `global`
    // holds (none: no prober); both outlive it too. The sign-in's `presenter`
    // (none: nothing shown) covers its requests, opens the browser and checks
    // the chart server once signed in. A certificate file is picked through
    // `chooseCertificateFile` (none: the system file dialog).
    SignInPage(WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business, EventBus &events,
               HttpUtils &http, SignInHelper &backOffice, const AppUtils &app, AppConfigs &configs,
               Session &session, SpUtils &preferences, PFXFileViewModel &certificates, NetWorkUtils *network,
               GlobalDataManager *global, std::shared_ptr<SignInPresenter> presenter,
               std::function<QString(QWidget *context)> chooseCertificateFile = {},
               bool userPwdChanged = false, QWidget *parent = nullptr);
    ~SignInPage() override;

    // The maker of the application's first page: this page, made with
    // `windows`, `overlay`, `business`, `events`, `http`, `backOffice`, `app`, `configs`, `session`,
    // `preferences`, `certificates`, `network`, `global` and `presenter`,
    // which opens the page `mainPage` makes once a sign-in completed (read
    // when it is opened; it outlives the maker, as the session context that
    // holds it does).
    static FirstRoutePage::Factory
    firstPageMaker(WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business,
                   EventBus &events, HttpUtils &http, SignInHelper &backOffice, const AppUtils &app,
                   AppConfigs &configs, Session &session, SpUtils &preferences,
                   PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
                   std::shared_ptr<SignInPresenter> presenter, const std::function<QWidget *()> &mainPage);
    static QWidget *make(WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business,
                         EventBus &events, HttpUtils &http, SignInHelper &backOffice, const AppUtils &app,
                         AppConfigs &configs, Session &session, SpUtils &preferences,
                         PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
                         std::shared_ptr<SignInPresenter> presenter, const SignInPageArgs &args);

    bool userPwdChanged() const { return m_userPwdChanged; }
    // What makes the page that replaces every page once a sign-in completed;
    // none: the sign-in page stays (logged).
    void setMainPageMaker(std::function<QWidget *()> makeMainPage)
    {
        m_makeMainPage = std::move(makeMainPage);
    }
    SignKeyboardInputModel *keyboardInputModel() const { return m_keyboardInputModel; }
    const std::shared_ptr<SignInPageSteps> &steps() const { return m_steps; }
    // The form's state: its view model, the typed values, the drop-downs.
    SignInPageState &state() { return m_state; }
    SignInViewModel *signViewModel() const { return m_state.signViewModel(); }
    const QString &signViewModelInstanceTag() const { return m_state.signViewModelInstanceTag(); }

    // ---- actions ---------------------------------------------------------------------
    // Sign In: shows the loading panel and runs login.
    void toBeContinued();
    QCoro::Task<bool> login();
    // The Sign In button follows the form.
    void judgeButtonCanClick();
    // The cancel link of the loading panel.
    void cancel();
    void showPassword();
    void forgetPassword();
    void importCertificate();
    // The header's callback after a language was picked.
    void onLanguageChanged();

    // ---- SignInPageHost ----------------------------------------------------------------
    void pushCodePage(std::function<void(bool confirmed)> onResult) override;
    void replaceWithMainPage() override;

    // ---- what is on show (tests, screenshots) ------------------------------------------
    // The loading panel while it is shown, else nullptr.
    SignLoadingWidget *loadingWidget() const { return m_loading; }
    bool loadingShown() const;
    QWidget *formView() const;
    SignCommonInputField *nameField() const { return m_nameField; }
    SignCommonInputField *pwdField() const { return m_pwdField; }
    SignCommonInputField *hostField() const { return m_hostField; }
    SignTitleInputWidget *nameTitled() const { return m_nameTitled; }
    SignTitleInputWidget *hostTitled() const { return m_hostTitled; }
    HoverWidget *eyeButton() const { return m_eye; }
    SignErrorInfoWidget *errorLine() const { return m_errorLine; }
    QWidget *certificateField() const { return m_certField; }
    SignLoginInfoSave *rememberSwitch() const { return m_remember; }
    SignPrimaryButton *signInButton() const { return m_signInButton; }
    SignTextLink *forgotPasswordLink() const { return m_forgotLink; }
    SignTextLink *reImportLink() const { return m_reImportLink; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *versionLabel() const { return m_version; }
    QWidget *poweredByLine() const { return m_poweredBy; }
    SignHeaderWidget *header() const { return m_header; }
    SignTopBar *topBar() const { return m_topBar; }
    SignAutofillList *loginList() const { return m_loginList; }
    SignAutofillList *hostList() const { return m_hostList; }
    int gapAboveSignInButton() const;
    // The page colour now: transparent over the white-label background image,
    // the loading background while loading, the scaffold colour otherwise.
    QColor bodyColor() const;

    // The first of login, password and host that is empty (the Sign In
    // button when none is): where the focus goes as the page opens.
    QWidget *firstFocus() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Runs login as a task of its own.
    void startLogin();
    // The form's laid-out width, or its least width before the first layout.
    int formWidth() const;
    // The height the error line needs at the form's width.
    int errorLineHeight() const;
    void build();
    QWidget *getContent();
    QWidget *poweredByWidget();
    void refresh();
    void refreshLists();
    void placeLists();
    void retranslate();
    void applyTabOrder();
    void restyle();
    void handleKeyboardEvent(QObject *watched, QEvent *event);
    bool anyFieldFocused() const;
    bool m_focusPlaced = false;

    WindowManager &m_windows;
    LoadingOverlay &m_overlay;
    BusinessManager &m_business;
    EventBus &m_events;
    HttpUtils &m_http;
    SignInHelper &m_backOffice;
    const AppUtils &m_app;
    AppConfigs &m_configs;
    Session &m_session;
    SpUtils &m_preferences;
    PFXFileViewModel &m_certificates;
    NetWorkUtils *m_network;
    GlobalDataManager *m_global;
    std::shared_ptr<SignInPresenter> m_presenter;
    std::function<QString(QWidget *context)> m_chooseCertificateFile;
    SignInPageState m_state{this,         m_overlay, m_business, m_events,      m_http,
                            m_backOffice, m_configs, m_session,  m_preferences, m_certificates,
                            m_network,    m_global,  m_presenter};
    bool m_userPwdChanged = false;
    std::function<void()> m_rebuild;
    std::function<QWidget *()> m_makeMainPage;
    std::shared_ptr<SignInPageSteps> m_steps;
    SignKeyboardInputModel *m_keyboardInputModel = nullptr;

    QVBoxLayout *m_rootLayout = nullptr;
    QScrollArea *m_formScroll = nullptr;
    QWidget *m_formContent = nullptr;
    QWidget *m_formBox = nullptr;
    QPointer<SignLoadingWidget> m_loading;
    SignTopBar *m_topBar = nullptr;
    SignHeaderWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    SignCommonInputField *m_nameField = nullptr;
    SignCommonInputField *m_pwdField = nullptr;
    SignCommonInputField *m_hostField = nullptr;
    SignTitleInputWidget *m_nameTitled = nullptr;
    SignTitleInputWidget *m_pwdTitled = nullptr;
    SignTitleInputWidget *m_hostTitled = nullptr;
    HoverWidget *m_eye = nullptr;
    CustomWlImage *m_eyeImage = nullptr;
    SignErrorInfoWidget *m_errorLine = nullptr;
    QWidget *m_certField = nullptr;
    QPointer<QWidget> m_certFocus;
    QString m_certFieldAccount;
    QString m_certFieldHost;
    QVBoxLayout *m_certSlot = nullptr;
    SignLoginInfoSave *m_remember = nullptr;
    QSpacerItem *m_buttonGap = nullptr;
    SignPrimaryButton *m_signInButton = nullptr;
    QWidget *m_linksRow = nullptr;
    SignTextLink *m_forgotLink = nullptr;
    SignTextLink *m_reImportLink = nullptr;
    QLabel *m_version = nullptr;
    QWidget *m_poweredBy = nullptr;
    SignAutofillList *m_loginList = nullptr;
    SignAutofillList *m_hostList = nullptr;
};
