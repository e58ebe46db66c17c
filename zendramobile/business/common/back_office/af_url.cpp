/*
 * Puts each address together from a checked host and fixed path text. Most builders go through
 * api(), which asks boBase() and then origin(), so a host is checked at the moment of use, not
 * when it is stored. Logins enter by pathSegment() or queryValue(), depending on where they stand
 * in the address. A refusal travels outward as an empty optional or text, and each layer has to
 * hand it on instead of appending to it. Only the chart storage address is kept between calls, in
 * the configuration passed in.
 */
#include "business/common/back_office/af_url.h"

#include "app/global/app_configs.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"

#include <QUrl>

namespace {

// Host names, IPv4 and bracketed IPv6 addresses, and a port: nothing that
// could start user information, a query or a fragment.
bool isAuthorityCharacter(QChar c)
{
    // Compares plain ASCII ranges because QChar::isLetter() would also let in letters of other
    // scripts. An "@", "?", "#", "%", backslash or space fails here.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':') || c == QLatin1Char('[') ||
           c == QLatin1Char(']');
}

// The empty answer lets a builder log and return in one statement. origin() ignores it, since its
// own refusal is an empty optional.
QString refused(const QString &what, const QString &text)
{
    Log::e(QStringLiteral("AFUrl: refused ") + what + QStringLiteral(": ") + text);
    return {};
}

} // namespace

QString AFUrl::chartStorageApi(AppConfigs &configs)
{
    if (!configs.chartStorageApi) {
        // Computed on first use and then stored, so a later change of the white label shows only
        // after resetChartStorageApi().
        configs.chartStorageApi = defaultChartStorageApi(configs);
    }
    return *configs.chartStorageApi;
}

void AFUrl::setChartStorageApi(AppConfigs &configs, const QString &address)
{
    // An empty address also counts as set: chartStorageApi() then answers the empty text, and only
    // a reset brings the default back.
    configs.chartStorageApi = address;
}

void AFUrl::resetChartStorageApi(AppConfigs &configs)
{
    configs.chartStorageApi = defaultChartStorageApi(configs);
}

QString AFUrl::defaultChartStorageApi(const AppConfigs &configs)
{
    const WhiteLabelConfigs &wl = configs.whiteLabelConfigs;
    const QVariant configured = wl.getOptionValueBy(QStringLiteral("wl_chart_settings_host"));
    // The type is tested because toString() would turn a number into text, for example 5 into "5".
    // An option of another type counts as not set, and the white label's host is used.
    QString host = configured.typeId() == QMetaType::QString ? configured.toString() : QString();
    if (host.isEmpty()) {
        host = wl.wlHost.value_or(QString());
    }
    return QStringLiteral("https://") + host + QStringLiteral("/settings");
}

QString AFUrl::boHost(const Session &session)
{
    return session.userInfo().hostUrl;
}

QString AFUrl::boDefaultLogin(const Session &session)
{
    // Not interchangeable with boCurrentLogin(): setAccountPreference() sends this login, while
    // getSymbolList() and getCurrentUserInfo() send the other.
    return session.userInfo().defaultAccount;
}

QString AFUrl::boCurrentLogin(const Session &session)
{
    return session.userInfo().account;
}

std::optional<QString> AFUrl::pathSegment(const QString &text)
{
    // An empty segment would make "a//b" or a trailing "/", which names another resource.
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) {
        // Encoding could not defuse the dots, since they are left as they are: "/v1/users/.."
        // would resolve to "/v1/".
        return std::nullopt;
    }
    // A slash inside the text becomes "%2F", so "a/b" stays the single segment "a%2Fb". The
    // encoded bytes are pure ASCII, so Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString AFUrl::queryValue(const QString &text)
{
    // "&", "=", "#" and "+" are encoded too, so "a&b=1" becomes "a%26b%3D1" and cannot add a
    // parameter. Unlike a path segment, an empty value is allowed and leaves "account=" with
    // nothing behind it.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QString> AFUrl::origin(const QString &host)
{
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? host : host.left(slash);
    for (const QChar c : authority) {
        if (!isAuthorityCharacter(c)) {
            refused(QStringLiteral("host"), host);
            return std::nullopt;
        }
    }
    QString out = QStringLiteral("https://") + authority;
    if (slash < 0) {
        return out;
    }
    // A host may carry path parts ("broker.example/zendra"); each is one segment.
    const QStringList parts = host.mid(slash + 1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        const std::optional<QString> segment = pathSegment(part);
        if (!segment) {
            refused(QStringLiteral("host"), host);
            return std::nullopt;
        }
        out += QLatin1Char('/') + *segment;
    }
    return out;
}

QString AFUrl::boBase(const QString &host)
{
    const std::optional<QString> base = origin(host);
    return base ? *base + boPath : QString();
}

QString AFUrl::api(const QString &host, const QString &path)
{
    const QString base = boBase(host);
    // Without this test a refused host would leave a bare "/login", which looks like a relative
    // address. The path must start with a slash and have its outside text encoded already.
    return base.isEmpty() ? QString() : base + path;
}

QString AFUrl::loginBO(const QString &host)
{
    return api(host, QStringLiteral("/login"));
}

QString AFUrl::loginBySigned(const QString &host)
{
    return api(host, QStringLiteral("/loginsigned"));
}

QString AFUrl::logOutBO(const Session &session)
{
    return api(boHost(session), QStringLiteral("/logout"));
}

QString AFUrl::getIsDemoOrLive(const QString &host)
{
    return api(host, QStringLiteral("/v1/demousers/islive"));
}

QString AFUrl::getEnable2FA(const QString &host)
{
    return api(host, QStringLiteral("/v1/2FA/Enable2FA"));
}

QString AFUrl::sendPinCode2(const QString &host)
{
    return api(host, QStringLiteral("/v1/2FA/SendPinCode2"));
}

QString AFUrl::check2FA(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/2FA/ValidatePinCode"));
}

QString AFUrl::getAbout(const QString &host)
{
    return api(host, QStringLiteral("/v1/about/getAboutInfo"));
}

QString AFUrl::getAbout(const Session &session)
{
    return getAbout(boHost(session));
}

QString AFUrl::sendResetLink(const QString &login, const QString &host)
{
    const std::optional<QString> segment = pathSegment(login);
    if (!segment) {
        return refused(QStringLiteral("login"), login);
    }
    return api(host, QStringLiteral("/v1/password/selfReset/") + *segment);
}

QString AFUrl::changePwd(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/password"));
}

QString AFUrl::accountPreference(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/users/accountPreference"));
}

QString AFUrl::setAccountPreference(const Session &session)
{
    return api(boHost(session),
               QStringLiteral("/v1/users/accountPreference?account=") + queryValue(boDefaultLogin(session)));
}

QString AFUrl::getSymbolList(const Session &session)
{
    return api(boHost(session),
               QStringLiteral("/v1/users/accountSymbolList?account=") + queryValue(boCurrentLogin(session)));
}

QString AFUrl::getCurrentUserInfo(const Session &session)
{
    const QString login = boCurrentLogin(session);
    const std::optional<QString> segment = pathSegment(login);
    if (!segment) {
        // With an empty login the address would otherwise name "/v1/users/" itself and not one
        // user.
        return refused(QStringLiteral("login"), login);
    }
    return api(boHost(session), QStringLiteral("/v1/users/") + *segment);
}

QString AFUrl::symbolCommissionSetting(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/users/symbolcommissiongroupsetting/account"));
}

QString AFUrl::getSymbolSetting2(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/options/symbolSetting2"));
}

QString AFUrl::getZDSZQSInfo(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/ZDSZQSAPI"));
}

QString AFUrl::getClosedTickets(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/report/account/ClosedTickets"));
}

QString AFUrl::closedTicketsExcel(const Session &session)
{
    return api(boHost(session), QStringLiteral("/v1/report/account/ClosedTicketsExcel"));
}

QString AFUrl::accountStatementUrl(const Session &session)
{
    // Uses origin() and not boBase(), because the page lies outside "/BOAPI". The part from "#" on
    // is a fragment, which a browser keeps to itself and does not send to the server.
    const std::optional<QString> base = origin(boHost(session));
    return base ? *base + QStringLiteral("/#/reports/account-summary/account-summary") : QString();
}
