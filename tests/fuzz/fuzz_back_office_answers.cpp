// The readers of back-office answers: a body is read as JSON into the dynamic
// values of the HTTP layer, its "code" and "message" are read as every caller
// reads them, and each registered back-office record (sign-in, second factor,
// KYC, risk questionnaire) is built from it through the lenient converters.
// The JSON writer must give back text that reads as the same value.
//
// Input: the body.
#include "fuzz_support.h"

#include "business/kyc/kyc_json_converters.h"
#include "business/sign/data/sign_json_converters.h"
#include "core/network/back_office_answer.h"
#include "core/network/gzip_decoder.h"
#include "core/network/http_response.h"
#include "core/network/json_variant.h"
#include "generated/json/json_convert.h"

#include <exception>

namespace {

void convertMembers(const QVariantMap &map)
{
    const JsonConvert &convert = JsonConvert::instance();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        convert.convert<QString>(*it);
        convert.convert<qint64>(*it);
        convert.convert<int>(*it);
        convert.convert<double>(*it);
        convert.convert<bool>(*it);
        convert.convert<QDateTime>(*it);
        convert.convert<QVariantMap>(*it);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    SignJsonConverters::registerAll();
    KycJsonConverters::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    // Bodies arrive gzip-compressed or plain; the text is what the readers get.
    const std::optional<QString> text = GzipDecoder::decode(input, 1024 * 1024);
    if (!text) {
        return 0;
    }
    const std::optional<QVariant> value = JsonVariant::parse(*text);
    if (!value) {
        return 0;
    }
    HttpResponse response;
    response.statusCode = 200;
    response.data = *value;
    BackOfficeAnswer::read(response, QStringLiteral("fallback"));

    const std::optional<QVariant> again = JsonVariant::parse(JsonVariant::write(*value));
    if (!again || JsonVariant::write(*again) != JsonVariant::write(*value)) {
        __builtin_trap();
    }

    if (value->typeId() != QMetaType::QVariantMap) {
        return 0;
    }
    const QVariantMap map = value->toMap();
    convertMembers(map);
    if (map.value(QStringLiteral("data")).typeId() == QMetaType::QVariantMap) {
        convertMembers(map.value(QStringLiteral("data")).toMap());
    }
    for (const JsonConvert::Entry &entry : JsonConvert::instance().convertFuncMap()) {
        try {
            entry.fromJson(map);
        } catch (const std::exception &) {
            // A converter may refuse a record; the caller shows its failure.
        }
    }
    return 0;
}
