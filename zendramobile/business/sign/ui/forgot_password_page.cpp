/*
 * Seeds a host and a login field from the sign-in form and sends a password reset request for
 * them. Typing goes into the view model, whose signals bring refresh, and that sets the error
 * marks and the reset button from the model's state. The widgets are built without texts or
 * styles; retranslate and restyle supply them at the end of construction and again on a language
 * or theme change. A click on the button and Enter in either field both end in sendResetLink, and
 * a successful request closes the page after a delay if it is still the one on top.
 */
#include "business/sign/ui/forgot_password_page.h"

#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_keyboard_input_model.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/common/sign_widgets/sign_views.h"
#include "business/sign/forgot_password_view_model.h"
#include "business/sign/ui/sign_error_info_widget.h"
#include "business/sign/ui/sign_header_widget.h"
#include "business/sign/ui/sign_text_link.h"
#include "business/sign/ui/sign_top_bar.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_clock.h"
#include "res/current_theme.h"
#include "res/window_button_styles.h"
#include "res/window_text_styles.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

// Matches one character at a time, as the input formatter filters the typing by it. Slash and
// colon are admitted, so a port or a path can follow the host name; the hyphen stands last in the
// class to be taken literally. The static keeps one compiled pattern for all calls.
const QRegularExpression &hostCharacter()
{
    static const QRegularExpression pattern(QStringLiteral("[/a-zA-Z0-9_.:-]"));
    return pattern;
}

// The same scheme as for the host, but without slash and colon.
const QRegularExpression &loginCharacter()
{
    static const QRegularExpression pattern(QStringLiteral("[a-zA-Z0-9_.-]"));
    return pattern;
}

} // namespace

ForgetPasswordPage::ForgetPasswordPage(WindowManager &windows, HttpUtils &http, AppConfigs &configs,
                                       Session &session, SpUtils &store, const SignIn &signIn,
                                       std::shared_ptr<SignInPresenter> presenter, QWidget *parent)
    : QWidget(parent)
    , m_configs(configs)
    , m_viewModel(std::make_shared<ForgetPwdViewModel>(http, std::move(presenter)))
{
    UIUtils::showNoticesOf(m_viewModel.get());
    // Must exist before build: buildForm copies this pointer into the arguments of both fields,
    // which would otherwise get null.
    m_keyboard = new SignKeyboardInputModel(this);
    build(windows, session, store);

    const QString account = signIn.account.value_or(QString());
    // One host for the field and the request: the white-label host the
    // trader sees on the sign-in page, not the access server a sign-in may
    // have switched the form to.
    const QString formHost = signIn.host.value_or(QString());
    const QString wlHost = session.userInfo().wlHost;
    // With A in the form and B as the white-label host the result is B; with no white-label host
    // it is A. An empty form host stays empty even when B is held, which leaves the reset button
    // disabled until a host is typed.
    const QString host = formHost.isEmpty() ? QString() : (wlHost.isEmpty() ? formHost : wlHost);
    m_viewModel->setAccount(account);
    m_viewModel->setHost(host);
    m_loginField->setText(account);
    m_hostField->setText(host);

    // Connected only after the model and the fields are seeded, so that seeding triggers no
    // refresh; the three calls at the end of the constructor bring the page up to date once.
    connect(m_viewModel.get(), &ForgetPwdViewModel::errorMessageChanged, this, &ForgetPasswordPage::refresh);
    connect(m_viewModel.get(), &ForgetPwdViewModel::formChanged, this, &ForgetPasswordPage::refresh);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &ForgetPasswordPage::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &ForgetPasswordPage::retranslate);
    // A filter on the application sees the events of every object in its thread, so eventFilter
    // has to narrow them down itself.
    qApp->installEventFilter(this);
    retranslate();
    restyle();
    refresh();
}

ForgetPasswordPage::~ForgetPasswordPage()
{
    // The filter goes first, so no key reaches this page while it is being torn down. The keyboard
    // model is a child object and is still alive in this body. The view model is held by
    // shared_ptr, so dropping the page's reference need not end it; the request is therefore
    // cancelled explicitly.
    qApp->removeEventFilter(this);
    m_keyboard->stop();
    m_viewModel->cancel();
}

void ForgetPasswordPage::build(WindowManager &windows, Session &session, SpUtils &store)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which keeps the fixed-width form centred, and
    // the stretch at the end of the column takes up spare height. Only vertical scrolling is
    // offered.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SignTopBar(windows, content));
    column->addSpacing(20);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(40, 0, 40, 0);
    const QPointer<ForgetPasswordPage> guard(this);
    // The callback holds a QPointer, which turns null when the page is destroyed, so a late call
    // does nothing. Running retranslate here as well as on languageChanged does no harm, because
    // it only sets texts again.
    headerRow->addWidget(new SignHeaderWidget(
        m_configs, session, store,
        [guard] {
            if (guard) {
                guard->retranslate();
            }
        },
        false, content));
    column->addLayout(headerRow);
    column->addSpacing(40);
    column->addWidget(buildForm(), 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll);
}

// Creates the form and fills the widget members, which the constructor, refresh, retranslate and
// restyle use unchecked; build must therefore run before them. The form is returned without a
// parent and gets one when build adds it to the column.
QWidget *ForgetPasswordPage::buildForm()
{
    auto *form = new QWidget;
    form->setFixedWidth(kFormWidth);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QPointer<ForgetPasswordPage> guard(this);

    m_title = SignViews::plainLabel(QString(), TextStyle(), form);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addSpacing(16);
    m_tips = SignViews::plainLabel(QString(), TextStyle(), form);
    m_tips->setWordWrap(true);
    layout->addWidget(m_tips);
    layout->addSpacing(24);

    SignCommonInputFieldArgs hostArgs;
    hostArgs.keyboardInputModel = m_keyboard;
    hostArgs.inputFormatters = {FilteringTextInputFormatter::allow(hostCharacter())};
    hostArgs.maxLength = kHostMaxLength;
    hostArgs.onChanged = [guard](const QString &host) {
        if (guard) {
            // An edit first drops the message of the last attempt, then stores the new value, from
            // which canClick decides whether the button is enabled.
            guard->m_viewModel->setErrorMessage({});
            guard->m_viewModel->setHost(host);
        }
    };
    m_hostField = new SignCommonInputField(std::move(hostArgs));
    m_hostTitled = new SignTitleInputWidget(QString(), m_hostField, false, kFieldTopGap, form);
    layout->addWidget(m_hostTitled);
    layout->addSpacing(20);

    SignCommonInputFieldArgs loginArgs;
    loginArgs.keyboardInputModel = m_keyboard;
    loginArgs.inputFormatters = {FilteringTextInputFormatter::allow(loginCharacter())};
    loginArgs.maxLength = kLoginMaxLength;
    loginArgs.toUpperCase = true;
    loginArgs.onChanged = [guard](const QString &account) {
        if (guard) {
            guard->m_viewModel->setErrorMessage({});
            guard->m_viewModel->setAccount(account);
        }
    };
    m_loginField = new SignCommonInputField(std::move(loginArgs));
    m_loginTitled = new SignTitleInputWidget(QString(), m_loginField, false, kFieldTopGap, form);
    layout->addWidget(m_loginTitled);
    layout->addSpacing(10);

    m_errorLine = new SignErrorInfoWidget(m_configs, {}, form);
    layout->addWidget(m_errorLine);
    layout->addSpacing(20);

    m_resetButton = new SignPrimaryButton(QString(), WindowButtonStyles::blueButtonStyle(kFormWidth), form);
    connect(m_resetButton, &QPushButton::clicked, this, &ForgetPasswordPage::sendResetLink);
    layout->addWidget(m_resetButton);
    layout->addSpacing(20);

    auto *rememberRow = new QHBoxLayout;
    rememberRow->setSpacing(4);
    rememberRow->addStretch(1);
    m_remember = SignViews::plainLabel(QString(), TextStyle(), form);
    rememberRow->addWidget(m_remember);
    m_signInLink = new SignTextLink(QString(), TextStyle(), [guard] {
        if (guard) {
            guard->closePage();
        }
    });
    rememberRow->addWidget(m_signInLink);
    rememberRow->addStretch(1);
    layout->addLayout(rememberRow);
    return form;
}

// Judges the values in the view model, not the texts in the fields, so the button follows what the
// model holds for the request. An unset value counts as empty.
bool ForgetPasswordPage::canClick() const
{
    const ForgetPwd &form = m_viewModel->form();
    return !form.account.value_or(QString()).isEmpty() && !form.host.value_or(QString()).isEmpty();
}

void ForgetPasswordPage::sendResetLink()
{
    // Enter gets here without passing through the button, so the conditions are checked again. The
    // second one keeps a repeated Enter or click from starting another request while one is
    // running.
    if (!canClick() || m_viewModel->requesting()) {
        return;
    }
    const QPointer<ForgetPasswordPage> guard(this);
    // The coroutine is tied to this page as its context. The final handler is empty because the
    // outcome arrives elsewhere: success through the callback given to resetPwd, an error through
    // the view model's message.
    QCoro::connect(m_viewModel->resetPwd([guard] {
        AppClock::singleShot(kCloseAfterSuccessMs, guard, [guard] {
            PageNavigator *navigator = guard ? PageNavigator::of(guard) : nullptr;
            // During the 3000 ms the user may have left by the sign-in link or another page may
            // have come on top. Only a page that is still current is popped, so the timer cannot
            // close a different one.
            if (navigator && navigator->currentPage() == guard) {
                guard->closePage();
            }
        });
    }),
                   this, [] {});
}

void ForgetPasswordPage::closePage()
{
    RouteUtils::popPage(this);
}

// A single message marks both fields, since it is not tied to either of them. The error line takes
// up no room while the message is empty.
void ForgetPasswordPage::refresh()
{
    const DirectionalMessage &error = m_viewModel->errorMessage();
    const bool isError = !error.message.isEmpty();
    m_hostTitled->setError(isError);
    m_loginTitled->setError(isError);
    m_errorLine->setMessage(error);
    m_errorLine->setVisible(isError);
    m_resetButton->setEnabled(canClick());
}

void ForgetPasswordPage::retranslate()
{
    m_title->setText(text("sign_forgot_password_title"));
    m_tips->setText(text("sign_forgot_password_account_tips"));
    m_hostTitled->setTitle(text("sign_host_str"));
    m_hostField->setHintText(InputTipUtils::hintText(QStringLiteral("sign_host_str")));
    m_loginTitled->setTitle(text("sign_user_name_str"));
    m_loginField->setHintText(InputTipUtils::hintText(QStringLiteral("sign_user_name_str")));
    m_resetButton->setText(text("sign_forgot_password_btn"));
    m_remember->setText(text("forgot_password_remember_pwd"));
    m_signInLink->setText(text("sign_signin_str"));
}

// The background needs only the update call, as paintEvent reads the theme colour each time it
// paints.
void ForgetPasswordPage::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    SignViews::applyStyle(m_title, SignViews::primaryRole(theme.textTheme.headlineSmall));
    SignViews::applyStyle(m_tips, SignViews::primaryRole(theme.textTheme.bodyMedium));
    SignViews::applyStyle(m_remember, SignViews::primaryRole(theme.textTheme.bodyMedium));
    m_signInLink->setStyle(WindowTextStyles::colorTextStyle(theme.colorScheme.primary, 14));
    m_resetButton->setButtonStyle(WindowButtonStyles::blueButtonStyle(kFormWidth));
    update();
}

bool ForgetPasswordPage::eventFilter(QObject *watched, QEvent *event)
{
    // The window-wide key handler: every key arrives here once, at the
    // focused view, before that view handles it; nothing is consumed.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() && isVisible()) {
        m_keyboard->setPress(true);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && canClick() &&
            (m_loginField->lineEdit()->hasFocus() || m_hostField->lineEdit()->hasFocus())) {
            sendResetLink();
        }
    }
    // The base implementation returns false, so the key still goes on to the focused field.
    return QWidget::eventFilter(watched, event);
}

void ForgetPasswordPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), CurrentTheme::data().scaffoldColor);
}
