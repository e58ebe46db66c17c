#include "business/sign/forgot_password_view_model.h"

#include "business/common/back_office/af_url.h"
#include "business/sign/sign_in_presenter.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/back_office_answer.h"
#include "core/utils/log_utils.h"

#include <QPointer>

namespace {

// How long a notice of this view model stays on screen.
constexpr int kToastSeconds = 3;

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// "localhost:18443/r" reads as the scheme "localhost": a port after the colon
// (digits up to the end, a path, a query or a fragment) shows it is a host.
bool startsWithPort(QStringView rest)
{
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit() && rest.at(digits).unicode() < 128) {
        ++digits;
    }
    return digits > 0 && (digits == rest.size() || rest.at(digits) == QLatin1Char('/') ||
                          rest.at(digits) == QLatin1Char('?') || rest.at(digits) == QLatin1Char('#'));
}

} // namespace

ForgetPwdViewModel::ForgetPwdViewModel(HttpUtils &http, std::shared_ptr<SignInPresenter> presenter,
                                       QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_presenter(std::move(presenter))
    , m_cancelToken(CancelToken::create())
{}

ForgetPwdViewModel::~ForgetPwdViewModel()
{
    cancel();
    if (m_requesting) {
        // The request still runs: leave the HTTP layer's toasts on for others.
        SignInPresenter::requestErrorToastsShown(m_presenter.get(), true);
    }
}

void ForgetPwdViewModel::setAccount(const QString &account)
{
    m_form.account = account;
    Q_EMIT formChanged();
}

void ForgetPwdViewModel::setHost(const QString &host)
{
    m_form.host = host;
    Q_EMIT formChanged();
}

void ForgetPwdViewModel::setErrorMessage(const DirectionalMessage &message)
{
    if (message == m_errorMessage) {
        return;
    }
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void ForgetPwdViewModel::cancel()
{
    if (m_cancelToken && !m_cancelToken->isCancelled()) {
        m_cancelToken->cancel();
    }
}

QCoro::Task<> ForgetPwdViewModel::resetPwd(std::function<void()> onSuccess)
{
    if (m_requesting) {
        co_return;
    }
    const QString address =
        AFUrl::sendResetLink(m_form.account.value_or(QString()), m_form.host.value_or(QString()));
    if (address.isEmpty()) {
        // A login or host that cannot form an address never leaves the program.
        setErrorMessage({text("request_failed"), std::nullopt});
        co_return;
    }
    m_requesting = true;
    QPointer<ForgetPwdViewModel> self(this);
    // Its own hold: the toasts come back on also when the model ends meanwhile.
    const std::shared_ptr<SignInPresenter> presenter = m_presenter;
    SignInPresenter::requestErrorToastsShown(presenter.get(), false);
    AF::PostArgs args;
    args.cancelToken = m_cancelToken;
    args.showLoading = true;
    QCoro::Task<HttpResponse> call = AF::post(m_http, address, std::move(args));
    const HttpResponse response = co_await std::move(call);
    SignInPresenter::requestErrorToastsShown(presenter.get(), true);
    if (!self) {
        co_return;
    }
    m_requesting = false;

    if (response.isClientFailure()) {
        const std::optional<HttpExceptionType> kind = response.exceptionType();
        if (kind == HttpExceptionType::cancel) {
            co_return;
        }
        if (!kind || kind == HttpExceptionType::badResponse || kind == HttpExceptionType::unknown) {
            // The back office does not offer the reset.
            Q_EMIT noticeRaised(text("feature_not_open"), kToastSeconds);
        } else {
            setErrorMessage({response.exceptionMessage(), std::nullopt});
        }
        co_return;
    }

    const auto [code, message] = BackOfficeAnswer::read(response, text("request_failed"));
    const QVariantMap body = response.dataMap();
    if (code == 0) {
        Q_EMIT noticeRaised(message, kSuccessToastMs / 1000);
        if (onSuccess) {
            onSuccess();
        }
        co_return;
    }
    if (code == kRedirectCode) {
        launchUrl(message);
        co_return;
    }
    const QVariant boError = body.value(QStringLiteral("bo_api_error"));
    const bool fixLtr = boError.typeId() == QMetaType::Bool && boError.toBool();
    setErrorMessage({message, fixLtr ? std::optional<Qt::LayoutDirection>(Qt::LeftToRight) : std::nullopt});
}

QUrl ForgetPwdViewModel::browsableUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QUrl direct(trimmed, QUrl::StrictMode);
    if (isWebAddress(direct)) {
        return direct;
    }
    // A bare "host/path" from the server: the reset page is a secure one.
    // Only a text without a scheme of its own ("host:port" reads as one).
    const QString scheme = QUrl(trimmed).scheme();
    const bool hostAndPort =
        !scheme.isEmpty() &&
        (scheme.contains(QLatin1Char('.')) || startsWithPort(QStringView(trimmed).mid(scheme.size() + 1)));
    if (!trimmed.isEmpty() && !trimmed.contains(QLatin1String("://")) && (scheme.isEmpty() || hostAndPort)) {
        const QUrl withScheme(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
        if (isWebAddress(withScheme)) {
            return withScheme;
        }
    }
    return QUrl();
}

void ForgetPwdViewModel::launchUrl(const QString &text) const
{
    const QUrl url = browsableUrl(text);
    if (!url.isValid()) {
        Log::e(QStringLiteral("ForgetPwdViewModel: not a web address, not opened: ") + text);
        return;
    }
    SignInPresenter::browserOpened(m_presenter.get(), url.toString(QUrl::FullyEncoded));
}
