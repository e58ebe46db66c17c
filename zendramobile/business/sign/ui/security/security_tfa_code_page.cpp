/*
 * Builds the page that takes the second-factor code and passes each edit to the view model.
 * Continue lets the view model judge the code; its success callback and the back action both end
 * in finish(), which closes the page and reports at most once. Callbacks that may outlive the page
 * or the view model hold them through QPointers.
 */
#include "business/sign/ui/security/security_tfa_code_page.h"

#include "app/global.h"
#include "business/common/sign_widgets/sign_primary_button.h"
#include "business/common/sign_widgets/sign_views.h"
#include "business/sign/ui/security/custom_code_input_widget.h"
#include "core/languages/message_utils.h"
#include "res/current_theme.h"
#include "res/window_button_styles.h"
#include "ui_kit/helpers/route_utils.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/system_utils.h"
#include "ui_kit/widgets/ui_utils.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

} // namespace

SecurityTFACodePage::SecurityTFACodePage(LoadingOverlay &overlay, HttpUtils &http, const Session &session,
                                         std::function<void(bool)> onResult, const QString &account,
                                         const QString &host, QWidget *parent)
    : BaseStatefulPage(parent)
    , m_overlay(overlay)
    , m_onResult(std::move(onResult))
    , m_viewModel(std::make_shared<SecurityCodeViewModel>(http, session, account, host))
{
    // Set up ahead of onInit(), so the notices are already hooked when the view model starts.
    UIUtils::showNoticesOf(m_viewModel.get());
    m_viewModel->onInit();
    m_viewState.initState();
}

// Focus is dropped while the page is still whole, and only if it lies inside this page. The view
// model is shared, so letting go of it need not end it; cancel() is therefore called explicitly.
SecurityTFACodePage::~SecurityTFACodePage()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    m_viewModel->cancel();
    m_viewState.dispose();
}

ButtonStyle SecurityTFACodePage::buttonStyle() const
{
    // Takes both insets of 20 off: a width of 400 gives 360, and a width below 40 gives 0 instead
    // of a negative size.
    return WindowButtonStyles::blueButtonStyle(qMax(0.0, SystemUtils::getScreenWidth(this) - 2 * kSideInset));
}

std::optional<QString> SecurityTFACodePage::getTitle() const
{
    return text("security_TFA_code_title");
}

QWidget *SecurityTFACodePage::buildPageBodyContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kSideInset, 30, kSideInset, 30);
    column->setSpacing(0);
    m_tips = SignViews::plainLabel(text("security_TFA_code_tips_login"),
                                   SignViews::primaryRole(CurrentTheme::data().primaryTextTheme.bodyLarge));
    m_tips->setWordWrap(true);
    column->addWidget(m_tips);
    column->addSpacing(30);
    // The input box is a child widget, destroyed by the base class after this page's members. It
    // can thus briefly outlive the view model, which the weak pointer covers.
    QPointer<SecurityCodeViewModel> viewModel(m_viewModel.get());
    m_codeInput = new CustomCodeInputWidget(kCodeLength, [viewModel](const QString &code) {
        if (viewModel) {
            viewModel->setCode(code);
        }
    });
    column->addWidget(m_codeInput);
    column->addStretch(1);
    m_continue = new SignPrimaryButton(text("sign_continue"), buttonStyle());
    connect(m_continue, &QPushButton::clicked, this, &SecurityTFACodePage::onContinue);
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    m_codeInput->setFocus();
    return content;
}

void SecurityTFACodePage::beforeLayout()
{
    // The button spans the window less the side insets; it follows a resize.
    if (m_continue) {
        // m_continue is null until buildPageBodyContent() has run, hence the check.
        m_continue->setButtonStyle(buttonStyle());
    }
}

std::function<void()> SecurityTFACodePage::getOnBackPressed()
{
    QPointer<SecurityTFACodePage> self(this);
    return [self] {
        if (self) {
            self->goBack();
        }
    };
}

void SecurityTFACodePage::onContinue()
{
    // The overlay is tested first, so a press under it never reaches the delay check.
    if (m_overlay.isShowing() || !Global::validDelayButtonCanClick()) {
        return;
    }
    QPointer<SecurityTFACodePage> self(this);
    // The callback may come after the page was closed, so it goes through the weak pointer. If the
    // trader went back first, finish() ignores the late confirmation.
    m_viewModel->judgeAndClickFunction([self] {
        if (self) {
            self->finish(true);
        }
    });
}

void SecurityTFACodePage::goBack()
{
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    finish(false);
}

// The flag is set before the page is popped, so a call that re-enters during the pop returns at
// once. The callback is moved to a local because the page may not survive popPage(); no member may
// be used after that line.
void SecurityTFACodePage::finish(bool confirmed)
{
    if (m_reported) {
        return;
    }
    m_reported = true;
    // The sign-in may push the next page from the callback: close this one
    // first, then report.
    std::function<void(bool)> onResult = std::move(m_onResult);
    RouteUtils::popPage(this);
    if (onResult) {
        onResult(confirmed);
    }
}
