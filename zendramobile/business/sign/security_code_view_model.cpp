/*
 * Checks the typed second-factor code with the back office and turns the answer into either the
 * caller's success callback or a notice signal. judgeAndClickFunction starts checkCode, which
 * posts the code under the cancel token current at that moment and lets evaluate judge the answer.
 * m_checking keeps a second check from starting while one is waiting. A cancelled check ends
 * without callback or notice, and its token stays cancelled, so onInit has to run before another
 * check can report anything.
 */
#include "business/sign/security_code_view_model.h"

#include "business/common/back_office/af_url.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/back_office_answer.h"
#include "generated/json/json_convert.h"

#include <QPointer>

namespace {

// How long a notice of this view model stays on screen.
constexpr int kToastSeconds = 3;

QString text(const char *key)
{
    return Message::text(QString::fromLatin1(key));
}

} // namespace

SecurityCodeViewModel::SecurityCodeViewModel(HttpUtils &http, const Session &session, const QString &account,
                                             const QString &host, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_session(session)
    , m_account(account)
    , m_host(host)
    , m_cancelToken(CancelToken::create())
{}

// A given host without a back-office base yields an empty address instead of the bare path;
// checkCode then raises the request_failed notice and sends nothing.
QString SecurityCodeViewModel::validationAddress() const
{
    // The code was sent through the back office of the host being signed in
    // to, which may differ from that of the last completed sign-in.
    return m_host.isEmpty()
               ? AFUrl::check2FA(m_session)
               : (AFUrl::boBase(m_host).isEmpty() ? QString() : AFUrl::boBase(m_host) + kValidatePath);
}

QString SecurityCodeViewModel::validationAccount() const
{
    return m_account.isEmpty() ? AFUrl::boDefaultLogin(m_session) : m_account;
}

SecurityCodeViewModel::~SecurityCodeViewModel()
{
    cancel();
}

void SecurityCodeViewModel::setCode(const QString &code)
{
    if (code == m_code) {
        return;
    }
    m_code = code;
    Q_EMIT codeChanged(m_code);
}

void SecurityCodeViewModel::onInit()
{
    setCode(QString());
    m_cancelToken = CancelToken::create();
}

void SecurityCodeViewModel::judgeAndClickFunction(std::function<void()> onSuccess)
{
    if (m_code.isEmpty()) {
        Q_EMIT noticeRaised(text("security_TFA_confirm_code"), kToastSeconds);
        return;
    }
    QCoro::connect(checkCode(std::move(onSuccess)), this, [] {});
}

QCoro::Task<> SecurityCodeViewModel::checkCode(std::function<void()> onSuccess)
{
    if (m_checking) {
        co_return;
    }
    m_checking = true;
    QPointer<SecurityCodeViewModel> self(this);
    // The check keeps the token it started with, because onInit may put a new one into
    // m_cancelToken during the wait and the cancellation test below must concern this request.
    const CancelTokenPtr token = m_cancelToken;
    const QString address = validationAddress();
    if (address.isEmpty()) {
        m_checking = false;
        Q_EMIT noticeRaised(text("request_failed"), kToastSeconds);
        co_return;
    }
    AF::PostArgs args;
    args.cancelToken = token;
    args.showLoading = true;
    args.params =
        QVariantMap{{QStringLiteral("Account"), validationAccount()}, {QStringLiteral("PinCode"), m_code}};
    QCoro::Task<HttpResponse> call = AF::post(m_http, address, std::move(args));
    const HttpResponse response = co_await std::move(call);
    // The model may be destroyed during the wait, so no member is touched before this test.
    if (!self) {
        co_return;
    }
    // Cleared before the cancellation test, otherwise a cancelled check would block the later
    // ones.
    m_checking = false;
    if (token->isCancelled()) {
        co_return;
    }
    const SignInCodeCheck result = evaluate(response);
    if (result.accepted) {
        if (onSuccess) {
            onSuccess();
        }
        co_return;
    }
    // For a failure the HTTP layer reported itself the text is empty, and the signal still goes
    // out with it.
    Q_EMIT noticeRaised(result.toast, kToastSeconds);
}

void SecurityCodeViewModel::cancel()
{
    if (m_cancelToken && !m_cancelToken->isCancelled()) {
        m_cancelToken->cancel();
    }
}

SignInCodeCheck SecurityCodeViewModel::evaluate(const HttpResponse &response)
{
    const auto [code, message] = BackOfficeAnswer::read(response, text("request_failed"));
    const QVariantMap body = response.dataMap();
    if (code != 0) {
        // The HTTP layer reports its own failures.
        return SignInCodeCheck{false, response.isClientFailure() ? QString() : message};
    }
    const QVariant data = body.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap) {
        return SignInCodeCheck{false, text("request_error_data")};
    }
    const std::optional<QString> result =
        JsonConvert::instance().convert<QString>(data.toMap().value(QStringLiteral("Result")));
    // Code 0 alone does not accept the code: an answer with code 0 and a Result of "false" ends in
    // the sign_up_account_ver_failed text below.
    if (result == QStringLiteral("true")) {
        return SignInCodeCheck{true, QString()};
    }
    return SignInCodeCheck{false, text("sign_up_account_ver_failed")};
}
