/*
 * Checks what Session keeps in memory, what it writes to the preference store and what it reads
 * back in a later run. A test gets a store opened under a fake master key and a Session built on
 * it, fills the fields with signIn(), and saves or calls setters. It then looks at stored keys
 * through sp(), at the raw file, or at the new Session that restart() returns. Per-account values
 * sit under a prefix followed by a digest of the shown host and login, so changing the account
 * field changes which slot is used.
 */
#include "app/global/app_configs.h"
#include "core/storage/key_file_backend.h"
#include "core/storage/master_key_store.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"
#include "support/test_env.h"

#include "support/fake_key_backend.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <memory>

using Status = MasterKeyBackend::Status;

namespace {

// Stands in for the account information a Session holds. The view-only setting is optional,
// because "not stated" and "false" lead to different answers in isViewOnly().
class FakeAccountInfo final : public SessionAccountInfo
{
public:
    FakeAccountInfo(QString login, std::optional<bool> viewOnly, double minQty = 0)
        : login(std::move(login))
        , viewOnly(viewOnly)
        , minQty(minQty)
    {}
    QString accountLogin() const override { return login; }
    std::optional<bool> viewOnlySetting() const override { return viewOnly; }
    double minQtySetting() const override { return minQty; }
    // Counts the calls instead of erasing anything, so a test can check that logout clears each
    // object exactly once.
    void clear() override { ++clears; }

    QString login;
    std::optional<bool> viewOnly;
    double minQty;
    int clears = 0;
};

// Applied to "host.login" this gives the suffix of per-account keys, and applied to prefix plus
// host it gives a whole per-host key.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT
    // The run's configuration this test's objects read.
    AppConfigs m_configs;

    std::unique_ptr<IsolatedTestEnvironment> m_env;

    // The store and the signed-in state under test, made in init() on this
    // test's folder; a restart drops both and makes them again from disk.
    std::unique_ptr<SpUtils> m_store;
    std::unique_ptr<Session> m_session;

    // Needs m_store to exist already. It is kept apart from making the Session, so that
    // madeBeforeTheStoreOpensLoadsOnceItIs() can do the two in the opposite order.
    void openStore()
    {
        // Backends go in before init(). The key is the same for each opening, so values sealed
        // before a restart can be read after it.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::found, QByteArray(32, 's')),
                                    std::make_unique<FakeKeyBackend>(Status::unavailable));
        QCoro::waitFor(m_store->init());
    }

    // Drops the signed-in state first, then the store it holds.
    void dropStoreAndSession()
    {
        m_session.reset();
        m_store.reset();
        MasterKeyStore::resetForTest();
    }

    // The signed-in state kept in the test's store. Its stored sign-in reads
    // this test's server version, as start-up has it read the run's.
    std::unique_ptr<Session> makeSession()
    {
        // The callback reads m_configs when it is called, not when the Session is made, so a test
        // can change serverVersion later and isLogin() follows.
        return std::make_unique<Session>(*m_store, [this] { return m_configs.serverVersion > 0; });
    }

    // A new run: the store is read from disk again and Session loads from it.
    Session &restart()
    {
        // Writes pending changes out before the store is dropped. The old Session is destroyed
        // below, so references to it or to its user info must not be used after this call; use the
        // returned one.
        m_store->sync();
        dropStoreAndSession();
        m_store = std::make_unique<SpUtils>();
        openStore();
        m_session = makeSession();
        return *m_session;
    }

    SpUtils &sp() { return *m_store; }

    // Fills the fields in memory and stores nothing; that takes saveUserInfo() or a setter. With
    // account equal to defaultAccount the user's own account is shown, and tests change account
    // alone to show a linked one.
    static void signIn(Session &session, const QString &account = QStringLiteral("9001"))
    {
        UserInfo &u = session.userInfo();
        u.hostUrl = QStringLiteral("trade.example.com");
        u.wlHost = QStringLiteral("wl.example.com");
        u.hostType = true;
        u.account = account;
        u.defaultAccount = account;
        u.password = QStringLiteral("Pass-Word-123");
        u.token = QStringLiteral("trade-token-abc");
        u.boToken = QStringLiteral("bo-token-xyz");
        u.pfxPassword = QStringLiteral("pfx-pass-777");
        u.showTradeInBigChart = false;
        u.viewOnly = true;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<IsolatedTestEnvironment>();
        // Qt Test runs all test functions on one object, so a serverVersion set by isLogin() would
        // otherwise carry over into the next test.
        m_configs = AppConfigs();
        m_store = std::make_unique<SpUtils>();
        // The store is opened before the Session is made, because the Session loads its fields
        // from it on construction.
        openStore();
        m_session = makeSession();
    }

    void cleanup()
    {
        dropStoreAndSession();
        m_env.reset();
    }

    void saveAndLoadRoundTrip()
    {
        Session &session = *m_session;
        signIn(session);
        session.saveUserInfo({.all = true});
        // These setters run after the save, so their values can come back only if the setters
        // store them on their own.
        session.setIsEnabledTrading(false);
        session.setIfEnableLotTrading(false);
        session.setChartIndexInSymbols(4);

        // The variable named session refers to a destroyed object from here on; the checks read
        // the Session made by the restart.
        const UserInfo &u = restart().userInfo();
        QCOMPARE(u.hostUrl, QStringLiteral("trade.example.com"));
        QCOMPARE(u.wlHost, QStringLiteral("wl.example.com"));
        QCOMPARE(u.hostType, true);
        QCOMPARE(u.account, QStringLiteral("9001"));
        QCOMPARE(u.defaultAccount, QStringLiteral("9001"));
        QCOMPARE(u.password, QStringLiteral("Pass-Word-123"));
        QCOMPARE(u.token, QStringLiteral("trade-token-abc"));
        QCOMPARE(u.boToken, QStringLiteral("bo-token-xyz"));
        QCOMPARE(u.showTradeInBigChart, false);
        QCOMPARE(u.viewOnly, true);
        QCOMPARE(u.enableTrading, false);
        QCOMPARE(u.enableLotTrading, false);
        QCOMPARE(u.chartIndexInSymbols, 4);
        // The certificate password never reaches the disk.
        QCOMPARE(u.pfxPassword, QString());
        // The account's digest is taken over host, a dot and login, here "trade.example.com.9001".
        QCOMPARE(u.distinguish(), md5(QStringLiteral("trade.example.com.9001")));
    }

    void rawFileHoldsNoSecret()
    {
        Session &session = *m_session;
        signIn(session);
        session.saveUserInfo({.all = true});
        session.saveLowestHost(QStringLiteral("wl.example.com"), QStringLiteral("fast.example.com"));
        // The file is read directly below, so pending changes have to be written first.
        QVERIFY(sp().sync());
        QFile file(sp().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Key names are readable in the file. Finding this one shows that the login really was
        // written, so the missing secrets below are not just the result of an empty file.
        QVERIFY(raw.contains("LOGIN_FIELD2"));
        // Host names are on the list as well: they are stored, but sealed.
        for (const char *secret : {"Pass-Word-123", "trade-token-abc", "bo-token-xyz", "pfx-pass-777",
                                   "trade.example.com", "wl.example.com", "fast.example.com"}) {
            QVERIFY2(!raw.contains(secret), secret);
        }
        // For the certificate password not even a key is written, sealed or otherwise.
        QVERIFY(!raw.contains("STRING_PFX_PASSWORD"));
    }

    // Without a credential store the master key sits in a file beside the
    // preferences: nothing that signs a trader in goes to disk, and what an
    // earlier run stored there is forgotten; the login and host still are kept.
    void withoutCredentialStoreNoSecretIsStored()
    {
        // The store and Session from init() were made with a working credential store, so they are
        // dropped before other backends are set.
        dropStoreAndSession();
        const QString keyFile = m_env->root() + QStringLiteral("/data/master.key");
        // The first backend is unavailable, which leaves the key file to supply the master key.
        // The store still opens, but canRememberSecrets() turns false.
        MasterKeyStore::setBackends(std::make_unique<FakeKeyBackend>(Status::unavailable),
                                    std::make_unique<KeyFileBackend>(keyFile));
        m_store = std::make_unique<SpUtils>();
        QCoro::waitFor(m_store->init());
        QVERIFY(!MasterKeyStore::canRememberSecrets());
        // What a run before this rule left under the key file.
        const QString oldToken = PreferenceKeys::loginAccessToken + md5(QStringLiteral("old.example.com.1"));
        // These are written past the Session, straight into the store, to look like the records of
        // an earlier run.
        sp().setString(PreferenceKeys::loginField2, QStringLiteral("Old-Pass-1"), true);
        sp().setString(oldToken, QStringLiteral("old-token"), true);
        sp().setListString(PreferenceKeys::loginField3, {QStringLiteral("sealed-login-list")});

        // Made once the earlier run's records are in the store.
        m_session = makeSession();
        Session &session = *m_session;
        // Merely making the Session has removed the old records. Tokens are looked up by prefix,
        // so one belonging to another host and login goes too.
        QVERIFY(sp().getString(PreferenceKeys::loginField2, true).isEmpty());
        QVERIFY(!sp().getListString(PreferenceKeys::loginField3));
        QVERIFY(sp().keysWithPrefix(PreferenceKeys::loginAccessToken).isEmpty());
        signIn(session);
        session.saveUserInfo({.all = true});
        QVERIFY(sp().sync());
        QFile file(sp().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray raw = file.readAll();
        // Read without decryption, so a sealed value would show up here as well as a plain one.
        for (const QString &key : {QString(PreferenceKeys::loginField2),
                                   PreferenceKeys::loginAccessToken + session.userInfo().distinguish(),
                                   PreferenceKeys::loginBoAccessToken + session.userInfo().distinguish()}) {
            QCOMPARE(sp().getString(key), QString());
        }
        // The old token's key must be gone too, not just its value.
        QVERIFY(!raw.contains("old-token") && !raw.contains(oldToken.toLatin1()));

        // What a new run's state reads back.
        m_session.reset();
        // A new Session on the same open store is enough here, since loading happens on
        // construction.
        m_session = makeSession();
        const UserInfo &u = m_session->userInfo();
        // Login and host come back while password and both tokens stay empty, so the user has to
        // sign in again but need not retype the account.
        QCOMPARE(u.account, QStringLiteral("9001"));
        QCOMPARE(u.hostUrl, QStringLiteral("trade.example.com"));
        QCOMPARE(u.password, QString());
        QCOMPARE(u.token, QString());
        QCOMPARE(u.boToken, QString());
    }

    void passwordOnlyWhenRemembered()
    {
        Session &session = *m_session;
        signIn(session);
        session.saveUserInfo({.all = true});
        QCOMPARE(sp().getString(PreferenceKeys::loginField2, true), QStringLiteral("Pass-Word-123"));

        // Unticking "remember" removes the stored password on the next save.
        session.userInfo().isSaveUserInfo = false;
        // The save deletes the password stored a moment ago; leaving it out of the write would not
        // be enough.
        session.saveUserInfo({.all = true});
        QCOMPARE(sp().getString(PreferenceKeys::loginField2, true), QString());
        session.userInfo().password = QStringLiteral("Changed-Pass-1");
        // This save normally writes the password, as saveFlagsWriteTheirKeys() shows, but the
        // "remember" choice takes precedence.
        session.saveUserInfo({.chgPwd = true});
        QCOMPARE(sp().getString(PreferenceKeys::loginField2, true), QString());

        // Not remembered: the login fields are not loaded and the per-account
        // switches come from the slot of an empty host and login.
        sp().setBool(PreferenceKeys::showTradeInBigChart + md5(QStringLiteral(".")), false);
        const UserInfo &u = restart().userInfo();
        QCOMPARE(u.isSaveUserInfo, false);
        QCOMPARE(u.account, QString());
        QCOMPARE(u.password, QString());
        // With host and login both empty, the digest input is just the dot, which is the slot the
        // switch was written to above.
        QCOMPARE(u.distinguish(), md5(QStringLiteral(".")));
        QCOMPARE(u.showTradeInBigChart, false);
    }

    void saveFlagsWriteTheirKeys_data()
    {
        QTest::addColumn<bool>("chgPwd");
        QTest::addColumn<bool>("newTok");
        QTest::addColumn<bool>("newBOTok");
        QTest::addColumn<bool>("passwordWritten");
        QTest::addColumn<bool>("tokenWritten");
        QTest::addColumn<bool>("boTokenWritten");
        // A password change stores both tokens along with the password, while a new token of
        // either kind stores just itself.
        QTest::addRow("password change") << true << false << false << true << true << true;
        QTest::addRow("new trading token") << false << true << false << false << true << false;
        QTest::addRow("new back-office token") << false << false << true << false << false << true;
    }

    void saveFlagsWriteTheirKeys()
    {
        QFETCH(bool, chgPwd);
        QFETCH(bool, newTok);
        QFETCH(bool, newBOTok);
        QFETCH(bool, passwordWritten);
        QFETCH(bool, tokenWritten);
        QFETCH(bool, boTokenWritten);

        Session &session = *m_session;
        signIn(session);
        // Stores the old values first. A key that the second save leaves alone then still holds
        // its old text, which differs from the new one.
        session.saveUserInfo({.all = true});
        UserInfo &u = session.userInfo();
        u.password = QStringLiteral("new-password");
        u.token = QStringLiteral("new-token");
        u.boToken = QStringLiteral("new-bo-token");
        u.account = QStringLiteral("9001");
        // Designated initializers must follow the order in which the struct declares its members,
        // so newBOTok comes before newTok although the test columns have them the other way round.
        session.saveUserInfo({.chgPwd = chgPwd, .newBOTok = newBOTok, .newTok = newTok});

        const QString d = u.distinguish();
        // Compares the outcome of the comparison with the expected flag: in a false row the store
        // must still hold the old value.
        QCOMPARE(sp().getString(PreferenceKeys::loginField2, true) == u.password, passwordWritten);
        QCOMPARE(sp().getString(PreferenceKeys::loginAccessToken + d, true) == u.token, tokenWritten);
        QCOMPARE(sp().getString(PreferenceKeys::loginBoAccessToken + d, true) == u.boToken, boTokenWritten);
    }

    void perAccountSwitchesFollowTheShownAccount()
    {
        Session &session = *m_session;
        signIn(session, QStringLiteral("1001"));
        session.setIsEnabledTrading(false);
        session.setIsViewOnly(true);

        // Changing the field is all it takes to show another account; the next read uses that
        // account's slot.
        session.userInfo().account = QStringLiteral("1002");
        QCOMPARE(session.isOneClickTradingInBigChart(), true);

        const QString first = PreferenceKeys::enableTrading + md5(QStringLiteral("trade.example.com.1001"));
        const QString second = PreferenceKeys::enableTrading + md5(QStringLiteral("trade.example.com.1002"));
        // The true passed here is the answer for a missing key. Account 1001 has a stored false
        // that overrides it, while 1002 has nothing stored and gets true.
        QCOMPARE(sp().getBool(first, true), false);
        QCOMPARE(sp().getBool(second, true), true);
        QCOMPARE(
            sp().getBool(PreferenceKeys::viewOnlyMyAccounts + md5(QStringLiteral("trade.example.com.1001"))),
            true);
    }

    void unchangedValueWritesNothing()
    {
        Session &session = *m_session;
        signIn(session);
        session.setChartIndexInSymbols(3);
        const QString key = PreferenceKeys::chartIndexInSymbols + session.userInfo().distinguish();
        QCOMPARE(sp().getInt(key), qint64(3));
        // Changes the stored number without the Session knowing. Setting 3 again matches the value
        // the Session holds, so nothing is written and the 9 survives; a write would bring the 3
        // back.
        sp().setInt(key, 9);
        session.setChartIndexInSymbols(3);
        QCOMPARE(sp().getInt(key), qint64(9));
    }

    void clearUserInfoKeepsTheRememberedLogin()
    {
        Session &session = *m_session;
        signIn(session);
        session.saveUserInfo({.all = true});
        // Two separate objects with the same login, so the test can see that both the current and
        // the default account information are cleared, once each.
        auto current = std::make_shared<FakeAccountInfo>(QStringLiteral("9001"), false);
        auto signedIn = std::make_shared<FakeAccountInfo>(QStringLiteral("9001"), false);
        session.setCurrentAccountInfo(current);
        session.setDefaultAccountInfo(signedIn);
        session.setSvrAddress(QStringLiteral("wss://trade.example.com/WEBTRADER"));
        session.signInCompleted = true;
        session.isNewLoginProcess = true;
        session.mainPageReady = true;
        session.acctValueDecimals = 5;
        session.showBuyingPower = false;
        // The test keeps its own pointer to the list, to check that logout empties the list itself
        // and does not just let go of it.
        auto symbols = std::make_shared<QStringList>(QStringList{QStringLiteral("EURUSD")});
        session.setAllSymbolInfos(symbols);
        session.userInfo().accessServers = {AccessServer{QStringLiteral("a"), QStringLiteral("1.2.3.4")}};
        session.userInfo().boSignedIn = true;
        session.userInfo().isInvestor = true;
        // Makes sure the state counts as signed in first, or the opposite check after logout would
        // prove nothing.
        QVERIFY(session.isLogin());

        session.clearUserInfo();

        const UserInfo &u = session.userInfo();
        QVERIFY(!session.isLogin());
        // Login, password, host and the investor flag stay, so the login form can be filled in
        // again. Tokens and the certificate password go.
        QCOMPARE(u.account, QStringLiteral("9001"));
        QCOMPARE(u.password, QStringLiteral("Pass-Word-123"));
        QCOMPARE(u.hostUrl, QStringLiteral("trade.example.com"));
        QCOMPARE(u.isInvestor, std::optional<bool>(true));
        QCOMPARE(u.token, QString());
        QCOMPARE(u.boToken, QString());
        QCOMPARE(u.pfxPassword, QString());
        // Back-office sign-in returns to "unknown", while enableKYC becomes a definite false; both
        // are optional, and the two states are not the same.
        QCOMPARE(u.boSignedIn, std::nullopt);
        QCOMPARE(u.enableKYC, std::optional<bool>(false));
        QCOMPARE(u.hostType, false);
        QVERIFY(u.accessServers.isEmpty());
        QCOMPARE(current->clears, 1);
        QCOMPARE(signedIn->clears, 1);
        QVERIFY(!session.currentAccountInfo());
        QVERIFY(!session.defaultAccountInfo());
        QVERIFY(symbols->isEmpty());
        QVERIFY(!session.hasAllSymbolInfos());
        QCOMPARE(session.svrAddress(), std::nullopt);
        QCOMPARE(session.signInCompleted, false);
        QCOMPARE(session.isNewLoginProcess, false);
        QCOMPARE(session.mainPageReady, false);
        // Display settings go back to their starting values, two decimals and buying power shown,
        // so the next user does not inherit them.
        QCOMPARE(session.acctValueDecimals, 2);
        QCOMPARE(session.showBuyingPower, true);

        const QString d = u.distinguish();
        // The tokens are removed from the store as well; otherwise the next start would load them
        // again.
        QCOMPARE(sp().getString(PreferenceKeys::loginAccessToken + d, true), QString());
        QCOMPARE(sp().getString(PreferenceKeys::loginBoAccessToken + d, true), QString());
        // The fallback passed is true, so a false answer means that logout really stored false.
        QCOMPARE(sp().getBool(PreferenceKeys::loginHostType, true), false);
        QCOMPARE(sp().getString(PreferenceKeys::loginField2, true), QStringLiteral("Pass-Word-123"));
    }

    void isLogin_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("serverVersion");
        QTest::addColumn<bool>("boToken");
        QTest::addColumn<bool>("newLoginProcess");
        QTest::addColumn<bool>("expected");
        // In these four rows everything else would allow a sign-in, so the one missing field alone
        // must turn the answer to false.
        QTest::addRow("no token") << QStringLiteral("token") << 4 << true << true << false;
        QTest::addRow("no password") << QStringLiteral("password") << 4 << true << true << false;
        QTest::addRow("no host") << QStringLiteral("hostUrl") << 4 << true << true << false;
        QTest::addRow("no account") << QStringLiteral("account") << 4 << true << true << false;
        // A server version above zero makes the callback in makeSession() return true, and then
        // neither a back-office token nor the new login process is needed.
        QTest::addRow("MT gateway") << QString() << 5 << false << false << true;
        // With version 0 the callback returns false, so one of the two other conditions has to
        // hold. The last row has neither and is not signed in.
        QTest::addRow("own server with back-office token") << QString() << 0 << true << false << true;
        QTest::addRow("own server, new login process") << QString() << 0 << false << true << true;
        QTest::addRow("own server, nothing else") << QString() << 0 << false << false << false;
    }

    void isLogin()
    {
        QFETCH(QString, missing);
        QFETCH(int, serverVersion);
        QFETCH(bool, boToken);
        QFETCH(bool, newLoginProcess);
        QFETCH(bool, expected);
        Session &session = *m_session;
        signIn(session);
        UserInfo &u = session.userInfo();
        // An empty name matches none of the branches, so the rows without a missing field keep
        // everything signIn() filled in.
        if (missing == QLatin1String("token")) {
            u.token.clear();
        } else if (missing == QLatin1String("password")) {
            u.password.clear();
        } else if (missing == QLatin1String("hostUrl")) {
            u.hostUrl.clear();
        } else if (missing == QLatin1String("account")) {
            u.account.clear();
        }
        if (!boToken) {
            u.boToken.clear();
        }
        // Set after the Session was made, which works because the callback looks the version up on
        // each call.
        m_configs.serverVersion = serverVersion;
        session.isNewLoginProcess = newLoginProcess;
        QCOMPARE(session.isLogin(), expected);
    }

    // The view-only answer by shown account, account information and flags.
    void isViewOnly_data()
    {
        QTest::addColumn<bool>("linkedShown");      // a linked account is shown
        QTest::addColumn<QString>("currentLogin");  // "" = no current account information
        QTest::addColumn<int>("setting");           // -1 none, 0 false, 1 true
        QTest::addColumn<bool>("storedField");      // UserInfo.viewOnly
        QTest::addColumn<bool>("storedPreference"); // "VIEW_ONLY_MY_ACCOUNTS" + D
        QTest::addColumn<bool>("viewOnlyPassword");
        QTest::addColumn<bool>("expected");

        // Own account shown.
        QTest::addRow("own: info of own login says true")
            << false << QStringLiteral("9001") << 1 << false << false << false << true;
        QTest::addRow("own: info of own login says false")
            << false << QStringLiteral("9001") << 0 << true << true << false << false;
        // Information about the shown login is present but states nothing. The answer is then
        // false, and the stored field is not consulted even though it is true.
        QTest::addRow("own: info silent, field true")
            << false << QStringLiteral("9001") << -1 << true << false << false << false;
        // The information belongs to login 7777 while 9001 is shown, so its setting is ignored and
        // the field decides.
        QTest::addRow("own: info of another login, field true")
            << false << QStringLiteral("7777") << 1 << true << false << false << true;
        QTest::addRow("own: info of another login, field false")
            << false << QStringLiteral("7777") << 1 << false << false << false << false;
        QTest::addRow("own: no info, field true")
            << false << QStringLiteral("") << -1 << true << false << false << true;
        // The stored preference is true here and must have no effect: for the user's own account
        // the field decides.
        QTest::addRow("own: no info, field false")
            << false << QStringLiteral("") << -1 << false << true << false << false;
        // Linked account shown.
        QTest::addRow("linked: info says true")
            << true << QStringLiteral("5005") << 1 << false << false << false << true;
        QTest::addRow("linked: info says false")
            << true << QStringLiteral("5005") << 0 << true << true << false << false;
        // For a linked account the roles are swapped: the stored preference decides and the field,
        // which belongs to the signed-in account, is ignored.
        QTest::addRow("linked: no info, preference true")
            << true << QStringLiteral("") << -1 << false << true << false << true;
        QTest::addRow("linked: no info, preference false")
            << true << QStringLiteral("") << -1 << true << false << false << false;
        // The view-only password wins whatever the setting says.
        QTest::addRow("own: view-only password")
            << false << QStringLiteral("9001") << 0 << false << false << true << true;
        QTest::addRow("linked: view-only password")
            << true << QStringLiteral("5005") << 0 << false << false << true << true;
    }

    void isViewOnly()
    {
        QFETCH(bool, linkedShown);
        QFETCH(QString, currentLogin);
        QFETCH(int, setting);
        QFETCH(bool, storedField);
        QFETCH(bool, storedPreference);
        QFETCH(bool, viewOnlyPassword);
        QFETCH(bool, expected);

        Session &session = *m_session;
        signIn(session);
        UserInfo &u = session.userInfo();
        // Only account changes and defaultAccount stays 9001; this difference is what makes the
        // shown account a linked one.
        if (linkedShown) {
            u.account = QStringLiteral("5005");
        }
        u.viewOnly = storedField;
        u.viewOnlyPassword = viewOnlyPassword;
        // Has to come after the account change, because distinguish() depends on the shown account
        // and would otherwise name the wrong slot.
        sp().setBool(PreferenceKeys::viewOnlyMyAccounts + u.distinguish(), storedPreference);
        if (!currentLogin.isEmpty()) {
            // Turns the column into an optional: -1 becomes "not stated", 0 false and 1 true.
            session.setCurrentAccountInfo(std::make_shared<FakeAccountInfo>(
                currentLogin, setting < 0 ? std::nullopt : std::optional<bool>(setting == 1)));
        }
        QCOMPARE(session.isViewOnly(), expected);
    }

    void viewOnlySetterKeepsTheFieldOfTheSignedInAccount()
    {
        Session &session = *m_session;
        signIn(session);
        session.userInfo().viewOnly = false;
        session.userInfo().account = QStringLiteral("5005");
        session.setIsViewOnly(true);
        // With 5005 shown, the new value goes into that account's slot and leaves the field alone,
        // which describes 9001.
        QCOMPARE(session.userInfo().viewOnly, false);
        QCOMPARE(sp().getBool(PreferenceKeys::viewOnlyMyAccounts + session.userInfo().distinguish()), true);

        // Back on the signed-in account, the same call does change the field.
        session.userInfo().account = session.userInfo().defaultAccount;
        session.setIsViewOnly(true);
        QCOMPARE(session.userInfo().viewOnly, true);
    }

    void executionModeIsStoredPerServer()
    {
        const QString server = QStringLiteral("wss://trade.example.com/WEBTRADER");
        const QString other = QStringLiteral("wss://other.example.com/WEBTRADER");
        Session &session = *m_session;

        session.setExecutionMode(QStringLiteral("ticket")); // no address: neither cached nor stored
        QCOMPARE(session.executionMode(), QStringLiteral("na"));
        session.setSvrAddress(server);
        QCOMPARE(session.executionMode(), QStringLiteral("na"));
        // The server address itself is the preference key. The mode set before there was an
        // address must not have ended up under it.
        QCOMPARE(sp().getString(server), QString());

        // The mode is lower-cased before it is kept, both in memory and in the store.
        session.setExecutionMode(QStringLiteral("POSITION"));
        QCOMPARE(session.executionMode(), QStringLiteral("position"));
        QCOMPARE(sp().getString(server), QStringLiteral("position"));

        session.setSvrAddress(server); // same address keeps the cache
        // Written behind the Session's back: the cached "position" is still the answer, so the
        // store was not read again.
        sp().setString(server, QStringLiteral("ticket"));
        QCOMPARE(session.executionMode(), QStringLiteral("position"));

        session.setSvrAddress(other);
        QCOMPARE(session.executionMode(), QStringLiteral("na"));
        // Going to another address and back drops the cache, so the value written above is now
        // read from the store.
        session.setSvrAddress(server);
        QCOMPARE(session.executionMode(), QStringLiteral("ticket"));

        Session &next = restart();
        next.setSvrAddress(server);
        QCOMPARE(next.executionMode(), QStringLiteral("ticket"));
        // A stored text that is not a known mode is treated like no mode at all and reads as "na".
        sp().setString(other, QStringLiteral("tick"));
        next.setSvrAddress(other);
        QCOMPARE(next.executionMode(), QStringLiteral("na"));
    }

    void perHostRecords()
    {
        Session &session = *m_session;
        const QString host = QStringLiteral("wl.example.com");
        QVERIFY(session.saveLowestHost(host, QStringLiteral("10.0.0.7")));
        QVERIFY(session.saveWLInfo(host, QStringLiteral("{\"MT\":\"x\"}")));
        QVERIFY(session.saveIsOldLoginProcess(host, true));

        Session &next = restart();
        QCOMPARE(next.lowestHost(host), QStringLiteral("10.0.0.7"));
        QCOMPARE(next.loadWLInfo(host), QStringLiteral("{\"MT\":\"x\"}"));
        QCOMPARE(next.isOldLoginProcess(host), true);
        // A host without records gives an empty string and false, not an error.
        QCOMPARE(next.lowestHost(QStringLiteral("other")), QString());
        QCOMPARE(next.isOldLoginProcess(QStringLiteral("other")), false);
        // Per-host keys are digests of prefix and host; the lowest host is sealed.
        const QString lowestKey = md5(QStringLiteral("LOGIN_LOWEST_HOST_TYPE") + host);
        // Read without decryption, so the check sees the sealed form and its prefix.
        QVERIFY(sp().getString(lowestKey).startsWith(QStringLiteral("ZE1:")));
        QCOMPARE(sp().getBool(md5(QStringLiteral("LOGIN_IS_OLD_PROCESS") + host)), true);
    }

    void saveLogSwitchReachesTheLogWriter()
    {
        Session &session = *m_session;
        QCOMPARE(session.enableSaveLog(), false);
        session.setEnableSaveLog(true);
        QVERIFY(Log::saveEnabled());
        // Loading applies the stored switch to the log writer as well, with no setter call in the
        // new run.
        QCOMPARE(restart().enableSaveLog(), true);
        QVERIFY(Log::saveEnabled());
        // Uses m_session because the restart destroyed the object behind session. Log keeps the
        // switch outside the Session, so leaving it on would affect later tests.
        m_session->setEnableSaveLog(false);
        QVERIFY(!Log::saveEnabled());
    }

    // Start-up makes the signed-in state before the store opens; once it is
    // open, loading again brings back what the last run left.
    void madeBeforeTheStoreOpensLoadsOnceItIs()
    {
        Session &session = *m_session;
        signIn(session);
        session.saveUserInfo({.all = true});
        session.setEnableSaveLog(true);
        sp().sync();
        dropStoreAndSession();

        // The store object exists but has not been opened, so the Session made on it finds nothing
        // and starts with empty fields.
        m_store = std::make_unique<SpUtils>();
        m_session = makeSession();
        Session &early = *m_session;
        QCOMPARE(early.userInfo().account, QString());
        QCOMPARE(early.enableSaveLog(), false);
        openStore();
        // Opening the store does not update a Session that already exists; this call has to follow
        // it.
        early.loadStored();
        QCOMPARE(early.userInfo().account, QStringLiteral("9001"));
        QCOMPARE(early.userInfo().hostUrl, QStringLiteral("trade.example.com"));
        QCOMPARE(early.userInfo().token, QStringLiteral("trade-token-abc"));
        QCOMPARE(early.enableSaveLog(), true);
        QVERIFY(Log::saveEnabled());
        early.setEnableSaveLog(false);
    }

    void symbolListReplacementEmptiesTheOldList()
    {
        Session &session = *m_session;
        auto first =
            std::make_shared<QStringList>(QStringList{QStringLiteral("EURUSD"), QStringLiteral("XAUUSD")});
        session.setAllSymbolInfos(first);
        // Setting the same list again must not empty it. Clearing the old list without comparing
        // the pointers would wipe the new one too.
        session.setAllSymbolInfos(first);
        QCOMPARE(first->size(), 2);
        QCOMPARE(session.allSymbolInfos<QStringList>(), first);
        // Asking with a type other than the one stored gives a null pointer rather than a wrongly
        // typed list.
        QVERIFY(!session.allSymbolInfos<QList<int>>());

        auto second = std::make_shared<QStringList>(QStringList{QStringLiteral("GBPUSD")});
        session.setAllSymbolInfos(second);
        // The old list is emptied in place, so other holders of the pointer see it empty too and
        // its contents are not kept alive by them.
        QVERIFY(first->isEmpty());
        // A null list is accepted: it empties the previous one and leaves the Session without a
        // list.
        session.setAllSymbolInfos(std::shared_ptr<QStringList>());
        QVERIFY(second->isEmpty());
        QVERIFY(!session.hasAllSymbolInfos());
    }

    void developerMenuFollowsTheBuildOption()
    {
        UserInfo u;
        u.defaultAccount = QStringLiteral("9517");
        // The expected value comes from the build option, so the test holds for builds with and
        // without the menu.
        QCOMPARE(u.inBlacklist(), bool(ZENDRA_DEVELOPER_MENU));
    }

    void statusFlagsNotify()
    {
        Session &session = *m_session;
        QSignalSpy quote(&session, &Session::quoteServerConnectedChanged);
        session.setQuoteServerConnected(true);
        session.setQuoteServerConnected(false);
        // Two calls give one signal in total, since a call that leaves the value as it was sends
        // none.
        QCOMPARE(quote.count(), 1);
        QCOMPARE(session.quoteServerConnected(), false);
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
