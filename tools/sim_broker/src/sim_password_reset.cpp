// The password routes of the back office: the self-service reset (the
// forgot-password page posts to "/v1/password/selfReset/<login>" without a
// body) and the change of a signed-in trader's own password or a linked
// account's (PUT "/v1/password" with {"login", "originalpassword",
// "newpassword", "force"}).
#include "sim_back_office.h"

#include <QUrl>

namespace {

const QString kResetPrefix = QStringLiteral("/v1/password/selfReset/");

} // namespace

void SimBackOffice::addPasswordResetRoute()
{
    addRoute(QStringLiteral("PUT"), QStringLiteral("/v1/password"), true, [this](const Call &call) -> Answer {
        const QJsonValue login = call.body.value(QLatin1String("login"));
        const QJsonValue current = call.body.value(QLatin1String("originalpassword"));
        const QJsonValue next = call.body.value(QLatin1String("newpassword"));
        if (!login.isString() || !current.isString() || !next.isString() || next.toString().isEmpty()) {
            return {3, QStringLiteral("Param is invalid."), QJsonValue()};
        }
        // Only the caller's own password or one of its linked accounts'.
        const SimAccount *caller = m_scenario.account(call.login);
        if (login.toString() != call.login && (!caller || !caller->linkedLogins.contains(login.toString()))) {
            return {403, QStringLiteral("Forbidden."), QJsonValue()};
        }
        SimAccount *account = m_scenario.account(login.toString());
        if (!account) {
            return {1, QStringLiteral("The account does not exist."), QJsonValue()};
        }
        if (current.toString() != account->password) {
            m_log(QStringLiteral("BO password login=%1 -> wrong current password").arg(account->login));
            return {167, QStringLiteral("The original password is wrong."), QJsonValue()};
        }
        account->password = next.toString();
        m_log(QStringLiteral("BO password login=%1 -> changed").arg(account->login));
        return {0, QStringLiteral("success"), QJsonValue()};
    });

    addPrefixRoute(QStringLiteral("POST"), kResetPrefix, false, [this](const Call &call) -> Answer {
        const QString segment =
            call.http.path.mid(call.http.path.indexOf(kResetPrefix) + kResetPrefix.size());
        const QString login = QUrl::fromPercentEncoding(segment.toUtf8());
        if (login.isEmpty() || login.contains(QLatin1Char('/'))) {
            return {3, QStringLiteral("Param is invalid."), QJsonValue()};
        }
        if (!m_scenario.account(login)) {
            return {1, QStringLiteral("The account does not exist."), QJsonValue()};
        }
        // No mail leaves the simulator; the answer is what a broker confirms.
        return {
            0,
            QStringLiteral("A link to reset the password has been sent to the e-mail address of account ") +
                login + QLatin1Char('.'),
            QJsonValue()};
    });
}
