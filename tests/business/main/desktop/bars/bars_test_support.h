#pragma once

// Fixtures shared by the tests of the main window's bars: an isolated
// preferences store, a manual clock, the settings controller and the account
// page as the bars see them, and a frame with a toast layer to show them in.

#include "app/global.h"
#include "app/global/app_configs.h"
#include "app/global/app_utils.h"
#include "bridge/mds/access_server_client_link.h"
#include "bridge/mds/business_event_bus.h"
#include "business/common/buses/settings_changed_event_bus.h"
#include "business/common/connection/access_server_view_model.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/main/bottom_status_bar_view_model.h"
#include "business/shell/account_page_header_flags_interface.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/global_data_manager_item.h"
#include "business/shell/menu_settings_view_model_interface.h"
#include "business/shell/title_bar_hooks.h"
#include "core/languages/message_utils.h"
#include "core/storage/master_key_store.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/app_clock.h"
#include "core/utils/keyed_listeners.h"
#include "core/utils/time_utils.h"
#include "res/current_theme.h"
#include "support/test_env.h"
#include "support/test_http.h"
#include "ui_kit/helpers/app_state_utils.h"
#include "ui_kit/helpers/connected_status_code.h"
#include "ui_kit/helpers/page_navigator.h"
#include "ui_kit/helpers/toast_host.h"
#include "ui_kit/helpers/window_manager.h"

#include "support/fake_key_backend.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace BarsTest {

// The settings' account-preference controller as the bars use it.
class FakeMenuSettings final : public GlobalDataManagerItem, public MenuSettingsViewModelInterface
{
public:
    explicit FakeMenuSettings(const SettingsDataManager &accountSettings)
        : m_accountSettings(accountSettings)
    {}

    void clear() override { ++clears; }

    void chooseLanguage(int position, std::function<void()> completion) override
    {
        languages << position;
        if (acceptSave && completion) {
            completion();
        }
    }
    void chooseThemeAction(bool dark) override { themes << dark; }
    SettingsPreRecord getCurrentSettingsPreEntity() const override
    {
        SettingsPreRecord entity;
        entity.timeZone = m_accountSettings.timeZoneOrDefault();
        return entity;
    }
    void setAccountPreference(const SettingsPreRecord &entity, std::function<void()>) override
    {
        savedTimeZones << entity.timeZone.value_or(QString());
    }
    void logout(QWidget *context, bool userPwdChanged) override
    {
        logouts << userPwdChanged;
        logoutContexts << context;
    }

    bool acceptSave = true;
    QList<int> languages;
    QList<bool> themes;
    QStringList savedTimeZones;
    QList<bool> logouts;
    QList<QWidget *> logoutContexts;
    int clears = 0;

private:
    const SettingsDataManager &m_accountSettings;
};

// The account page's flags as the title bar reads them.
class FakeAccountPage final : public GlobalDataManagerItem, public AccountPageHeaderFlagsInterface
{
public:
    void clear() override {}
    bool showSummaryHeader() const override { return summary; }
    bool tradingLocked() const override { return locked; }
    void setTradingLocked(bool value) override
    {
        locked = value;
        listeners.notify();
    }
    bool viewOnly() const override { return viewOnlyFlag; }
    void addHeaderFlagsListener(const QString &key, std::function<void()> listener) override
    {
        listeners.add(key, std::move(listener));
    }
    void removeHeaderFlagsListener(const QString &key) override { listeners.remove(key); }

    void setSummary(bool value)
    {
        summary = value;
        listeners.notify();
    }

    bool summary = true;
    bool locked = false;
    bool viewOnlyFlag = false;
    KeyedListeners<std::function<void()>> listeners;
};

// The trading-server client as the prober sees it: none logged in, so no
// echo goes out unless a test asks for one.
class IdleClient final : public AccessServerClientLink
{
public:
    bool hasClient() const override { return exists; }
    bool canExecuteCommands() const override { return exists && loggedIn; }
    bool clientInBackground() const override { return false; }
    void switchToServer(const QString &address) override { addresses << address; }
    void notifyAccessPointUpdate() override {}

    bool exists = false;
    bool loggedIn = false;
    QStringList addresses;
};

// Everything a bar test starts from: preferences in a temporary folder, the
// clock standing at `start`, no account page, the given settings controller.
class Environment
{
public:
    explicit Environment(
        qint64 start = QDateTime(QDate(2024, 1, 15), QTime(12, 0, 30), Qt::UTC).toMSecsSinceEpoch())
        : clock(start)
    {
        Global::resetForTest();
        BottomStatusBarViewModel::resetTimeMapModelsForTest();
        client = std::make_shared<IdleClient>();
        settings = std::make_shared<FakeMenuSettings>(accountSettings);
        global.setAccessServerMaker([this] {
            return std::make_shared<AccessServerViewModel>(appState, http.get(), session(), client, nullptr);
        });
        global.setFactory(GlobalDataManager::Item::menuSettingsViewModel, [held = settings] { return held; });
        http->setSession(session());
        UserInfo &user = session().userInfo();
        user.account = QStringLiteral("10001");
        user.defaultAccount = QStringLiteral("10001");
        user.wlHost = QStringLiteral("demo.zendra.test");
        user.hostUrl = QStringLiteral("demo.zendra.test");
        CurrentTheme::instance().show(true);
        configs.isDark = true;
    }

    ~Environment()
    {
        global.endSession();
        Message::instance().setLocale(QStringLiteral("en"), QStringLiteral("US"));
        AppClock::install(nullptr);
    }

    void installAccountPage()
    {
        accountPage = std::make_shared<FakeAccountPage>();
        global.setFactory(GlobalDataManager::Item::accountPageDataManager,
                          [held = accountPage] { return held; });
    }

    IsolatedTestEnvironment env;
    // The trading server's bus the bars made here listen to and the test
    // fires on, fresh for each environment.
    BusinessEventBus events;
    ManualClock clock;
    // The preferences store in this test's folder, opened when the account's
    // preferences below are made.
    SpUtils store;

private:
    // Made on `store` once it is open; everything below that keeps it goes first.
    std::unique_ptr<Session> m_session;

public:
    // The run's configuration the bars, the probers and the HTTP client made
    // here read, fresh for each environment.
    AppConfigs configs;
    // The HTTP client the probers and the views made here ask through.
    TestHttp http{configs};
    // What the title bar made here opens; the test fills in what it needs.
    TitleBarHooks titleBar;
    // Whether the program is in the foreground, for the bars and probers made here.
    AppStateUtils appState;
    // The session's shared view models the bars made here read.
    GlobalDataManager global;
    // The trading connection's state the status bar and the indicator show.
    ConnectedStatusCode connection;
    // The main window the title bar's window buttons act on.
    WindowManager windows;
    // The account's preferences the bars made here read, made on the fresh stores.
    SettingsDataManager accountSettings{configs, freshSession()};
    std::shared_ptr<IdleClient> client;
    std::shared_ptr<FakeMenuSettings> settings;
    std::shared_ptr<FakeAccountPage> accountPage;

    // The signed-in state kept in `store`, for everything made here and by the test.
    Session &session() { return *m_session; }

private:
    // The clock standing still at its start and the fresh store opened: the
    // signed-in state and the texts as a new run finds them.
    Session &freshSession()
    {
        AppClock::install(&clock);
        MasterKeyStore::setBackends(
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::found, QByteArray(32, 'b')),
            std::make_unique<FakeKeyBackend>(MasterKeyBackend::Status::unavailable));
        QCoro::waitFor(store.init());
        TimeUtils::resetForTest();
        Message::resetForTest();
        m_session = std::make_unique<Session>(store);
        return *m_session;
    }
};

// A window of the given size whose navigator shows one page holding `view`
// at its top (or bottom), with the toast layer above it.
class Frame
{
public:
    Frame(QWidget *view, bool atBottom = false, QSize size = QSize(1600, 1000))
    {
        navigator = std::make_unique<PageNavigator>();
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (atBottom) {
            column->addStretch(1);
        }
        column->addWidget(view);
        if (!atBottom) {
            column->addStretch(1);
        }
        navigator->push(page);
        PageNavigator::setAppNavigator(navigator.get());
        toasts = new ToastHost;
        navigator->addOverlay(toasts);
        navigator->resize(size);
        navigator->show();
        settle();
    }

    ~Frame() { PageNavigator::setAppNavigator(nullptr); }

    QStringList toastTexts() const { return toasts ? toasts->texts() : QStringList(); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<PageNavigator> navigator;
    QPointer<ToastHost> toasts;
};

inline void enter(QWidget *widget)
{
    const QPointF at(2, 2);
    QEnterEvent event(at, widget->mapTo(widget->window(), at.toPoint()), widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

inline void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget *widget, QPointF at = {})
{
    if (at.isNull()) {
        at = QPointF(widget->width() / 2.0, widget->height() / 2.0);
    }
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapTo(widget->window(), at.toPoint()), global,
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapTo(widget->window(), at.toPoint()), global,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// What the view paints, on a transparent ground.
inline QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace BarsTest
