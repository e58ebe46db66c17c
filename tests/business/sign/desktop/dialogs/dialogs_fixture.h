#pragma once

// The frame the sign-in dialogs and pages are shown in by their tests: an
// isolated preferences store and the signed-in state kept in it, a navigator
// with one page, the toast layer, the program's alert box, the loading
// overlay, the sign-in's desktop presenter with it and a chosen theme and
// language.

#include "app/global/app_configs.h"
#include "business/sign/ui/sign_in_registration.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "res/app_fonts.h"
#include "res/current_theme.h"
#include "sim_broker.h"
#include "support/fake_key_backend.h"
#include "support/test_ca.h"
#include "support/test_env.h"
#include "ui_kit/helpers/net_work_utils.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/widgets/dialog_util.h"
#include "ui_kit/widgets/loading_overlay.h"
#include "ui_kit/widgets/movable_alert_box.h"
#include "ui_kit/widgets/shared_views.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace DialogsTest {

class Frame
{
public:
    explicit Frame(bool dark = true, const QString &language = QStringLiteral("en"),
                   const QString &country = QStringLiteral("US"), QSize size = QSize(1280, 800))
    {
        env = std::make_unique<IsolatedTestEnvironment>();
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'm')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        m_session = std::make_unique<Session>(*m_store);
        http.setSession(*m_session);
        AppFonts::registerApplicationFonts();
        CurrentTheme::instance().show(dark);
        Message::instance().setLocale(language, country);
        overlay = std::make_unique<LoadingOverlay>();
        SharedViews::install(*overlay, http.hooks(), configs);
        navigator = std::make_unique<PageNavigator>();
        page = new QLabel(QStringLiteral("sign-in page"));
        navigator->push(page);
        PageNavigator::setAppNavigator(navigator.get());
        toasts = new ToastHost;
        navigator->addOverlay(toasts);
        navigator->resize(size);
        navigator->show();
        presenter =
            std::make_shared<DesktopSignInPresenter>(*overlay, &network, nullptr, [this](const QUrl &url) {
                openedUrls << url;
                return true;
            });
        settle();
    }

    ~Frame()
    {
        if (clock) {
            AppClock::install(nullptr);
        }
        presenter.reset();
        SharedViews::uninstall(http.hooks());
        // The overlay lives in the frame: none may outlive the application.
        overlay.reset();
        PageNavigator::setAppNavigator(nullptr);
        navigator.reset();
        settle();
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        m_store->sync();
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
    }

    // The frame's opened store and the signed-in state kept in it: whatever a
    // test makes with them is freed before the frame.
    SpUtils &store() { return *m_store; }
    Session &session() { return *m_session; }

    // Timers and "now" of the program run on a clock the test advances.
    ManualClock &useManualClock()
    {
        if (!clock) {
            clock = std::make_unique<ManualClock>();
            AppClock::install(clock.get());
        }
        return *clock;
    }

    QStringList toastTexts() const { return toasts ? toasts->texts() : QStringList(); }

    // The message of the alert box open now, or an empty text.
    static QString alertText()
    {
        MovableAlertBox *box = DialogUtil::lastShownAlert();
        return box && box->isOpen() ? box->message() : QString();
    }
    static void closeAlert()
    {
        if (MovableAlertBox *box = DialogUtil::lastShownAlert()) {
            box->confirm();
        }
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The run's configuration the shared views read, a fresh one per frame.
    AppConfigs configs;
    // The HTTP layer's toast switch of the frame's presenter, which goes before it.
    NetWorkUtils network;
    // The web addresses the installed presenter was asked to open, in order
    // (no browser starts in a test).
    QList<QUrl> openedUrls;
    // The HTTP client of the pages under test, whose loading hooks show the
    // frame's overlay; it reads the frame's signed-in state.
    HttpUtils http;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<IsolatedTestEnvironment> env;
    std::unique_ptr<LoadingOverlay> overlay;
    std::unique_ptr<PageNavigator> navigator;
    // The sign-in's presenter over the frame's overlay, for the pages under test.
    std::shared_ptr<SignInPresenter> presenter;
    QWidget *page = nullptr;
    QPointer<ToastHost> toasts;

private:
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;
};

// The simulated broker on loopback, trusted through the test CA; nullptr
// when it cannot start.
inline std::unique_ptr<SimBroker> startSim(const QList<SimAccount> &accounts = {})
{
    TestCa::trustInDefaultConfiguration();
    auto sim = std::make_unique<SimBroker>();
    sim->setQuoteInterval(0);
    for (const SimAccount &account : accounts) {
        sim->addAccount(account);
    }
    if (!sim->start(TestCa::instance().serverCertificate(), TestCa::instance().serverKey())) {
        return nullptr;
    }
    return sim;
}

} // namespace DialogsTest
