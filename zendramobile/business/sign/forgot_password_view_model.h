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

// Asks the back office to start a self-service password reset for a login:
// the answer confirms, gives a web address where the reset goes on, or
// refuses with a reason shown under the fields.
class HttpUtils;

class ForgetPwdViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRedirectCode = 229;
    static constexpr int kSuccessToastMs = 3000;

    // The reset request goes through http, which outlives the model.
    explicit ForgetPwdViewModel(HttpUtils &http, QObject *parent = nullptr);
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
    static void launchUrl(const QString &text);
    // The address launchUrl opens, or an invalid one.
    static QUrl browsableUrl(const QString &text);

Q_SIGNALS:
    void formChanged();
    void errorMessageChanged();
    // A notice for the trader (the page shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    HttpUtils &m_http;
    ForgetPwd m_form;
    DirectionalMessage m_errorMessage;
    CancelTokenPtr m_cancelToken;
    bool m_requesting = false;
};
