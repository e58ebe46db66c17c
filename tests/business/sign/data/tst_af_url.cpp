/*
 * Checks the back-office addresses that AFUrl builds, both from a host passed in directly and from
 * the host and logins held in a Session. Each test writes a signed-in state into the shared
 * m_session through signIn, calls the builders and compares the whole resulting text. One table
 * covers the plain form of the addresses, another puts unusual hosts and logins through three
 * builders, where an empty string means that no address was given out. Separate tests cover a
 * switch of the current login and an empty host.
 */
#include "business/common/back_office/af_url.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Builds an address for the signed-in state it is handed.
using Builder = std::function<QString(const Session &)>;

// Overwrites three fields of the session in place, so a test may call it again to act as a later
// sign-in. The two logins are separate parameters because some addresses carry the default login
// and others the current one.
void signIn(Session &session, const QString &host, const QString &defaultLogin, const QString &currentLogin)
{
    UserInfo &user = session.userInfo();
    user.hostUrl = host;
    user.defaultAccount = defaultLogin;
    user.account = currentLogin;
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed. It lets a Builder travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(Builder)

class TestAFUrl : public QObject
{
    Q_OBJECT

    // A preferences store that is never opened (nothing is read from disk)
    // and the signed-in state the addresses are built for.
    SpUtils m_store;
    // Constructed from m_store, so the store has to stay declared above it: members are
    // initialised in declaration order.
    Session m_session{m_store};

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so a host or
    // login set by one row does not carry over to the next.
    void init() { signIn(m_session, u"bo.example.com:8443"_s, u"D100"_s, u"D100"_s); }

    // The rows hold callables, not finished addresses. Qt Test fills the table before init() has
    // signed in for the first row, so the builders may run only later, inside everyAddress().
    void everyAddress_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<QString>("address");

        // Differs from the signed-in host, so a builder that took its host from the wrong source
        // would fail its row.
        const QString given = u"other.example"_s;
        const QString signedIn = u"https://bo.example.com:8443/BOAPI"_s;
        // The capture is by value because the local text is gone by the time the row runs. The
        // explicit Builder wrapper is needed as well: a row value must have exactly the type its
        // column was declared with.
        QTest::addRow("loginBO") << Builder([=](const Session &) { return AFUrl::loginBO(given); })
                                 << u"https://other.example/BOAPI/login"_s;
        QTest::addRow("loginBySigned")
            << Builder([=](const Session &) { return AFUrl::loginBySigned(given); })
            << u"https://other.example/BOAPI/loginsigned"_s;
        QTest::addRow("getIsDemoOrLive")
            << Builder([=](const Session &) { return AFUrl::getIsDemoOrLive(given); })
            << u"https://other.example/BOAPI/v1/demousers/islive"_s;
        QTest::addRow("getEnable2FA") << Builder([=](const Session &) { return AFUrl::getEnable2FA(given); })
                                      << u"https://other.example/BOAPI/v1/2FA/Enable2FA"_s;
        QTest::addRow("sendPinCode2") << Builder([=](const Session &) { return AFUrl::sendPinCode2(given); })
                                      << u"https://other.example/BOAPI/v1/2FA/SendPinCode2"_s;
        QTest::addRow("getAbout with a host")
            << Builder([=](const Session &) { return AFUrl::getAbout(given); })
            << u"https://other.example/BOAPI/v1/about/getAboutInfo"_s;
        // This is the overload that takes a session; it uses the signed-in host, port included,
        // where the row above uses the host it is given.
        QTest::addRow("getAbout without a host")
            << Builder([](const Session &session) { return AFUrl::getAbout(session); })
            << signedIn + u"/v1/about/getAboutInfo"_s;
        QTest::addRow("sendResetLink ignores the signed-in host")
            << Builder([=](const Session &) { return AFUrl::sendResetLink(u"L77"_s, given); })
            << u"https://other.example/BOAPI/v1/password/selfReset/L77"_s;
        QTest::addRow("logOutBO") << Builder(&AFUrl::logOutBO) << signedIn + u"/logout"_s;
        QTest::addRow("check2FA") << Builder(&AFUrl::check2FA) << signedIn + u"/v1/2FA/ValidatePinCode"_s;
        QTest::addRow("changePwd") << Builder(&AFUrl::changePwd) << signedIn + u"/v1/password"_s;
        QTest::addRow("accountPreference")
            << Builder(&AFUrl::accountPreference) << signedIn + u"/v1/users/accountPreference"_s;
        // Both logins are D100 in this table, so these rows can't show which of the two an address
        // carries. linkedAccountSwitch() tells them apart.
        QTest::addRow("setAccountPreference") << Builder(&AFUrl::setAccountPreference)
                                              << signedIn + u"/v1/users/accountPreference?account=D100"_s;
        QTest::addRow("getSymbolList")
            << Builder(&AFUrl::getSymbolList) << signedIn + u"/v1/users/accountSymbolList?account=D100"_s;
        QTest::addRow("getCurrentUserInfo")
            << Builder(&AFUrl::getCurrentUserInfo) << signedIn + u"/v1/users/D100"_s;
        QTest::addRow("symbolCommissionSetting")
            << Builder(&AFUrl::symbolCommissionSetting)
            << signedIn + u"/v1/users/symbolcommissiongroupsetting/account"_s;
        QTest::addRow("getSymbolSetting2")
            << Builder(&AFUrl::getSymbolSetting2) << signedIn + u"/v1/options/symbolSetting2"_s;
        QTest::addRow("getZDSZQSInfo") << Builder(&AFUrl::getZDSZQSInfo) << signedIn + u"/v1/ZDSZQSAPI"_s;
        QTest::addRow("getClosedTickets")
            << Builder(&AFUrl::getClosedTickets) << signedIn + u"/v1/report/account/ClosedTickets"_s;
        QTest::addRow("closedTicketsExcel")
            << Builder(&AFUrl::closedTicketsExcel) << signedIn + u"/v1/report/account/ClosedTicketsExcel"_s;
        // Written out in full because this address has no /BOAPI part: its path sits behind "/#/",
        // directly after the host and port.
        QTest::addRow("accountStatementUrl")
            << Builder(&AFUrl::accountStatementUrl)
            << u"https://bo.example.com:8443/#/reports/account-summary/account-summary"_s;
    }
    void everyAddress()
    {
        QFETCH(Builder, build);
        QFETCH(QString, address);
        QCOMPARE(build(m_session), address);
    }

    // Gives the two logins different values. The symbol list and the user info must follow the
    // current login L200, while setAccountPreference must stay with the default login D100.
    void linkedAccountSwitch()
    {
        signIn(m_session, u"h.example"_s, u"D100"_s, u"L200"_s);
        QCOMPARE(AFUrl::getSymbolList(m_session),
                 u"https://h.example/BOAPI/v1/users/accountSymbolList?account=L200"_s);
        QCOMPARE(AFUrl::getCurrentUserInfo(m_session), u"https://h.example/BOAPI/v1/users/L200"_s);
        QCOMPARE(AFUrl::setAccountPreference(m_session),
                 u"https://h.example/BOAPI/v1/users/accountPreference?account=D100"_s);
        // Nothing is cached: a later switch and a new host show at once.
        signIn(m_session, u"h2.example"_s, u"D100"_s, u"L300"_s);
        QCOMPARE(AFUrl::getCurrentUserInfo(m_session), u"https://h2.example/BOAPI/v1/users/L300"_s);
        QCOMPARE(AFUrl::boHost(m_session), u"h2.example"_s);
        QCOMPARE(AFUrl::boDefaultLogin(m_session), u"D100"_s);
        QCOMPARE(AFUrl::boCurrentLogin(m_session), u"L300"_s);
    }

    // One login is tried in three places: as a path segment in userInfo, as a query value in
    // symbolList and as the last path segment in resetLink. An empty expected text means the
    // builder must refuse to give an address.
    void outsideTextCannotRedirect_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("userInfo");   // getCurrentUserInfo
        QTest::addColumn<QString>("symbolList"); // getSymbolList
        QTest::addColumn<QString>("resetLink");  // sendResetLink(login, host)

        QTest::addRow("ordinary host and login")
            << u"demo.broker.example"_s << u"ABC_12.x-y"_s
            << u"https://demo.broker.example/BOAPI/v1/users/ABC_12.x-y"_s
            << u"https://demo.broker.example/BOAPI/v1/users/accountSymbolList?account=ABC_12.x-y"_s
            << u"https://demo.broker.example/BOAPI/v1/password/selfReset/ABC_12.x-y"_s;
        QTest::addRow("host with port and path part")
            << u"10.0.0.5:8443/zendra"_s << u"10001"_s
            << u"https://10.0.0.5:8443/zendra/BOAPI/v1/users/10001"_s
            << u"https://10.0.0.5:8443/zendra/BOAPI/v1/users/accountSymbolList?account=10001"_s
            << u"https://10.0.0.5:8443/zendra/BOAPI/v1/password/selfReset/10001"_s;
        QTest::addRow("IPv6 host") << u"[::1]:9443"_s << u"7"_s << u"https://[::1]:9443/BOAPI/v1/users/7"_s
                                   << u"https://[::1]:9443/BOAPI/v1/users/accountSymbolList?account=7"_s
                                   << u"https://[::1]:9443/BOAPI/v1/password/selfReset/7"_s;
        // The slash turns into %2F, so "..%2Fadmin" is a single segment and no longer a step up
        // followed by "admin".
        QTest::addRow("login with a slash stays one segment")
            << u"h.example"_s << u"../admin"_s << u"https://h.example/BOAPI/v1/users/..%2Fadmin"_s
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account=..%2Fadmin"_s
            << u"https://h.example/BOAPI/v1/password/selfReset/..%2Fadmin"_s;
        // The characters that would end or split a query value are escaped too: & gives %26, =
        // gives %3D and # gives %23. A space becomes %20 and a plus %2B, so the two can't be
        // confused when decoded.
        QTest::addRow("login with query characters")
            << u"h.example"_s << u"a&b=c#d?e f+g%"_s
            << u"https://h.example/BOAPI/v1/users/a%26b%3Dc%23d%3Fe%20f%2Bg%25"_s
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account=a%26b%3Dc%23d%3Fe%20f%2Bg%25"_s
            << u"https://h.example/BOAPI/v1/password/selfReset/a%26b%3Dc%23d%3Fe%20f%2Bg%25"_s;
        QTest::addRow("non-ASCII login")
            << u"h.example"_s << u"Zoë"_s << u"https://h.example/BOAPI/v1/users/Zo%C3%AB"_s
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account=Zo%C3%AB"_s
            << u"https://h.example/BOAPI/v1/password/selfReset/Zo%C3%AB"_s;
        // Percent-encoding leaves dots as they are, so "users/.." would still resolve to the
        // parent path. The two path addresses must therefore be empty, while the query form may
        // keep the dots, which have no special meaning there.
        QTest::addRow("login .. refused from paths")
            << u"h.example"_s << u".."_s << QString()
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account=.."_s << QString();
        QTest::addRow("login . refused from paths")
            << u"h.example"_s << u"."_s << QString()
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account=."_s << QString();
        QTest::addRow("empty login refused from paths")
            << u"h.example"_s << QString() << QString()
            << u"https://h.example/BOAPI/v1/users/accountSymbolList?account="_s << QString();
        // Here the question mark comes after the slash and is encoded as %3F. Directly after the
        // host name it makes the whole host refused, as a row below shows.
        QTest::addRow("host path part encoded")
            << u"h.example/a b?"_s << u"1"_s << u"https://h.example/a%20b%3F/BOAPI/v1/users/1"_s
            << u"https://h.example/a%20b%3F/BOAPI/v1/users/accountSymbolList?account=1"_s
            << u"https://h.example/a%20b%3F/BOAPI/v1/password/selfReset/1"_s;
        const QStringList refusedHosts = {u"h.example/../evil"_s,
                                          u"h.example/./x"_s,
                                          u"h.example/.."_s,
                                          u"h.example/"_s,
                                          u"h.example//x"_s,
                                          u"h.example/a//b"_s,
                                          u"bank.example@evil.example"_s,
                                          u"evil.example?h.example"_s,
                                          u"evil.example#h.example"_s,
                                          u"evil.example\\h.example"_s,
                                          u" h.example"_s,
                                          u"h.example%2F"_s};
        for (const QString &host : refusedHosts) {
            QTest::addRow("host %s refused", qPrintable(host))
                << host << u"1"_s << QString() << QString() << QString();
        }
    }
    void outsideTextCannotRedirect()
    {
        QFETCH(QString, host);
        QFETCH(QString, login);
        QFETCH(QString, userInfo);
        QFETCH(QString, symbolList);
        QFETCH(QString, resetLink);

        signIn(m_session, host, login, login);
        QCOMPARE(AFUrl::getCurrentUserInfo(m_session), userInfo);
        QCOMPARE(AFUrl::getSymbolList(m_session), symbolList);
        QCOMPARE(AFUrl::sendResetLink(login, host), resetLink);
        // The symbol list shows whether the host was accepted, because a login alone never empties
        // it in this table: for the login ".." userInfo is empty but symbolList is not.
        if (!symbolList.isEmpty()) {
            // Whatever the login, the address still names the signed-in host.
            QCOMPARE(QUrl(symbolList).host(), QUrl(u"https://"_s + host).host());
        } else {
            // A refused host must also stop a builder that takes the host directly and the one
            // address that lies outside /BOAPI.
            QVERIFY(AFUrl::loginBO(host).isEmpty());
            QVERIFY(AFUrl::accountStatementUrl(m_session).isEmpty());
        }
    }

    void emptyHostKeepsItsShape()
    {
        // Callers never ask before a host is known; the address then has an empty host.
        QCOMPARE(AFUrl::loginBO(QString()), u"https:///BOAPI/login"_s);
    }
};

// Runs with a core application only, without a GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAFUrl)
#include "tst_af_url.moc"
