#pragma once

#include <QString>

#include <optional>

class AppConfigs;

// Every address of the broker's back-office REST API: "https://" + host +
// "/BOAPI" + path. The signed-in host and logins are read from Session's
// UserInfo at each call, so an address always follows the current account.
//
// Outside text is never allowed to change where a request goes: the host must
// be a plain host name or address with an optional port, followed by optional
// path parts; logins and path parts are percent-encoded (ordinary logins and
// hosts come out unchanged), and empty, "." and ".." segments are refused. A refused
// address is answered as the empty text (logged), which the HTTP layer fails
// without sending anything.
class AFUrl
{
public:
    static inline const QString boPath = QStringLiteral("/BOAPI");

    // The chart-settings storage address handed to the chart page; the
    // configuration's default until one is set.
    static QString chartStorageApi(const AppConfigs &configs);
    static void setChartStorageApi(const QString &address);
    static void resetChartStorageApi(const AppConfigs &configs);
    // "https://" + the deployment's chart-settings host + "/settings": the
    // white-label option "wl_chart_settings_host", else the white label's host.
    static QString defaultChartStorageApi(const AppConfigs &configs);

    static QString boHost();
    static QString boDefaultLogin();
    static QString boCurrentLogin();

    static QString loginBO(const QString &host);
    static QString loginBySigned(const QString &host);
    static QString logOutBO();
    static QString getIsDemoOrLive(const QString &host);
    static QString getEnable2FA(const QString &host);
    static QString sendPinCode2(const QString &host);
    static QString check2FA();
    // The signed-in host when none is given.
    static QString getAbout(const std::optional<QString> &host = std::nullopt);
    static QString sendResetLink(const QString &login, const QString &host);
    static QString changePwd();
    // The caller adds the query.
    static QString accountPreference();
    static QString setAccountPreference();
    static QString getSymbolList();
    static QString getCurrentUserInfo();
    static QString symbolCommissionSetting();
    static QString getSymbolSetting2();
    static QString getZDSZQSInfo();
    static QString getClosedTickets();
    static QString closedTicketsExcel();
    // The back office's account-statement web page (not a REST address).
    static QString accountStatementUrl();

    // "https://" + host + "/BOAPI"; the empty text for a refused host.
    static QString boBase(const QString &host);
    // The text as one path segment; none for the empty text, "." and "..".
    static std::optional<QString> pathSegment(const QString &text);
    // The text as a query value.
    static QString queryValue(const QString &text);

    // Tests only: the chart-settings address back to its first state.
    static void resetForTest();

private:
    static QString api(const QString &host, const QString &path);
    static std::optional<QString> origin(const QString &host);
};
