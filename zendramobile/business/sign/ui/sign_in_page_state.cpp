/*
 * Keeps the sign-in form's values in step with its three fields and with the session, and decides
 * when the certificate controls show. start() creates the view model, fills the form and
 * subscribes to events; after that, edits and drop-down choices write the form, report the change
 * to the page and, for account or host, begin an asynchronous certificate lookup. Answers return
 * through the view model, whose updated() signal redraws the page. Handlers that reach for the
 * view model need start() to have run, and dispose() ends the subscriptions.
 */
#include "business/sign/ui/sign_in_page_state.h"

#include "app/global/app_configs.h"
#include "bridge/mds/business_event_bus.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/sign_in_page_routes.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/utils/app_error_hooks.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QPointer>
#include <QWidget>

namespace {

// The white-label host stands in for a missing host, except in the zendra7
// edition, whose record names no broker.
std::optional<QString> usableWhiteLabelHost(const AppConfigs &run)
{
    const WhiteLabelConfigs &configs = run.whiteLabelConfigs;
    // An unset host and an empty one count the same: both give nullopt, which start() turns into
    // an empty text.
    if (configs.wlHost && !configs.wlHost->isEmpty() && configs.whiteLabel != WhiteLabel::zendra7) {
        return configs.wlHost;
    }
    return std::nullopt;
}

// Account, host, page and view model are taken by value because the coroutine runs on after its
// caller has returned. The weak pointer keeps a pending lookup from prolonging the view model's
// life. The session, preferences and certificates are plain references and must outlive the
// lookup.
QCoro::Task<> lookUpCertificate(QString account, QString host, QPointer<QWidget> page,
                                std::weak_ptr<SignInViewModel> weak, const Session &session,
                                SpUtils &preferences, PFXFileViewModel &certificates)
{
    // The preferences are read before the lookup first waits.
    const bool held = co_await certificates.hasCache(preferences, account, host);
    // Locked only after the wait, since page and view model may both have gone meanwhile; the
    // strong pointer then holds the view model until the signal has been sent.
    const std::shared_ptr<SignInViewModel> viewModel = weak.lock();
    if (!page || !viewModel) {
        co_return;
    }
    // A late answer for an account or host the trader has typed over since
    // would show or hide the certificate controls of another form.
    const bool hostMatches = viewModel->formHost() == host || SignInViewModel::selectedHost(session) == host;
    // If the form's account has become "1002" when the answer for "1001" arrives, the answer is
    // dropped. For the host one match of the two is enough, because start() looks up under the
    // displayed host while the form may hold a different address.
    if (viewModel->formAccount() != account || !hostMatches) {
        co_return;
    }
    viewModel->setHasCertificate(held);
    Q_EMIT viewModel->updated();
}

// The page whose certificate listener runs: a page replaced by a new one
// (log-out) goes after the new one has started listening.
QPointer<QWidget> &certificateListenerPage()
{
    // One pointer shared by all pages, which turns null by itself when the page it names is
    // destroyed.
    static QPointer<QWidget> page;
    return page;
}

} // namespace

// Only stores what it is given; the view model and the listeners do not exist until start().
SignInPageState::SignInPageState(QWidget *page, LoadingOverlay &overlay, BusinessManager &business,
                                 EventBus &events, HttpUtils &http, SignInHelper &backOffice,
                                 AppConfigs &configs, Session &session, SpUtils &preferences,
                                 PFXFileViewModel &certificates, NetWorkUtils *network,
                                 GlobalDataManager *global, std::shared_ptr<SignInPresenter> presenter)
    : m_page(page)
    , m_overlay(overlay)
    , m_business(business)
    , m_events(events)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_certificates(certificates)
    , m_network(network)
    , m_global(global)
    , m_presenter(std::move(presenter))
{}

SignInPageState::~SignInPageState()
{
    // A page that went before start() has nothing to let go.
    if (m_signViewModel) {
        dispose();
    }
}

void SignInPageState::start(Fields fields, Actions actions)
{
    m_fields = fields;
    m_actions = std::move(actions);
    QWidget *page = m_page;
    // The tag is also the key of the retry subscription below, which dispose() uses to remove it.
    m_signViewModelInstanceTag = SignInViewModel::tagFor(page);
    m_signViewModel =
        std::make_shared<SignInViewModel>(m_business, m_events, m_http, m_backOffice, m_configs, m_session,
                                          m_preferences, m_certificates, m_network, m_global, m_presenter);
    UIUtils::showNoticesOf(m_signViewModel.get());
    m_signViewModel->setSignInForm(m_signEntity.signIn);

    Session &session = m_session;
    UserInfo &user = session.userInfo();
    QString displayHost = session.storageDisplayHost();
    if (displayHost.isEmpty()) {
        displayHost = usableWhiteLabelHost(m_configs).value_or(QString());
    }
    // Without a saved login the fields and the session's wlHost stay untouched.
    if (user.isSaveUserInfo) {
        // Two hosts are tracked, each with the same fallback: the one shown and the one put into
        // the form. With no stored display host, hostUrl "h1" and a usable white-label host "h2",
        // the field shows "h2", the form holds "h1" and wlHost becomes "h2".
        QString hostAddress = user.hostUrl;
        if (hostAddress.isEmpty()) {
            hostAddress = usableWhiteLabelHost(m_configs).value_or(QString());
        }
        // Set as the program, not typed: no change handler runs, the lists stay closed.
        m_signEntity.signIn->account = user.defaultAccount;
        m_fields.name->setText(user.defaultAccount);
        // The password only where it may be remembered: without a credential
        // store it is kept in memory for the session, never offered again.
        if (MasterKeyStore::canRememberSecrets()) {
            m_signEntity.signIn->password = user.password;
            m_fields.password->setText(user.password);
        }
        judgeShowCertificateWidget(user.defaultAccount, displayHost);
        m_signEntity.signIn->host = hostAddress;
        m_fields.host->setText(displayHost);
        user.wlHost = displayHost;
    }
    // Runs whether or not a login was filled in, so the button's state is also settled for an
    // empty form.
    m_actions.formChanged();

    const QPointer<QWidget> guard(page);
    // Claimed before listening starts, so that an older page disposed later finds another name
    // here and leaves the new listener alone.
    certificateListenerPage() = page;
    SignInPageRoutes::listenForCertificates(page, m_overlay, m_business, m_events, m_preferences,
                                            m_certificates, m_actions.chooseCertificateFile,
                                            [this, guard](bool held, bool continueSignIn) {
                                                if (guard) {
                                                    onCertificateResult(held, continueSignIn);
                                                }
                                            });
    m_events.on<QString>(m_signViewModelInstanceTag, page, [this, guard](const QString &event) {
        // The m_disposed test covers the time between dispose() and the destruction of the page,
        // when the guard is still set.
        if (!guard || m_disposed || event != BusinessEventText::kToLoginOnLoginPage) {
            return;
        }
        // A sign-in through the fastest access server failed: again on the selected host.
        m_signEntity.signIn->host = m_session.userInfo().wlHost;
        m_actions.retrySignIn();
    });
}

void SignInPageState::dispose()
{
    if (m_disposed) {
        return;
    }
    // Set before the teardown, so a call that comes back in here during it returns at once.
    m_disposed = true;
    if (m_signViewModel) {
        m_signViewModel->clearAndClean();
    }
    // Skipped when a newer page has taken over, as stopping works on the whole bus and would
    // silence that page.
    if (certificateListenerPage() == m_page) {
        SignInPageRoutes::stopListeningForCertificates(m_events);
        certificateListenerPage().clear();
    }
    m_events.off(m_signViewModelInstanceTag);
}

void SignInPageState::refresh()
{
    // The pointer alone is not enough: dispose() leaves the view model set.
    if (m_signViewModel && !m_disposed) {
        Q_EMIT m_signViewModel->updated();
    }
}

void SignInPageState::onNameChanged(const QString &text)
{
    // Stored before the lookup starts, so that its answer is compared with the new text.
    m_signEntity.signIn->account = text;
    m_actions.formChanged();
    judgeShowCertificateWidget(text, m_signViewModel->formHost());
}

void SignInPageState::onPwdChanged(const QString &text)
{
    // No lookup here, since certificates are found by account and host alone.
    m_signEntity.signIn->password = text;
    m_actions.formChanged();
}

void SignInPageState::onHostChanged(const QString &text)
{
    m_signEntity.signIn->host = text;
    // The session's copy is what a retry later puts back into the form.
    m_session.userInfo().wlHost = text;
    m_actions.formChanged();
    judgeShowCertificateWidget(m_signViewModel->formAccount(), text);
}

bool SignInPageState::judgeTextFieldExitNull() const
{
    // Only empty or unset values count as missing; a text of blanks passes.
    const SignIn &form = *m_signEntity.signIn;
    return !form.account || form.account->isEmpty() || !form.password || form.password->isEmpty() ||
           !form.host || form.host->isEmpty() || SignInViewModel::selectedHost(m_session).isEmpty();
}

void SignInPageState::judgeShowCertificateWidget(const QString &account, const QString &host)
{
    // Emits only on a real change, so typing in a half-filled form causes no needless redraws.
    if (account.isEmpty() || host.isEmpty()) {
        // No login to hold a certificate: the controls of the last one go.
        if (m_signViewModel->hasCertificate()) {
            m_signViewModel->setHasCertificate(false);
            Q_EMIT m_signViewModel->updated();
        }
        return;
    }
    AppErrorHooks::runGuarded(lookUpCertificate(account, host, QPointer<QWidget>(m_page), m_signViewModel,
                                                m_session, m_preferences, m_certificates));
}

void SignInPageState::onCertificateResult(bool held, bool continueSignIn)
{
    // The controls are updated before the sign-in goes on. The two flags are independent:
    // continueSignIn is obeyed whatever held says.
    m_signViewModel->setHasCertificate(held);
    Q_EMIT m_signViewModel->updated();
    if (continueSignIn) {
        m_actions.continueSignIn();
    }
}

void SignInPageState::onNameAutofillWidgetItemTap(const QString &account)
{
    m_signViewModel->updateAutofillUsers(QString());
    // Compared before the name field is overwritten. Another account brings its remembered
    // password, or keeps the typed one if none is remembered; choosing the account already shown
    // leaves the password alone.
    if (m_fields.name->text() != account) {
        const QString password = m_signViewModel->getPwdBy(account).value_or(m_fields.password->text());
        m_fields.password->setText(password);
        onPwdChanged(password);
    }
    m_fields.name->setText(account);
    onNameChanged(account);
}

void SignInPageState::onNameAutofillWidgetItemDelete(const QString &account)
{
    m_signViewModel->saveToAutofillUsers(account, QString(), m_fields.name->text(), true);
}

void SignInPageState::onHostAutofillWidgetItemTap(const QString &host)
{
    m_signViewModel->updateAutofillHostnames(QString());
    m_fields.host->setText(host);
    // Called by hand, because setText() runs no change handler.
    onHostChanged(host);
}

void SignInPageState::onHostAutofillWidgetItemDelete(const QString &host)
{
    // wlHost serves as the field's current text: start(), when it fills the field, and
    // onHostChanged() both set it so.
    m_signViewModel->saveToAutofillHostnames(host, m_session.userInfo().wlHost, true);
}

void SignInPageState::nameEditorFocusListener(bool hasFocus)
{
    // Clicking an entry can take the focus from the field first; the hover flag keeps the list
    // there for that click.
    if (!hasFocus && !m_signViewModel->hoverUserList) {
        m_signViewModel->updateAutofillUsers(QString());
    }
}

void SignInPageState::hostEditorFocusListener(bool hasFocus)
{
    if (!hasFocus && !m_signViewModel->hoverHostList) {
        m_signViewModel->updateAutofillHostnames(QString());
    }
}
