#pragma once

#include "business/sign/sign_in_view_model.h"
#include "core/network/cancel_token.h"
#include "core/network/http_response.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// The second-factor code check of the code page: holds the code typed there
// and has the back office validate it, every rejection shown as a toast.
class Session;

class SecurityCodeViewModel : public QObject
{
    Q_OBJECT
public:
    static inline const QString kValidatePath = QStringLiteral("/v1/2FA/ValidatePinCode");

    // account and host: those the code was sent for (the sign-in form's);
    // empty ones fall back to those of the last completed sign-in, as the
    // signed-in state `session` holds them. The check goes through http;
    // both outlive the model.
    explicit SecurityCodeViewModel(HttpUtils &http, const Session &session, const QString &account = {},
                                   const QString &host = {}, QObject *parent = nullptr);
    ~SecurityCodeViewModel() override;

    // Where the check goes and for which login.
    QString validationAddress() const;
    QString validationAccount() const;

    QString code() const { return m_code; }
    void setCode(const QString &code);

    // Empties the code and makes a new cancel token.
    void onInit();
    // A toast when nothing is typed, else checkCode.
    void judgeAndClickFunction(std::function<void()> onSuccess);
    // Validates the code with the blocking loading overlay; onSuccess runs
    // when the back office confirms it.
    QCoro::Task<> checkCode(std::function<void()> onSuccess);
    // Cancels a running check.
    void cancel();
    bool checking() const { return m_checking; }

    // Reads a validation answer: accepted, or the text to toast (empty when
    // the HTTP layer reported the failure itself).
    static SignInCodeCheck evaluate(const HttpResponse &response);

Q_SIGNALS:
    void codeChanged(const QString &code);
    // A notice for the trader (the page shows it as a toast for the seconds).
    void noticeRaised(const QString &text, int seconds);

private:
    HttpUtils &m_http;
    const Session &m_session;
    QString m_account;
    QString m_host;
    QString m_code;
    CancelTokenPtr m_cancelToken;
    bool m_checking = false;
};
