/*
 * Rewrites the message of a reply whose body is a map carrying an error code, and hands other
 * replies back unchanged. The code is taken from the body or, when the body has no "code", from
 * the HTTP status. It then forms the key for the translated text, which is written into a copy of
 * the body that finally replaces the original.
 */
#include "core/network/http_error_handler.h"

#include "app/global/app_configs.h"
#include "core/languages/local_strings.h"
#include "core/languages/message_utils.h"
#include "core/network/http_utils.h"
#include "core/utils/number_format.h"

HttpResponse HttpErrorHandler::handleError(HttpResponse response, const AppConfigs &configs)
{
    if (response.data.typeId() != QMetaType::QVariantMap) {
        return response;
    }
    QVariantMap body = response.data.toMap();
    std::optional<qint64> code;
    if (body.contains(QStringLiteral("code"))) {
        const QVariant value = body.value(QStringLiteral("code"));
        // Only an integer code is translated; anything else leaves the reply as it is.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            code = value.toLongLong();
        }
    } else if (response.statusCode) {
        code = *response.statusCode;
    }
    // A 200 status standing in for an absent code stops here, while status 500 with a "message"
    // goes on to be translated.
    if (!code || *code == 0 || *code == 200 || HttpUtils::nonErrorResultCodes.contains(*code) ||
        !body.contains(QStringLiteral("message"))) {
        return response;
    }
    const QString codeText = NumberFormat::integer(*code);
    const QString key = QStringLiteral("bo_api_error") + codeText;
    QString text;
    // The English map decides whether a code has its own text; 9999 without an entry there gets
    // the general text with "9999" filled in.
    if (LocalEnsString::enMap().contains(key)) {
        text = Message::text(key);
        if (text.contains(QLatin1String("%s"))) {
            text.replace(QLatin1String("%s"),
                         configs.whiteLabelConfigs.getStringCfgBy(QStringLiteral("wl_company_name")));
        }
    } else {
        text = Message::text(QStringLiteral("bo_api_error_other"), {codeText});
    }
    // The map is a copy, so these edits reach the caller only through the assignment to data
    // below.
    body.insert(QStringLiteral("message"), text);
    body.insert(QStringLiteral("bo_api_error"), true);
    response.data = body;
    return response;
}
