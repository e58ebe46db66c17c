#pragma once

#include "business/place_orders/symbol_setting_model.h"
#include "core/network/cancel_token.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// Fetches the back office's settings of one symbol for the signed-in account
// and keeps the parsed answer. An order panel owns one from its creation to
// its disposal, reads the initial margin from it and passes a callback that
// rebuilds the panel when an answer has been stored.
//
// On the own trading server it asks as soon as the back-office sign-in has
// ended (at once when it has), and again after every later successful
// back-office sign-in; on an MT gateway, or without a symbol, only when
// asked through resetSymbolSetting2. Only the newest request counts: each
// one empties the model first and cancels the one before.
class AppConfigs;
class HttpUtils;
class PlaceOrdersPresenter;
class Session;
class SignInHelper;

class SymbolSettingsDataManager : public QObject
{
    Q_OBJECT
public:
    // The settings are read through http for the account of `session`;
    // configs tells the own trading server from a gateway when the manager
    // is made. All outlive it. A request waits for the background back-office
    // login of `backOffice` (none: it runs at once if that login has ended,
    // else never). The HTTP layer's failure toasts are held
    // through `presenter` (the session's order-entry presenter; none: the
    // toasts stay as they are) while a request runs.
    SymbolSettingsDataManager(HttpUtils &http, SignInHelper *backOffice, const AppConfigs &configs,
                              const Session &session, const QString &symbol, std::function<void()> callback,
                              std::shared_ptr<PlaceOrdersPresenter> presenter = nullptr);
    ~SymbolSettingsDataManager() override;

    const QString &symbol() const { return m_symbol; }
    // None until an answer has been parsed, and again while a request runs.
    const std::optional<SymbolSettingModel> &model() const { return m_model; }
    // The panels' margin rate: "Initial_Margin", 0 while unknown.
    double initialMargin() const { return m_model ? m_model->initialMarginOrZero() : 0; }
    // Whether a request is under way.
    bool isRequesting() const { return m_cancelToken != nullptr; }
    // Requests started so far.
    int requestCount() const { return m_requestCount; }

    // Asks for another symbol's settings; the symbol of creation stays the
    // one later sign-in notices ask for.
    void resetSymbolSetting2(const QString &symbol);
    // The owner goes: the request under way is cancelled, the sign-in
    // listener removed, and nothing arrives afterwards.
    void clear();

    QCoro::Task<> getSymbolSetting2(QString symbol);

private:
    void resetModelAndCancelToken(bool resetCancel = false);
    QString listenerKey() const;

    HttpUtils &m_http;
    SignInHelper *m_backOffice;
    const Session &m_session;
    std::function<void()> m_callback;
    std::shared_ptr<PlaceOrdersPresenter> m_presenter;
    QString m_symbol;
    std::optional<SymbolSettingModel> m_model;
    CancelTokenPtr m_cancelToken;
    bool m_listening = false;
    int m_requestCount = 0;
};
