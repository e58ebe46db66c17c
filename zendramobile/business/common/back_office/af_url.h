#pragma once

#include <QString>

#include <optional>

class AppConfigs;
class Session;

// Every address of the broker's back-office REST API: "https://" + host +
// "/BOAPI" + path. The signed-in host and logins are read from the UserInfo of
// the signed-in state handed to each call, so an address always follows the
// current account.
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

    // The chart-settings storage address handed to the chart page, kept in
    // the run's configuration `configs`: its default until one is set.
    static QString chartStorageApi(AppConfigs &configs);
    static void setChartStorageApi(AppConfigs &configs, const QString &address);
    static void resetChartStorageApi(AppConfigs &configs);
    // "https://" + the deployment's chart-settings host + "/settings": the
    // white-label option "wl_chart_settings_host", else the white label's host.
    static QString defaultChartStorageApi(const AppConfigs &configs);

    static QString boHost(const Session &session);
    static QString boDefaultLogin(const Session &session);
    static QString boCurrentLogin(const Session &session);

    static QString loginBO(const QString &host);
    static QString loginBySigned(const QString &host);
    static QString logOutBO(const Session &session);
    static QString getIsDemoOrLive(const QString &host);
    static QString getEnable2FA(const QString &host);
    static QString sendPinCode2(const QString &host);
    static QString check2FA(const Session &session);
    // Of the host given, or of the signed-in host.
    static QString getAbout(const QString &host);
    static QString getAbout(const Session &session);
    static QString sendResetLink(const QString &login, const QString &host);
    static QString changePwd(const Session &session);
    // The caller adds the query.
    static QString accountPreference(const Session &session);
    static QString setAccountPreference(const Session &session);
    static QString getSymbolList(const Session &session);
    static QString getCurrentUserInfo(const Session &session);
    static QString symbolCommissionSetting(const Session &session);
    static QString getSymbolSetting2(const Session &session);
    static QString getZDSZQSInfo(const Session &session);
    static QString getClosedTickets(const Session &session);
    static QString closedTicketsExcel(const Session &session);
    // The back office's account-statement web page (not a REST address).
    static QString accountStatementUrl(const Session &session);

    // "https://" + host + "/BOAPI"; the empty text for a refused host.
    static QString boBase(const QString &host);
    // The text as one path segment; none for the empty text, "." and "..".
    static std::optional<QString> pathSegment(const QString &text);
    // The text as a query value.
    static QString queryValue(const QString &text);

private:
    static QString api(const QString &host, const QString &path);
    static std::optional<QString> origin(const QString &host);
};
