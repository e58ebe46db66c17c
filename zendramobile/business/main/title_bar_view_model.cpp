/*
 * Supplies the title bar with its flags and turns session ends into notices and log-out requests.
 * Flags are read through flags(), which picks the installed account page's manager or else local
 * flags built on the session and the account's settings. followAccountPage moves the change
 * listener when the page is replaced, and both sources report through flagsChanged. Session ends
 * come in from the event bus; the session's forcedLogout mark keeps a forced one from being
 * announced twice.
 */
#include "business/main/title_bar_view_model.h"

#include "bridge/mds/business_event_bus.h"
#include "business/common/settings_data/settings_data_manager.h"
#include "business/shell/account_page_header_flags_interface.h"
#include "business/shell/global_data_manager.h"
#include "business/shell/global_data_manager_item.h"
#include "core/languages/message_utils.h"
#include "core/storage/session.h"
#include "core/utils/keyed_listeners.h"

#include <QPointer>

namespace {

constexpr int kInvalidLoginOrPassword = 19;
// How long the reason of a forced log-out stays on screen.
constexpr int kNoticeSeconds = 3;

const QString kInvalidSession = QStringLiteral("invalid session.");

// The flags as the account page's data manager starts them, for as long as
// no account page is installed: the account's view-only and trading
// switches and the summary-header setting.
class LocalHeaderFlags : public AccountPageHeaderFlagsInterface
{
public:
    // The account's preferences and the signed-in state outlive the flags.
    LocalHeaderFlags(const SettingsDataManager &accountSettings, const Session &session)
        : m_accountSettings(accountSettings)
        , m_session(session)
    {}

    bool showSummaryHeader() const override { return m_accountSettings.showSummaryHeaderOrDefault(); }
    // Until the first setTradingLocked the lock follows the session's trading switch; from then on
    // the stored value wins.
    bool tradingLocked() const override { return m_tradingLocked.value_or(!m_session.isEnabledTrading()); }
    void setTradingLocked(bool locked) override
    {
        // An empty optional equals neither true nor false, so the first call stores and notifies
        // even when it repeats the value shown before.
        if (m_tradingLocked == locked) {
            return;
        }
        m_tradingLocked = locked;
        m_listeners.notify();
    }
    bool viewOnly() const override { return m_session.isViewOnly(); }
    void addHeaderFlagsListener(const QString &key, std::function<void()> listener) override
    {
        m_listeners.add(key, std::move(listener));
    }
    void removeHeaderFlagsListener(const QString &key) override { m_listeners.remove(key); }

private:
    const SettingsDataManager &m_accountSettings;
    const Session &m_session;
    std::optional<bool> m_tradingLocked;
    KeyedListeners<std::function<void()>> m_listeners;
};

} // namespace

TitleBarViewModel::TitleBarViewModel(GlobalDataManager &global, const SettingsDataManager &accountSettings,
                                     Session &session, EventBus &events, QObject *parent)
    : QObject(parent)
    , m_global(global)
    , m_session(session)
    , m_events(events)
    , m_fallbackFlags(std::make_unique<LocalHeaderFlags>(accountSettings, session))
{
    const QString key = listenerKey();
    m_events.on<SessionEndEvent>(key, this, [this](const SessionEndEvent &event) {
        switch (event.first) {
        case WSMsgType::forceLogout:
            // A second forced log-out before the sign-in page is up is dropped.
            if (!m_session.forcedLogout) {
                forceLogout(event.second);
            }
            break;
        case WSMsgType::userPwdChanged:
            userPwdChanged();
            break;
        default:
            break;
        }
    });
    // Captures this directly, because the fallback flags are owned by the view model and go with
    // it.
    m_fallbackFlags->addHeaderFlagsListener(key, [this] { Q_EMIT flagsChanged(); });
    followAccountPage();
}

TitleBarViewModel::~TitleBarViewModel()
{
    const QString key = listenerKey();
    m_events.off(key);
    // The page's manager is shared and may live on, so the listener has to come off under the key
    // it was added with.
    if (auto *pageFlags = dynamic_cast<AccountPageHeaderFlagsInterface *>(m_accountPage.get())) {
        pageFlags->removeHeaderFlagsListener(key);
    }
}

QString TitleBarViewModel::listenerKey() const
{
    // The address keeps the keys of view models alive at the same time apart, and gives the same
    // key again for removal.
    return QStringLiteral("titleBarViewModel") + QString::number(quintptr(this));
}

AccountPageHeaderFlagsInterface *TitleBarViewModel::flags() const
{
    // The cast gives null both for no page and for a page that does not offer these flags. The
    // fallback then answers, so callers need no null check.
    if (auto *pageFlags = dynamic_cast<AccountPageHeaderFlagsInterface *>(m_accountPage.get())) {
        return pageFlags;
    }
    return m_fallbackFlags.get();
}

bool TitleBarViewModel::followAccountPage()
{
    // The old page loses its listener before the new one is stored, as afterwards nothing here
    // would point to it. No flagsChanged is emitted for the swap; the caller learns of it from the
    // result.
    const std::shared_ptr<GlobalDataManagerItem> page = m_global.accountPageDataManager();
    if (page == m_accountPage) {
        return false;
    }
    const QString key = listenerKey();
    if (auto *old = dynamic_cast<AccountPageHeaderFlagsInterface *>(m_accountPage.get())) {
        old->removeHeaderFlagsListener(key);
    }
    m_accountPage = page;
    if (auto *pageFlags = dynamic_cast<AccountPageHeaderFlagsInterface *>(m_accountPage.get())) {
        // The page may outlive the view model, hence the guarded pointer instead of a plain this.
        pageFlags->addHeaderFlagsListener(key, [self = QPointer<TitleBarViewModel>(this)] {
            if (self) {
                Q_EMIT self->flagsChanged();
            }
        });
    }
    return true;
}

bool TitleBarViewModel::showSummaryHeader() const
{
    return flags()->showSummaryHeader();
}

bool TitleBarViewModel::tradingLocked() const
{
    return flags()->tradingLocked();
}

bool TitleBarViewModel::viewOnly() const
{
    return flags()->viewOnly();
}

bool TitleBarViewModel::lockDisabled() const
{
    return m_session.isViewOnly();
}

TitleBarViewModel::Lock TitleBarViewModel::lock() const
{
    // View-only is asked first, so it hides the trading lock whatever that one says.
    if (viewOnly()) {
        return Lock::banned;
    }
    return tradingLocked() ? Lock::locked : Lock::open;
}

void TitleBarViewModel::toggleTradingLock()
{
    Session &session = m_session;
    if (session.isViewOnly()) {
        return;
    }
    // The session is switched first and the flag derived from it: with trading enabled, the
    // session goes to disabled and the flag to locked. The redraw comes from the listener on the
    // flags, not from here.
    session.setIsEnabledTrading(!session.isEnabledTrading());
    flags()->setTradingLocked(!session.isEnabledTrading());
}

void TitleBarViewModel::setTradingLocked(bool locked)
{
    flags()->setTradingLocked(locked);
    // Emitted even if the flag already had this value, a case in which the fallback flags stay
    // silent.
    Q_EMIT flagsChanged();
}

void TitleBarViewModel::forceLogout(const std::optional<KorrinErrInfo> &errInfo)
{
    Session &session = m_session;
    if (session.forcedLogout) {
        return;
    }
    // Marked before the signals go out, so a slot that leads back here returns at the check above.
    session.forcedLogout = true;
    QString message = kInvalidSession;
    // The login error's own translated text goes before the server's description; the fixed text
    // remains for an answer with neither.
    if (errInfo && errInfo->code == kInvalidLoginOrPassword) {
        message = Message::text(QStringLiteral("security_invalid_login_pwd"));
    } else if (errInfo && !errInfo->descInfo().isEmpty()) {
        message = errInfo->descInfo();
    }
    Q_EMIT noticeRaised(message, kNoticeSeconds);
    Q_EMIT logoutRequested(false);
}

void TitleBarViewModel::userPwdChanged()
{
    // No notice is raised here; true leaves telling the trader to the sign-in page.
    Q_EMIT logoutRequested(true);
}
