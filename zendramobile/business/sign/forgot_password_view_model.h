#pragma once

#include "business/sign/data/directional_message.h"
#include "business/sign/forgot_password_form.h"
#include "core/network/cancel_token.h"
#include "core/network/http_response.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Asks the back office to start a self-service password reset for a login:
// the answer confirms, gives a web address where the reset goes on, or
// refuses with a reason shown under the fields.
class HttpUtils;
class SignInPresenter;

class ForgetPwdViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRedirectCode = 229;
    static constexpr int kSuccessToastMs = 3000;

    // The reset request goes through http, which outlives the model; the
    // HTTP layer's toasts around it and the browser go through `presenter`
    // (none: the toasts are left alone, an address is only logged).
    ForgetPwdViewModel(HttpUtils &http, std::shared_ptr<SignInPresenter> presenter,
                       QObject *parent = nullptr);
    ~ForgetPwdViewModel() override;

    const ForgetPwd &form() const { return m_form; }
    void setAccount(const QString &account);
    void setHost(const QString &host);

    const DirectionalMessage &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const DirectionalMessage &message);

    // Sends the reset request with the blocking loading overlay; onSuccess
    // runs after the confirmation toast.
    QCoro::Task<> resetPwd(std::function<void()> onSuccess);
    bool requesting() const { return m_requesting; }
    void cancel();

    // Opens the text as an http(s) address with a host in the system
    // browser; a text without a scheme is tried with "https://". Anything
    // else is ignored (and logged).
    void launchUrl(const QString &text) const;
    // The address launchUrl opens, or an invalid one.
    static QUrl browsableUrl(const QString &text);

Q_SIGNALS:
    void formChanged();
    void errorMessageChanged();
    // A notice for the trader (the page shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    HttpUtils &m_http;
    std::shared_ptr<SignInPresenter> m_presenter;
    ForgetPwd m_form;
    DirectionalMessage m_errorMessage;
    CancelTokenPtr m_cancelToken;
    bool m_requesting = false;
};
