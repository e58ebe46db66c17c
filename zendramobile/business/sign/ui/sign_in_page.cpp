/*
 * Shows the sign-in form and carries a sign-in from the typed fields to the loading view, the code
 * page and the main page. Edits pass through m_state to the view model, whose signals bring
 * refresh or refreshLists, which copy its values onto the widgets. The button, the Enter key and
 * an imported certificate enter through toBeContinued; login then checks input and certificate
 * before it hands m_steps to the view model. The widgets must be built before the state starts and
 * the signals are connected, and the destructor takes these links down before the widgets go.
 */
#include "business/sign/ui/sign_in_page.h"

#include "app/first_route_page.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "app/global/white_label_images.h"
#include "bridge/pfx/pfx_file_view_model.h"
#include "business/common/sign_widgets/sign_common_input_field.h"
#include "business/common/sign_widgets/sign_keyboard_input_model.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_title_input_widget.h"
#include "business/common/sign_widgets/sign_views.h"
#include "business/sign/sign_in_view_model.h"
#include "business/sign/ui/sign_autofill_list.h"
#include "business/sign/ui/sign_error_info_widget.h"
#include "business/sign/ui/sign_header_widget.h"
#include "business/sign/ui/sign_in_page_routes.h"
#include "business/sign/ui/sign_loading_widget.h"
#include "business/sign/ui/sign_login_info_save.h"
#include "business/sign/ui/sign_text_link.h"
#include "business/sign/ui/sign_top_bar.h"
#include "core/languages/input_tip_utils.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/format_utils.h"
#include "core/utils/log_utils.h"
#include "res/app_fonts.h"
#include "res/asset_image.h"
#include "res/current_theme.h"
#include "res/desktop_images.h"
#include "res/window_button_styles.h"
#include "res/window_text_styles.h"
#include "res/zd_color.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/widgets/custom_scroll_bar_theme.h"
#include "ui_kit/widgets/custom_wl_image.h"
#include "ui_kit/widgets/filtering_text_input_formatter.h"
#include "ui_kit/widgets/hover_widget.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kTitleGap = 30;
constexpr int kFieldGap = 20;
constexpr int kSmallGap = 10;
constexpr int kPoweredByLogoBase = 25;

// Joins version and build number, so version 2.3 with build 45 reads v2.3.45. While the version is
// Unknown the result is empty and the label shows nothing.
QString versionText(const AppUtils &app)
{
    const PackageInfo &info = app.appInfo.packageInfo;
    if (info.version == QStringLiteral("Unknown")) {
        return {};
    }
    return QStringLiteral("v") + info.version + QLatin1Char('.') + info.buildNumber;
}

// Reads the theme at the moment of the call, so the links need a new style from restyle after a
// theme change.
TextStyle linkStyle()
{
    return WindowTextStyles::colorTextStyle(CurrentTheme::data().colorScheme.primary, 14);
}

// Drops the bool of login, leaving a task without a result for startLogin to hand on. The task is
// moved into the coroutine, which keeps it until it is done, and an exception from it passes on to
// the caller's guard.
QCoro::Task<> awaitLogin(QCoro::Task<bool> login)
{
    co_await std::move(login);
}

} // namespace

SignInPage::SignInPage(WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business,
                       EventBus &events, HttpUtils &http, SignInHelper &backOffice, const AppUtils &app,
                       AppConfigs &configs, Session &session, SpUtils &preferences,
                       PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
                       std::shared_ptr<SignInPresenter> presenter,
                       std::function<QString(QWidget *context)> chooseCertificateFile, bool userPwdChanged,
                       QWidget *parent)
    : QWidget(parent)
    , m_windows(windows)
    , m_overlay(overlay)
    , m_business(business)
    , m_events(events)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_app(app)
    , m_configs(configs)
    , m_session(session)
    , m_preferences(preferences)
    , m_certificates(certificates)
    , m_network(network)
    , m_global(global)
    , m_presenter(std::move(presenter))
    , m_chooseCertificateFile(std::move(chooseCertificateFile))
    , m_userPwdChanged(userPwdChanged)
{
    setObjectName(QStringLiteral("signInPageDesktop"));
    // The widgets have to exist first: m_state.start below receives the three fields, and
    // retranslate, restyle and refresh write to nearly everything that build creates.
    build();
    SignInPageState::Actions actions;
    // Unlike the callbacks in build, these actions hold the page itself without a guard; m_state
    // is part of the page, and the destructor disposes of it.
    actions.formChanged = [this] {
        judgeButtonCanClick();
    };
    actions.continueSignIn = [this] {
        toBeContinued();
    };
    actions.retrySignIn = [this] {
        startLogin();
    };
    actions.chooseCertificateFile = m_chooseCertificateFile;
    m_state.start({m_nameField, m_pwdField, m_hostField}, std::move(actions));
    m_keyboardInputModel->setParent(this);
    m_steps = std::make_shared<SignInPageSteps>(signViewModel(), this, m_configs, m_session, m_presenter);
    // Every key event of the window passes the page first.
    qApp->installEventFilter(this);
    if (m_userPwdChanged) {
        // No signal is connected yet, so this message first appears through the refresh at the end
        // of the constructor. It has no direction of its own and follows the application's.
        signViewModel()->setErrorShown(true);
        signViewModel()->setErrorMessage({Message::text(QStringLiteral("user_pwd_changed")), std::nullopt});
    }

    SignInViewModel *viewModel = signViewModel();
    connect(viewModel, &SignInViewModel::updated, this, &SignInPage::refresh);
    connect(viewModel, &SignInViewModel::progressChanged, this, &SignInPage::refresh);
    connect(viewModel, &SignInViewModel::hasCertificateChanged, this, &SignInPage::refresh);
    connect(viewModel, &SignInViewModel::rememberPasswordChanged, this, &SignInPage::refresh);
    // New suggestions change only the two drop-downs, so these signals skip the full refresh,
    // which would itself end in refreshLists.
    connect(viewModel, &SignInViewModel::loginSuggestionsChanged, this, &SignInPage::refreshLists);
    connect(viewModel, &SignInViewModel::hostSuggestionsChanged, this, &SignInPage::refreshLists);
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &SignInPage::restyle);
    connect(&Message::instance(), &Message::languageChanged, this, &SignInPage::retranslate);
    retranslate();
    restyle();
    refresh();
}

SignInPage::~SignInPage()
{
    // The filter goes first, because eventFilter reads the fields and m_state and would otherwise
    // still be called while they are taken down.
    qApp->removeEventFilter(this);
    m_steps.reset();
    if (signViewModel()) {
        // A running login shares the view model, which can therefore outlive the page. The signals
        // are cut before m_state is disposed of, so that nothing emitted from here on reaches
        // refresh on a page being destroyed.
        signViewModel()->disconnect(this);
    }
    m_state.dispose();
    if (m_keyboardInputModel) {
        m_keyboardInputModel->stop();
    }
}

FirstRoutePage::Factory SignInPage::firstPageMaker(
    WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business, EventBus &events,
    HttpUtils &http, SignInHelper &backOffice, const AppUtils &app, AppConfigs &configs, Session &session,
    SpUtils &preferences, PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
    std::shared_ptr<SignInPresenter> presenter, const std::function<QWidget *()> &mainPage)
{
    // The services and mainPage are captured by reference, so they must outlive both this factory
    // and the pages it makes; a temporary passed as mainPage would not do. In return mainPage is
    // read when the main page is needed, so a maker assigned to it later still counts. The
    // presenter is shared by value.
    return [&windows, &overlay, &business, &events, &http, &backOffice, &app, &configs, &session,
            &preferences, &certificates, network, global, presenter,
            &mainPage](const SignInPageArgs &args) -> QWidget * {
        QWidget *made = make(windows, overlay, business, events, http, backOffice, app, configs, session,
                             preferences, certificates, network, global, presenter, args);
        // make returns a plain QWidget, so the cast is what gives access to setMainPageMaker;
        // replaceWithMainPage depends on the maker set here.
        if (auto *page = qobject_cast<SignInPage *>(made)) {
            page->setMainPageMaker([&mainPage]() -> QWidget * { return mainPage ? mainPage() : nullptr; });
        }
        return made;
    };
}

QWidget *SignInPage::make(WindowManager &windows, LoadingOverlay &overlay, BusinessManager &business,
                          EventBus &events, HttpUtils &http, SignInHelper &backOffice, const AppUtils &app,
                          AppConfigs &configs, Session &session, SpUtils &preferences,
                          PFXFileViewModel &certificates, NetWorkUtils *network, GlobalDataManager *global,
                          std::shared_ptr<SignInPresenter> presenter, const SignInPageArgs &args)
{
    auto *page = new SignInPage(windows, overlay, business, events, http, backOffice, app, configs, session,
                                preferences, certificates, network, global, std::move(presenter),
                                args.chooseCertificateFile, args.userPwdChanged);
    page->m_rebuild = args.rebuild;
    if (args.signInRefresh) {
        // The callback is handed to the caller, who may keep it longer than the page lives, hence
        // the guard.
        args.signInRefresh([guard = QPointer<SignInPage>(page)] {
            if (guard) {
                guard->state().refresh();
            }
        });
    }
    return page;
}

// ---- building ---------------------------------------------------------------------------

void SignInPage::build()
{
    m_keyboardInputModel = new SignKeyboardInputModel(this);
    m_rootLayout = new QVBoxLayout(this);
    m_rootLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->setSpacing(0);

    m_formScroll = new QScrollArea(this);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setWidgetResizable(true);
    // A window narrower than the header and the form scrolls sideways rather than cutting them.
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_formScroll->viewport()->setAutoFillBackground(false);
    // A container, not a stop: the keyboard goes to the form's controls.
    m_formScroll->setFocusPolicy(Qt::NoFocus);
    CustomScrollBarTheme::apply(m_formScroll);
    // Made without a parent, since setWidget below gives it to the scroll area, which then owns
    // it. Its layout is filled before that call, as QScrollArea expects.
    m_formContent = new QWidget;
    m_formContent->setObjectName(QStringLiteral("signInFormContent"));
    m_formContent->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_formContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = new SignTopBar(m_windows, m_formContent);
    column->addWidget(m_topBar);
    column->addSpacing(kTopGap);
    const QPointer<SignInPage> guard(this);
    m_header = new SignHeaderWidget(
        m_configs, m_session, m_preferences,
        [guard] {
            if (guard) {
                guard->onLanguageChanged();
            }
        },
        true, m_formContent);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(kHeaderMargin, 0, kHeaderMargin, 0);
    headerRow->addWidget(m_header);
    column->addLayout(headerRow);
    column->addWidget(getContent(), 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_formScroll->setWidget(m_formContent);
    m_rootLayout->addWidget(m_formScroll);

    SignAutofillList::Handlers login;
    login.onTap = [guard](const QString &account) {
        if (guard) {
            guard->m_state.onNameAutofillWidgetItemTap(account);
        }
    };
    login.onDelete = [guard](const QString &account) {
        if (guard) {
            guard->m_state.onNameAutofillWidgetItemDelete(account);
        }
    };
    login.onHoverChanged = [guard](bool hovered) {
        if (guard && guard->signViewModel()) {
            guard->signViewModel()->hoverUserList = hovered;
        }
    };
    // The lists are children of the form content but belong to no layout: they float above the
    // fields, scroll with them and get their position from placeLists.
    m_loginList = new SignAutofillList(login, m_formContent);
    m_loginList->setObjectName(QStringLiteral("signInLoginList"));
    m_loginList->hide();
    SignAutofillList::Handlers host;
    host.onTap = [guard](const QString &entry) {
        if (guard) {
            guard->m_state.onHostAutofillWidgetItemTap(entry);
        }
    };
    host.onDelete = [guard](const QString &entry) {
        if (guard) {
            guard->m_state.onHostAutofillWidgetItemDelete(entry);
        }
    };
    host.onHoverChanged = [guard](bool hovered) {
        if (guard && guard->signViewModel()) {
            guard->signViewModel()->hoverHostList = hovered;
        }
    };
    m_hostList = new SignAutofillList(host, m_formContent);
    m_hostList->setObjectName(QStringLiteral("signInHostList"));
    m_hostList->hide();
    applyTabOrder();
}

void SignInPage::applyTabOrder()
{
    // Down the form: login, password and its eye, host, the certificate's
    // password while it shows, Sign In.
    QList<QWidget *> chain{m_nameField->lineEdit(), m_pwdField->lineEdit(), m_eye, m_hostField->lineEdit()};
    // The certificate's password field comes and goes, so refresh calls this again after making
    // one; the new field would otherwise come after the button instead of before it.
    if (m_certFocus) {
        chain << m_certFocus.data();
    }
    chain << m_signInButton;
    // Links each stop to the one before it: the five stops without a certificate field take four
    // calls, the six with it take five.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

// Creates the form with empty texts and default styles. Wording comes from retranslate and looks
// from restyle, so a new label or link needs an entry there as well as here.
QWidget *SignInPage::getContent()
{
    m_formBox = new QWidget(m_formContent);
    m_formBox->setObjectName(QStringLiteral("signInForm"));
    m_formBox->setAutoFillBackground(true);
    // Over a background image the form is a box that may grow from kFormWidth to kFormMaxWidth;
    // without the image its width is fixed. Heights that depend on wrapping must therefore be
    // asked for at formWidth() rather than at the constant.
    const bool boxed = m_configs.whiteLabelConfigs.displaySignInBgImage();
    if (boxed) {
        m_formBox->setMinimumWidth(kFormWidth);
        m_formBox->setMaximumWidth(kFormMaxWidth);
    } else {
        m_formBox->setFixedWidth(kFormWidth);
    }
    auto *form = new QVBoxLayout(m_formBox);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    const QPointer<SignInPage> guard(this);

    m_title = SignViews::plainLabel(QString(), TextStyle(), m_formBox);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    form->addWidget(m_title);
    form->addSpacing(kTitleGap);

    SignCommonInputFieldArgs name;
    name.keyboardInputModel = m_keyboardInputModel;
    name.inputFormatters = {FilteringTextInputFormatter::allow(FormatUtils::username())};
    name.maxLength = kAccountMaxLength;
    name.toUpperCase = true;
    name.onChanged = [guard](const QString &text) {
        if (!guard) {
            return;
        }
        guard->signViewModel()->updateAutofillUsers(text);
        guard->m_state.onNameChanged(text);
    };
    m_nameField = new SignCommonInputField(std::move(name));
    m_nameField->setObjectName(QStringLiteral("signInAccountField"));
    m_nameTitled = new SignTitleInputWidget(QString(), m_nameField, false, kFieldTopGap, m_formBox);
    form->addWidget(m_nameTitled);
    form->addSpacing(kFieldGap);

    // The eye is made ahead of the password field because the field's arguments take it as the
    // suffix icon.
    m_eye = new HoverWidget;
    m_eye->setFixedSize(kEyeSize, kEyeSize);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setOnTap([guard] {
        if (guard) {
            guard->showPassword();
        }
    });
    auto *eyeLayout = new QHBoxLayout(m_eye);
    eyeLayout->setContentsMargins(0, 0, 0, 0);
    CustomWlImageArgs eyeImage;
    eyeImage.width = kEyeSize;
    eyeImage.height = kEyeSize;
    m_eyeImage = new CustomWlImage(eyeImage, m_eye);
    // The image lets the mouse through, so the press reaches the HoverWidget around it, which
    // holds the tap handler.
    m_eyeImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    eyeLayout->addWidget(m_eyeImage);
    SignCommonInputFieldArgs pwd;
    pwd.keyboardInputModel = m_keyboardInputModel;
    pwd.obscureText = true;
    pwd.maxLength = kPasswordMaxLength;
    pwd.suffixIcon = m_eye;
    pwd.onChanged = [guard](const QString &text) {
        if (guard) {
            guard->m_state.onPwdChanged(text);
        }
    };
    m_pwdField = new SignCommonInputField(std::move(pwd));
    m_pwdField->setObjectName(QStringLiteral("signInPasswordField"));
    m_pwdTitled = new SignTitleInputWidget(QString(), m_pwdField, false, kFieldTopGap, m_formBox);
    form->addWidget(m_pwdTitled);
    form->addSpacing(kFieldGap);

    SignCommonInputFieldArgs host;
    host.keyboardInputModel = m_keyboardInputModel;
    host.inputFormatters = {FilteringTextInputFormatter::allow(FormatUtils::host())};
    host.maxLength = kHostMaxLength;
    host.onChanged = [guard](const QString &text) {
        if (!guard) {
            return;
        }
        guard->signViewModel()->updateAutofillHostnames(text);
        guard->m_state.onHostChanged(text);
    };
    m_hostField = new SignCommonInputField(std::move(host));
    m_hostField->setObjectName(QStringLiteral("signInHostField"));
    m_hostTitled = new SignTitleInputWidget(QString(), m_hostField, false, kFieldTopGap, m_formBox);
    form->addWidget(m_hostTitled);
    form->addSpacing(kSmallGap);

    m_errorLine = new SignErrorInfoWidget(m_configs, {}, m_formBox);
    m_errorLine->hide();
    form->addWidget(m_errorLine);
    // Holds a place between the error line and the remember switch for the certificate's password
    // field, which refresh adds and deletes.
    m_certSlot = new QVBoxLayout;
    m_certSlot->setContentsMargins(0, kSmallGap, 0, 0);
    form->addLayout(m_certSlot);
    form->addSpacing(kSmallGap);

    m_remember = new SignLoginInfoSave(
        [guard] {
            if (guard) {
                // The switch does not change its own look here: the view model's signal brings
                // refresh, which calls setSelected with the new value.
                guard->signViewModel()->setRememberPassword(!guard->signViewModel()->rememberPassword());
            }
        },
        true, m_formBox);
    form->addWidget(m_remember);
    // The layout owns the spacer; the pointer is kept because refresh changes its height to make
    // room for the error line and the note.
    m_buttonGap = new QSpacerItem(0, kGapWithoutCertificate, QSizePolicy::Minimum, QSizePolicy::Fixed);
    form->addSpacerItem(m_buttonGap);

    m_signInButton =
        new SignPrimaryButton(QString(), WindowButtonStyles::blueButtonStyle(kFormWidth), m_formBox);
    m_signInButton->setObjectName(QStringLiteral("signInButton"));
    connect(m_signInButton, &QPushButton::clicked, this, [guard] {
        if (guard) {
            guard->toBeContinued();
        }
    });
    form->addWidget(m_signInButton, 0, Qt::AlignHCenter);
    form->addSpacing(kSmallGap);

    m_linksRow = new QWidget(m_formBox);
    auto *links = new QHBoxLayout(m_linksRow);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(0);
    m_forgotLink = new SignTextLink(
        QString(), TextStyle(),
        [guard] {
            if (guard) {
                guard->forgetPassword();
            }
        },
        m_linksRow);
    m_reImportLink = new SignTextLink(
        QString(), TextStyle(),
        [guard] {
            if (guard) {
                guard->importCertificate();
            }
        },
        m_linksRow);
    for (SignTextLink *link : {m_forgotLink, m_reImportLink}) {
        link->setContentsMargins(kSmallGap, kSmallGap, kSmallGap, kSmallGap);
    }
    // The row holds five items: stretch 0, the forgot link 1, stretch 2, the re-import link 3 and
    // stretch 4. refresh sets the stretches by the indexes 0, 2 and 4, so an item added or moved
    // here has to be followed there.
    links->addStretch(1);
    links->addWidget(m_forgotLink);
    links->addStretch(0);
    links->addWidget(m_reImportLink);
    links->addStretch(1);
    form->addWidget(m_linksRow);
    form->addSpacing(kSmallGap);

    m_version = SignViews::plainLabel(QString(), TextStyle(), m_formBox);
    m_version->setAlignment(Qt::AlignCenter);
    form->addWidget(m_version);
    m_poweredBy = poweredByWidget();
    form->addWidget(m_poweredBy, 0, Qt::AlignHCenter);
    form->addSpacing(kSmallGap);
    return m_formBox;
}

QWidget *SignInPage::poweredByWidget()
{
    auto *line = new QWidget(m_formBox);
    // retranslate and restyle find the text and the logo inside this line by their object names,
    // so a name changed here must change there too.
    line->setObjectName(QStringLiteral("signInPoweredBy"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, kSmallGap, 0, 0);
    row->setSpacing(0);
    auto *text = SignViews::plainLabel(QString(), TextStyle(), line);
    text->setObjectName(QStringLiteral("poweredByText"));
    row->addWidget(text);
    CustomWlImageArgs logo;
    logo.path = DesktopImages::poweredByLogo();
    logo.width = WhiteLabelImages::indexLogoWidth(m_configs, kPoweredByLogoBase);
    logo.height = WhiteLabelImages::indexLogoHeight(m_configs, kPoweredByLogoBase);
    auto *image = new CustomWlImage(logo, line);
    image->setObjectName(QStringLiteral("poweredByLogo"));
    image->setFixedSize(int(*logo.width), int(*logo.height));
    row->addWidget(image);
    return line;
}

// ---- showing the view model ---------------------------------------------------------------

QWidget *SignInPage::formView() const
{
    return m_formScroll;
}

bool SignInPage::loadingShown() const
{
    return m_loading != nullptr;
}

// Over a background image the body is transparent. Otherwise the loading view has a colour of its
// own, so the result changes when that view comes or goes.
QColor SignInPage::bodyColor() const
{
    if (m_configs.whiteLabelConfigs.displaySignInBgImage()) {
        return Qt::transparent;
    }
    return loadingShown() ? ZDColor::loadingBackgroundColor() : CurrentTheme::data().scaffoldColor;
}

int SignInPage::gapAboveSignInButton() const
{
    return m_buttonGap->sizeHint().height();
}

int SignInPage::formWidth() const
{
    return m_formBox->width() > 0 ? m_formBox->width() : kFormWidth;
}

int SignInPage::errorLineHeight() const
{
    // A wrapped message is as high as the width makes it: a text that fits on one line at a large
    // width may need two at a smaller one. The size hint alone does not know the width the form
    // really has.
    return m_errorLine->hasHeightForWidth() ? m_errorLine->heightForWidth(formWidth())
                                            : m_errorLine->sizeHint().height();
}

// Copies the whole state of the view model onto the widgets and can run at any time and as often
// as wanted. The order matters near the end: the error line gets its message before its height is
// measured for the gap, and the drop-downs are placed once the form above them is settled.
void SignInPage::refresh()
{
    SignInViewModel *viewModel = signViewModel();
    if (!viewModel) {
        return;
    }
    // All four conditions must hold. An error or an interruption brings the form back even if the
    // view model still counts as logging in, and loadingVisible alone is not enough to hide the
    // form.
    const bool loading = viewModel->loadingVisible() && viewModel->isLoggingIn() &&
                         !viewModel->errorShown() && !viewModel->interrupted();
    // The loading view is created when it is needed and deleted afterwards. The form is hidden
    // meanwhile, not destroyed, so the typed values and the widgets that m_state works on remain.
    if (loading && !m_loading) {
        const QPointer<SignInPage> guard(this);
        m_loading = new SignLoadingWidget(
            viewModel->aboutViewModel(), m_app, m_configs, viewModel->progress(),
            [guard] {
                if (guard) {
                    guard->cancel();
                }
            },
            this);
        m_formScroll->hide();
        m_rootLayout->addWidget(m_loading, 1, Qt::AlignCenter);
    } else if (!loading && m_loading) {
        m_rootLayout->removeWidget(m_loading);
        delete m_loading.data();
        m_formScroll->show();
    }
    if (m_loading) {
        m_loading->setProgress(viewModel->progress());
    }

    m_pwdField->setObscureText(!viewModel->showPassword());
    m_eyeImage->setPath(viewModel->showPassword() ? DesktopImages::signPwdShow()
                                                  : DesktopImages::signPwdHide());
    m_eyeImage->setColor(CurrentTheme::data().primaryColor);
    // Named for what a press does; a language change comes here through the view model.
    m_eye->setAccessibleName(Message::text(viewModel->showPassword() ? QStringLiteral("hide_password")
                                                                     : QStringLiteral("show_password")));
    m_signInButton->setEnabled(viewModel->loginEnabled());

    const bool error = viewModel->errorShown();
    m_errorLine->setVisible(error);
    m_errorLine->setMessage(viewModel->errorMessage());
    // The one error flag marks all three fields, whichever of them the message is about.
    m_nameTitled->setError(error);
    m_pwdTitled->setError(error);
    m_hostTitled->setError(error);

    // The certificate password field: for the account and selected host of the form.
    const QString account = viewModel->formAccount();
    const QString host = SignInViewModel::selectedHost(m_session);
    const bool certificate = viewModel->hasCertificate();
    // The field needs an account, a selected host and stored certificate data for exactly that
    // pair; clearing the account is enough to remove it.
    const bool showCertField =
        !account.isEmpty() && !host.isEmpty() && certificate && m_certificates.hasPfxData(account, host);
    // The field's callback stores the password under the account and host it was made with. If
    // account A1 moves from host X to host Y, a field kept from before would still write to X, so
    // it is deleted and made anew for the new pair.
    if (showCertField && (!m_certField || account != m_certFieldAccount || host != m_certFieldHost)) {
        delete m_certField;
        QWidget *focusTarget = nullptr;
        m_certField = SignInPageRoutes::makeCertificatePasswordField(
            [certificates = &m_certificates, account, host](const QString &password) {
                certificates->setPFXFilePwd(password, account, host);
            },
            m_certificates.getPFXFilePwd(account, host), focusTarget);
        m_certField->setParent(m_formBox);
        // makeCertificatePasswordField reports through focusTarget which widget takes the
        // keyboard. anyFieldFocused and applyTabOrder use it, so it is stored before the tab order
        // is set again.
        m_certFocus = focusTarget;
        m_certFieldAccount = account;
        m_certFieldHost = host;
        m_certSlot->addWidget(m_certField);
        applyTabOrder();
    } else if (!showCertField && m_certField) {
        delete m_certField;
        m_certField = nullptr;
        m_certFocus.clear();
    }
    if (m_certField) {
        // The stored password is written into the field on each refresh, so m_certificates holds
        // the value that counts and the field just shows it.
        SignInPageRoutes::setCertificatePassword(m_certField, m_certificates.getPFXFilePwd(account, host));
    }
    // The error line and the note under the remember switch take their room
    // from the gap above the Sign In button: the button and the links stay
    // where they were and the page keeps its height.
    const int gap = certificate ? kGapWithCertificate : kGapWithoutCertificate;
    const int errorRoom = error ? errorLineHeight() : 0;
    // The note wraps like the error line, so its room is also measured at the form's present
    // width.
    const int noteRoom = m_remember->noteRoom(formWidth());
    // With a gap of 60, for instance, an error line of 24 and a note of 20 leave 16 above the
    // button. If they needed 55 together, 5 would be left, and the lower limit of 10 applies
    // instead; from there on the form does grow.
    m_buttonGap->changeSize(0, std::max(kSmallGap, gap - errorRoom - noteRoom), QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
    auto *links = static_cast<QHBoxLayout *>(m_linksRow->layout());
    m_reImportLink->setVisible(certificate);
    // With a certificate the two links share the row, from start to end;
    // without one the forgot-password link stands alone in the middle.
    links->setStretch(0, certificate ? 0 : 1);
    links->setStretch(2, certificate ? 1 : 0);
    links->setStretch(4, certificate ? 0 : 1);
    // changeSize does not tell the layout that the spacer has changed, so without this call the
    // old gap could stay until something else causes a new layout.
    m_formBox->layout()->invalidate();

    m_remember->setSelected(viewModel->rememberPassword());
    // Start-up asks for a refresh once the package information is known.
    m_version->setText(versionText(m_app));
    refreshLists();
    // The page paints its own background from bodyColor, which depends on the loading view
    // switched above.
    update();
}

void SignInPage::refreshLists()
{
    SignInViewModel *viewModel = signViewModel();
    if (!viewModel) {
        return;
    }
    QStringList accounts;
    // A suggestion is a pair, and only its first part, the account, is shown in the list.
    for (const SignInViewModel::LoginPair &pair : viewModel->loginSuggestions()) {
        accounts << pair.first;
    }
    // The lists stay hidden behind the loading view even if suggestions are left, and show again
    // with the form when refresh next comes here.
    const bool formShown = !loadingShown();
    m_loginList->setEntries(accounts);
    m_loginList->setVisible(formShown && !accounts.isEmpty());
    m_hostList->setEntries(viewModel->hostSuggestions());
    m_hostList->setVisible(formShown && !viewModel->hostSuggestions().isEmpty());
    // A list hidden under the pointer hears no leave event: it is not hovered.
    if (!m_loginList->isVisible()) {
        viewModel->hoverUserList = false;
    }
    if (!m_hostList->isVisible()) {
        viewModel->hoverHostList = false;
    }
    // Runs after the visibility is set, because placeLists passes over hidden lists.
    placeLists();
}

void SignInPage::placeLists()
{
    if (m_formContent->layout()) {
        // Carries out a pending layout now. Without it mapTo below could give the position a field
        // had before an error line, a title or a certificate field moved it.
        m_formContent->layout()->activate();
    }
    const double available = SystemUtils::getSafeScreenHeight(this);
    const auto place = [this, available](SignAutofillList *list, SignCommonInputField *field, int reserve) {
        if (!list->isVisible()) {
            return;
        }
        // Takes the field's lower left corner in the coordinates of the form content, the parent
        // of the lists. A field 40 high at (30, 200) puts its list at (30, 243), with the gap of
        // 3.
        const QPoint below =
            field->mapTo(m_formContent, QPoint(0, field->height() + SignAutofillList::kGapBelowField));
        const int height = SignAutofillList::listHeight(int(list->entries().size()), available, reserve);
        list->setGeometry(below.x(), below.y(), SignAutofillList::kWidth, height);
        // The lists lie over other children of the form content, so they have to be on top of them
        // to be seen and clicked.
        list->raise();
    };
    place(m_loginList, m_nameField, SignAutofillList::kLoginReserve);
    // The host list keeps a larger reserve than the login list, 582 against 375, so in the same
    // window it has less height to use.
    place(m_hostList, m_hostField, SignAutofillList::kHostReserve);
}

// Writes the translated texts again for the language in force. The constructor uses it for the
// first texts and languageChanged for later ones, so text set elsewhere must find its own way to a
// new language, as the error message does in onLanguageChanged.
void SignInPage::retranslate()
{
    // A language switched from elsewhere (the settings) reaches the eye here too.
    if (m_eye && signViewModel()) {
        m_eye->setAccessibleName(Message::text(signViewModel()->showPassword()
                                                   ? QStringLiteral("hide_password")
                                                   : QStringLiteral("show_password")));
    }
    const WhiteLabelConfigs &configs = m_configs.whiteLabelConfigs;
    m_title->setText(Message::text(QStringLiteral("sign_into_wl"),
                                   {configs.getStringCfgBy(QStringLiteral("wl_company_name"))}));
    m_nameTitled->setTitle(Message::text(QStringLiteral("sign_user_name_str")));
    m_nameField->setHintText(InputTipUtils::hintText(QStringLiteral("sign_user_name_str")));
    m_pwdTitled->setTitle(Message::text(QStringLiteral("sign_password_title")));
    m_pwdField->setHintText(InputTipUtils::hintText(QStringLiteral("sign_password_title")));
    m_hostTitled->setTitle(Message::text(QStringLiteral("sign_host_str")));
    m_nameField->lineEdit()->setAccessibleName(Message::text(QStringLiteral("sign_user_name_str")));
    m_pwdField->lineEdit()->setAccessibleName(Message::text(QStringLiteral("sign_password_title")));
    m_hostField->lineEdit()->setAccessibleName(Message::text(QStringLiteral("sign_host_str")));
    m_hostField->setHintText(InputTipUtils::hintText(QStringLiteral("sign_host_str")));
    m_signInButton->setText(Message::text(QStringLiteral("sign_signin_str")));
    m_forgotLink->setText(Message::text(QStringLiteral("sign_forgot_password")));
    m_reImportLink->setText(Message::text(QStringLiteral("certificate_reImport_tip")));
    m_version->setText(versionText(m_app));

    m_poweredBy->setVisible(configs.poweredBy());
    const QString poweredByText = configs.getOptionValueBy(QStringLiteral("powered_by_text")).toString();
    auto *text = m_poweredBy->findChild<QLabel *>(QStringLiteral("poweredByText"));
    auto *logo = m_poweredBy->findChild<CustomWlImage *>(QStringLiteral("poweredByLogo"));
    QString line = Message::text(QStringLiteral("powered_by_name")) + QLatin1Char(' ');
    // Either the configured text or the logo ends this line. With a text the label carries it and
    // the logo is hidden; with an empty text the label ends in two spaces and the logo follows.
    if (!poweredByText.isEmpty()) {
        line += poweredByText;
    } else {
        line += QLatin1Char(' ');
    }
    text->setText(line);
    logo->setVisible(poweredByText.isEmpty());
    // New titles can differ in height and move the fields, so the open lists are placed again.
    placeLists();
}

void SignInPage::restyle()
{
    const ThemeData &theme = CurrentTheme::data();
    QPalette palette = m_formBox->palette();
    palette.setColor(QPalette::Window, theme.scaffoldColor);
    m_formBox->setPalette(palette);
    // Replaces the fill switched on in getContent: the form paints its own background just when it
    // stands on an image, and otherwise the page's bodyColor shows through.
    m_formBox->setAutoFillBackground(m_configs.whiteLabelConfigs.displaySignInBgImage());
    SignViews::applyStyle(m_title, SignViews::primaryRole(theme.textTheme.headlineSmall));
    m_signInButton->setButtonStyle(WindowButtonStyles::blueButtonStyle(kFormWidth));
    m_forgotLink->setStyle(linkStyle());
    m_reImportLink->setStyle(linkStyle());
    const TextStyle small = WindowTextStyles::colorTextStyle(ZDColor::copyrightColor(), 12);
    SignViews::applyStyle(m_version, small);
    if (auto *text = m_poweredBy->findChild<QLabel *>(QStringLiteral("poweredByText"))) {
        SignViews::applyStyle(text, small);
    }
    if (auto *logo = m_poweredBy->findChild<CustomWlImage *>(QStringLiteral("poweredByLogo"))) {
        logo->setPath(DesktopImages::poweredByLogo());
    }
    // The eye's image and colour depend on the theme but are set in refresh together with the
    // password state, so a theme change has to pass through there.
    refresh();
}

// ---- actions -------------------------------------------------------------------------------

void SignInPage::judgeButtonCanClick()
{
    const bool enabled = !m_state.judgeTextFieldExitNull();
    if (signViewModel()->loginEnabled() != enabled) {
        signViewModel()->setLoginEnabled(enabled);
    }
    // Sent even when the enabled flag stays the same: the certificate's password field depends on
    // which account is typed, not just on whether the fields are filled, so refresh has to follow
    // each edit.
    Q_EMIT signViewModel()->updated();
}

void SignInPage::toBeContinued()
{
    // This flag alone does not bring up the loading view, since refresh also asks for isLoggingIn,
    // which login sets to false when a check fails. A retry goes through startLogin directly and
    // leaves the flag as it is.
    signViewModel()->setLoadingVisible(true);
    startLogin();
}

// Checks the input, then the certificate, then hands the sign-in over. False means that a check
// failed or the page went away; true means that the sign-in was started, not that it succeeded, as
// its outcome comes later through the view model and m_steps.
QCoro::Task<bool> SignInPage::login()
{
    const QPointer<SignInPage> self(this);
    // Shared ownership keeps the view model alive across the suspension below, even if the page
    // that owns m_state is deleted meanwhile.
    const std::shared_ptr<SignInViewModel> viewModel = m_state.sharedViewModel();
    Log::d(QString::fromLatin1(metaObject()->className()) + QStringLiteral("--login"));
    if (!self) {
        co_return false;
    }
    const QString selectedHost = SignInViewModel::selectedHost(m_session);
    if (!viewModel->checkLoginInput(selectedHost)) {
        viewModel->setIsLoggingIn(false);
        co_return false;
    }
    const QString account = viewModel->formAccount();
    if (m_certificates.hasPfxData(account, selectedHost)) {
        // A certificate without a stored password ends the attempt here with a tip, before any
        // verification is started.
        if (m_certificates.getPFXFilePwd(account, selectedHost).isEmpty()) {
            UIUtils::showToast(InputTipUtils::errorTipText(QStringLiteral("certificate_password_tips")));
            viewModel->setIsLoggingIn(false);
            co_return false;
        }
        const bool accepted = co_await m_certificates.verifyPassword(account, selectedHost);
        // The page can be deleted while the verification runs, so this check comes before the
        // result is looked at and before any member is used again.
        if (!self) {
            co_return false;
        }
        if (!accepted) {
            UIUtils::showToast(Message::text(QStringLiteral("certificate_password_error")));
            viewModel->setIsLoggingIn(false);
            co_return false;
        }
    }
    // The fastest access server of the selected host, when one is known, is
    // where this sign-in goes; the host field keeps the selected host.
    const QString lowest = m_session.lowestHost(selectedHost);
    if (!lowest.isEmpty()) {
        m_state.form().host = lowest;
    }
    viewModel->startLoginProcess();
    viewModel->signInKorrin(m_steps, false);
    co_return true;
}

void SignInPage::startLogin()
{
    // Nothing waits for the outcome here: the button and key handlers return at once, and the
    // guarded run takes care of the task.
    AppErrorHooks::runGuarded(awaitLogin(login()));
}

void SignInPage::cancel()
{
    SignInViewModel *viewModel = signViewModel();
    // Both flags are lowered before the request is cancelled, so a refresh caused by the
    // cancelling already finds no reason for the loading view. The signal at the end brings the
    // form back in any case.
    viewModel->setLoadingVisible(false);
    viewModel->setIsLoggingIn(false);
    viewModel->cancelRequest();
    Q_EMIT viewModel->updated();
}

void SignInPage::showPassword()
{
    signViewModel()->setShowPassword(!signViewModel()->showPassword());
    // refresh applies the new value to the field, the eye's image and its accessible name
    // together.
    Q_EMIT signViewModel()->updated();
}

void SignInPage::forgetPassword()
{
    // A null page means there is nothing to open, and the form stays as it is.
    if (QWidget *page = SignInPageRoutes::makeForgotPasswordPage(
            m_windows, m_http, m_configs, m_session, m_preferences, m_state.form(), m_presenter)) {
        RouteUtils::pushNewPage(this, page);
    }
}

void SignInPage::importCertificate()
{
    const QPointer<SignInPage> guard(this);
    SignInPageRoutes::selectCertificateFile(
        this, m_preferences, m_certificates, signViewModel()->formAccount(),
        [guard](bool imported) {
            // The result can arrive after the page has gone. A successful import goes straight on
            // to the sign-in, where login finds the new certificate and asks for its password if
            // none is stored; otherwise the form is left alone.
            if (guard && imported) {
                guard->toBeContinued();
            }
        },
        SignInViewModel::selectedHost(m_session), m_chooseCertificateFile);
}

void SignInPage::onLanguageChanged()
{
    if (signViewModel()->errorShown() && m_userPwdChanged) {
        // The view model keeps the message as finished text, so it has to be looked up again in
        // the new language.
        signViewModel()->setErrorMessage({Message::text(QStringLiteral("user_pwd_changed")), std::nullopt});
    }
    if (m_rebuild) {
        m_rebuild();
    }
    Q_EMIT signViewModel()->updated();
}

void SignInPage::pushCodePage(std::function<void(bool)> onResult)
{
    // onResult is passed on without being moved, because the branch below still needs it when no
    // page was made.
    QWidget *page = SignInPageRoutes::makeCodePage(
        m_overlay, m_http, m_session, onResult, signViewModel()->formAccount(), signViewModel()->formHost());
    if (!page) {
        // Without a code page the sign-in cannot go on: the form shows again.
        if (onResult) {
            onResult(false);
        }
        return;
    }
    RouteUtils::pushNewPage(this, page);
}

void SignInPage::replaceWithMainPage()
{
    // The maker comes from setMainPageMaker, which firstPageMaker calls; a page created through
    // make alone has none and gets no further than the log line below.
    QWidget *mainPage = m_makeMainPage ? m_makeMainPage() : nullptr;
    if (!mainPage) {
        Log::e(QStringLiteral("SignInPage: no maker of the main page was handed in"));
        return;
    }
    // Without a navigator nobody would take over the new page, so it is deleted here instead of
    // being left without an owner.
    if (!PageNavigator::of(this)) {
        delete mainPage;
        return;
    }
    RouteUtils::pushAndRemoveAllPages(this, mainPage);
}

// ---- events ----------------------------------------------------------------------------------

bool SignInPage::anyFieldFocused() const
{
    // The certificate's password field counts as a field of the form while it exists; m_certFocus
    // is empty at other times, so it is tested first.
    return m_nameField->lineEdit()->hasFocus() || m_pwdField->lineEdit()->hasFocus() ||
           m_hostField->lineEdit()->hasFocus() || (m_certFocus && m_certFocus->hasFocus());
}

void SignInPage::handleKeyboardEvent(QObject *watched, QEvent *event)
{
    // One key event passes the filter once per widget it propagates to: take
    // it where it is first delivered, the focus widget (or the window
    // without one), and only in this page's window.
    if (!watched->isWidgetType()) {
        return;
    }
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focus = QApplication::focusWidget();
    // With the keyboard in a line edit, the event counts when it reaches that edit and is passed
    // over when it moves on to the parents; without a focus widget the window itself takes that
    // part.
    const bool firstReceiver = focus ? widget == focus : widget->isWindow();
    if (!firstReceiver || widget->window() != window()) {
        return;
    }
    if (event->type() == QEvent::KeyPress) {
        // Noted before the focus check, so a key pressed while none of the fields has the keyboard
        // still reaches the keyboard model.
        m_keyboardInputModel->setPress(true);
    }
    if (!anyFieldFocused()) {
        return;
    }
    // The cast holds because eventFilter calls this function for key presses and releases alone;
    // another event type sent here would break it.
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && signViewModel()->loginEnabled()) {
        toBeContinued();
    }
}

// Goes down the form and takes the first empty field: with the account filled in and the password
// empty it is the password, with all three filled it is the button.
QWidget *SignInPage::firstFocus() const
{
    for (SignCommonInputField *field : {m_nameField, m_pwdField, m_hostField}) {
        // isVisibleTo asks whether the field would show along with the page, so the answer does
        // not depend on the page being on screen already.
        if (field && field->isVisibleTo(this) && field->text().isEmpty()) {
            return field->lineEdit();
        }
    }
    return m_signInButton;
}

void SignInPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_focusPlaced) {
        return;
    }
    // Once, as the page opens: the trader types at once where something is
    // missing, unless the focus is already on something of this page.
    m_focusPlaced = true;
    // The window remembers its focus widget even while it is not the active window, when
    // QApplication::focusWidget would not report it.
    QWidget *focus = window()->focusWidget();
    if (focus && isAncestorOf(focus) && focus->focusPolicy() != Qt::NoFocus) {
        return;
    }
    if (QWidget *first = firstFocus()) {
        first->setFocus(Qt::OtherFocusReason);
    }
}

bool SignInPage::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of all its widgets, so the type is
    // tested first and most events leave at once.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        handleKeyboardEvent(watched, event);
        break;
    case QEvent::FocusOut:
        // The account and the host field have suggestion lists, so m_state hears when they lose
        // the focus; the password field has none and is left out.
        if (watched == m_nameField->lineEdit()) {
            m_state.nameEditorFocusListener(false);
        } else if (watched == m_hostField->lineEdit()) {
            m_state.hostEditorFocusListener(false);
        }
        break;
    default:
        break;
    }
    // Never consumed: the fields see every key.
    return false;
}

void SignInPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_configs.whiteLabelConfigs.displaySignInBgImage()) {
        AssetImageOptions cover;
        cover.fit = ImageFit::cover;
        AssetImage::paint(painter, QRectF(rect()), WhiteLabelImages::signinBgImage(m_configs), cover);
        // The image covers the whole page, so bodyColor is not painted beneath it.
        return;
    }
    painter.fillRect(rect(), bodyColor());
}

void SignInPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new size moves the centred form and changes the height available, and no layout carries
    // the lists along, so they are placed by hand.
    placeLists();
}
