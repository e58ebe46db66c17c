/*
 * Runs the requests for one symbol's settings and stores the last good answer. The constructor
 * decides when the first request starts, and both its listener and resetSymbolSetting2 end in
 * getSymbolSetting2, which parses the answer, stores it and then calls the owner back. The cancel
 * token is the shared state that ties this together: it cancels a request, marks one as running
 * and, by comparison, tells a finished request whether it is still the current one.
 */
#include "business/place_orders/symbol_settings_data_manager.h"

#include "app/global/app_configs.h"
#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "business/place_orders/place_orders_presenter.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"

#include <QPointer>

SymbolSettingsDataManager::SymbolSettingsDataManager(HttpUtils &http, SignInHelper *backOffice,
                                                     const AppConfigs &configs, const Session &session,
                                                     const QString &symbol, std::function<void()> callback,
                                                     std::shared_ptr<PlaceOrdersPresenter> presenter)
    : m_http(http)
    , m_backOffice(backOffice)
    , m_session(session)
    , m_callback(std::move(callback))
    , m_presenter(std::move(presenter))
    , m_symbol(symbol)
{
    // Returning here also skips the listener, so later sign-ins start nothing either.
    if (m_symbol.isEmpty() || configs.serverVersion > 0) {
        return;
    }
    // The lambdas below may be called after the manager has gone, so they hold a guarded pointer
    // instead of this.
    const QPointer<SymbolSettingsDataManager> self(this);
    const auto request = [self] {
        if (self) {
            QCoro::connect(self->getSymbolSetting2(self->m_symbol), self.data(), [] {});
        }
    };
    // An empty boSignedIn means the sign-in is still running; true and false both count as ended,
    // so a failed sign-in also lets the request go.
    const auto requestIfEnded = [request, signedIn = &session] {
        // The background back-office sign-in has ended already, either way.
        if (signedIn->userInfo().boSignedIn.has_value()) {
            request();
        }
    };
    if (!m_backOffice) {
        requestIfEnded();
        return;
    }
    // Tells clear() that there is a listener to remove; it is set only on this path, where
    // m_backOffice is not null.
    m_listening = true;
    m_backOffice->addEventListener(
        [request, signedIn = &session] {
            if (signedIn->userInfo().boSignedIn == true) {
                request();
            }
        },
        requestIfEnded, listenerKey());
}

SymbolSettingsDataManager::~SymbolSettingsDataManager()
{
    clear();
}

QString SymbolSettingsDataManager::listenerKey() const
{
    // The object's address keeps keys of living managers apart, even for the same symbol, and
    // gives the same key again at removal.
    return QStringLiteral("symbolSettings") + NumberFormat::integer(qint64(quintptr(this)));
}

void SymbolSettingsDataManager::resetSymbolSetting2(const QString &symbol)
{
    QCoro::connect(getSymbolSetting2(symbol), this, [] {});
}

void SymbolSettingsDataManager::resetModelAndCancelToken(bool resetCancel)
{
    if (m_model) {
        m_model->clear();
        m_model.reset();
    }
    // The waiting coroutine holds its own reference to the token, so it still sees the
    // cancellation after the member is reset here.
    if (m_cancelToken) {
        m_cancelToken->cancel();
        m_cancelToken.reset();
    }
    if (resetCancel) {
        m_cancelToken = CancelToken::create();
    }
}

void SymbolSettingsDataManager::clear()
{
    resetModelAndCancelToken(false);
    // An owner may call clear() before the destructor does; the flag keeps the second call from
    // removing the listener again.
    if (m_listening) {
        m_backOffice->removeEventListener(listenerKey());
        m_listening = false;
    }
}

// The symbol is taken by value because the coroutine still needs it after the wait, when a
// caller's reference could be gone.
QCoro::Task<> SymbolSettingsDataManager::getSymbolSetting2(QString symbol)
{
    resetModelAndCancelToken(true);
    ++m_requestCount;
    const CancelTokenPtr token = m_cancelToken;
    const QPointer<SymbolSettingsDataManager> self(this);
    // This panel reads the settings quietly: a failure leaves the margin at 0.
    // The presenter is held here, as the manager may go during the request.
    const std::shared_ptr<PlaceOrdersPresenter> presenter = m_presenter;
    PlaceOrdersPresenter::requestErrorToastsShown(presenter.get(), false);
    const HttpResponse response =
        co_await AF::get(m_http, AFUrl::getSymbolSetting2(m_session),
                         {.cancelToken = token,
                          .params = QVariantMap{{QStringLiteral("symbol"), symbol},
                                                {QStringLiteral("account"), m_session.userInfo().account}}});
    // Comes before the check of self, so the toasts are switched back on even when the manager has
    // been destroyed meanwhile.
    PlaceOrdersPresenter::requestErrorToastsShown(presenter.get(), true);
    // A newer request, or the owner's clear, has taken over meanwhile.
    if (!self || token->isCancelled() || self->m_cancelToken != token) {
        co_return;
    }
    // Reset before the answer is examined, so isRequesting() turns false for unusable answers too.
    self->m_cancelToken.reset();
    const QVariantMap body = response.data.toMap();
    if (response.data.typeId() != QMetaType::QVariantMap || !body.contains(QStringLiteral("data"))) {
        co_return;
    }
    QString error;
    std::optional<SymbolSettingModel> model =
        SymbolSettingModel::fromJson(body.value(QStringLiteral("data")), &error);
    if (!model) {
        Log::e(QStringLiteral("Symbol settings of ") + symbol + QStringLiteral(" dropped: ") + error);
        co_return;
    }
    // Stored before the callback runs, so an owner that reads the margin from there gets the new
    // value.
    self->m_model = std::move(model);
    if (self->m_callback) {
        self->m_callback();
    }
}
