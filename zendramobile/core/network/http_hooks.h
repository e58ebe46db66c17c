#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the HTTP layer needs from the layers above it. The HTTP client holds
// its table; start-up hands it to the layers that fill it in. Each hook may
// stay empty: the layer then does without (no toast, no overlay, no
// re-sign-in, no trading-login masking).
struct HttpHooks
{
    // Shows a short message to the trader (transport failures, expired sessions).
    std::function<void(const QString &message)> showToast;
    // Whether transport-failure toasts are on; a view model that reports failures
    // itself switches them off around its call. On when empty.
    std::function<bool()> transportToastsEnabled;
    // The modal loading overlay; the layer counts its users, so show is called
    // when the first request wants it and dismiss when the last one ends.
    std::function<void()> showLoading;
    std::function<void()> dismissLoading;
    // Signs in to the back office again with the stored login; answers the new
    // token, or none when the sign-in failed.
    std::function<QCoro::Task<std::optional<QString>>()> signInBO;

    // The credentials of the trading session, masked in every HTTP log line.
    struct LoginCredentials
    {
        QString account;
        QString password;
        QString passwordHash;
    };
    std::function<std::optional<LoginCredentials>()> loginCredentials;
};
