// The self-service password reset of the back office: the forgot-password
// page posts to "/v1/password/selfReset/<login>" without a body.
#include "sim_back_office.h"

#include <QUrl>

namespace {

const QString kResetPrefix = QStringLiteral("/v1/password/selfReset/");

} // namespace

void SimBackOffice::addPasswordResetRoute()
{
    addPrefixRoute(QStringLiteral("POST"), kResetPrefix, false, [this](const Call &call) -> Answer {
        const QString segment = call.http.path.mid(call.http.path.indexOf(kResetPrefix) + kResetPrefix.size());
        const QString login = QUrl::fromPercentEncoding(segment.toUtf8());
        if (login.isEmpty() || login.contains(QLatin1Char('/'))) {
            return {3, QStringLiteral("Param is invalid."), QJsonValue()};
        }
        if (!m_scenario.account(login)) {
            return {1, QStringLiteral("The account does not exist."), QJsonValue()};
        }
        // No mail leaves the simulator; the answer is what a broker confirms.
        return {0,
                QStringLiteral("A link to reset the password has been sent to the e-mail address of account ") +
                    login + QLatin1Char('.'),
                QJsonValue()};
    });
}
