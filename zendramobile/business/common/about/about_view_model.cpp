#include "business/common/about/about_view_model.h"

#include "app/global/app_images.h"
#include "business/common/back_office/af_url.h"
#include "core/languages/language_utils.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/json_variant.h"
#include "core/storage/preference_keys.h"
#include "core/storage/session.h"
#include "core/storage/sp_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "ui_kit/helpers/net_work_utils.h"

#include <QPointer>

#include <cmath>

namespace {

// How long a notice of this view model stays on screen.
constexpr int kToastSeconds = 3;

// What a back-office answer says, read without trusting its member kinds.
struct Answer
{
    qint64 code = -1;
    QString message;
    bool malformed = false;
};

Answer readAnswer(const QVariantMap &body, QString fallbackMessage)
{
    Answer answer{-1, std::move(fallbackMessage)};
    if (body.contains(QStringLiteral("code"))) {
        const QVariant code = body.value(QStringLiteral("code"));
        if (code.typeId() == QMetaType::LongLong || code.typeId() == QMetaType::Int) {
            answer.code = code.toLongLong();
        } else if (code.typeId() == QMetaType::Double && std::isfinite(code.toDouble()) &&
                   code.toDouble() == std::trunc(code.toDouble()) && std::abs(code.toDouble()) < 1e15) {
            answer.code = qint64(code.toDouble());
        } else {
            answer.malformed = true;
        }
    }
    const QVariant message = body.value(QStringLiteral("message"));
    if (message.typeId() == QMetaType::QString) {
        answer.message = message.toString();
    } else if (message.isValid() && !message.isNull()) {
        answer.malformed = true;
    }
    if (answer.malformed) {
        answer.code = -1;
    }
    return answer;
}

// The record object of an answer's "data" and the text to cache for it: an
// object is cached as its JSON encoding, the text of an object exactly as
// received. None when "data" holds no record.
struct Record
{
    QVariantMap object;
    QString cacheText;
};

std::optional<Record> readRecord(const QVariant &data)
{
    if (data.typeId() == QMetaType::QVariantMap) {
        const QVariantMap object = data.toMap();
        if (object.isEmpty()) {
            return std::nullopt;
        }
        return Record{object, QString::fromUtf8(JsonVariant::write(object))};
    }
    if (data.typeId() == QMetaType::QString) {
        const QString text = data.toString();
        const std::optional<QVariant> decoded = JsonVariant::parse(text);
        if (!decoded || decoded->typeId() != QMetaType::QVariantMap || decoded->toMap().isEmpty()) {
            return std::nullopt;
        }
        return Record{decoded->toMap(), text};
    }
    return std::nullopt;
}

QByteArray requestBody(const AppConfigs &configs, const SpUtils &preferences)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("language").string(QStringView(LanguageUtils::getSaveLanguageStr(preferences)));
    writer.key("theme").string(QStringView(AppImages::themeMode(configs)));
    writer.endObject();
    return writer.finish().text;
}

} // namespace

AboutViewModel::AboutViewModel(HttpUtils &http, const AppConfigs &configs, const Session &session,
                               NetWorkUtils *network, SpUtils &preferences, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_configs(configs)
    , m_session(&session)
    , m_network(network)
    , m_preferences(preferences)
{}

void AboutViewModel::onInit()
{
    if (!m_cancelToken) {
        m_cancelToken = CancelToken::create();
    }
}

QString AboutViewModel::getKey(const SpUtils &preferences)
{
    return PreferenceKeys::aboutStorageJson(LanguageUtils::getSaveLanguageStr(preferences));
}

void AboutViewModel::setLoaded(bool loaded)
{
    if (m_loaded == loaded) {
        return;
    }
    m_loaded = loaded;
    Q_EMIT loadedChanged(loaded);
}

void AboutViewModel::setAboutData(const QVariantMap &json)
{
    if (json.isEmpty() || m_closed) {
        return;
    }
    m_aboutEntity = AboutEntity::fromJson(json);
    Q_EMIT aboutEntityChanged();
}

bool AboutViewModel::setAboutCacheData()
{
    const QString text = m_preferences.getString(getKey(m_preferences));
    if (text.isEmpty()) {
        return false;
    }
    const std::optional<QVariant> cached = JsonVariant::parse(text);
    if (!cached || cached->typeId() != QMetaType::QVariantMap) {
        Log::e(QStringLiteral("About: the cached record is not a JSON object"));
        return false;
    }
    setAboutData(cached->toMap());
    return true;
}

void AboutViewModel::clear()
{
    if (m_cancelToken && !m_cancelToken->isCancelled()) {
        m_cancelToken->cancel();
    }
    m_closed = true;
}

QCoro::Task<AboutDataResult> AboutViewModel::getAboutData(AboutDataArgs args)
{
    // This call reports its own failures. The switch is turned back on after
    // the answer, when this view model may be gone: it is kept here.
    NetWorkUtils *const network = m_network;
    if (network) {
        network->showRequestErrors = false;
    }
    setLoaded(false);
    onInit();

    const QString address = args.host   ? AFUrl::getAbout(*args.host)
                            : m_session ? AFUrl::getAbout(*m_session)
                                        : QString();
    const bool showLoading = args.haveCache ? false : args.showLoading;
    const QPointer<AboutViewModel> self(this);

    HttpResponse response;
    if (address.isEmpty()) {
        // A refused host: nothing is sent, and it ends as a transport failure would.
        response.statusCode = HttpResponse::kFailedCode;
    } else {
        // The call is made outside the co_await operand: GCC 12 destroys temporaries
        // of an awaited expression twice.
        AF::PostArgs post{.cancelToken = m_cancelToken,
                          .params = QVariant(requestBody(m_configs, m_preferences)),
                          .showLoading = showLoading};
        QCoro::Task<HttpResponse> call = AF::post(m_http, address, std::move(post));
        response = co_await std::move(call);
    }
    if (network) {
        network->showRequestErrors = true;
    }
    if (!self) {
        co_return AboutDataResult{false, Message::text(QStringLiteral("request_failed")), {}};
    }
    if (m_closed) {
        co_return AboutDataResult{false, Message::text(QStringLiteral("request_failed")), m_aboutEntity};
    }
    setLoaded(true);

    const int status = response.statusCode.value_or(HttpResponse::kFailedCode);
    const QVariantMap body = response.data.toMap();
    Answer answer = readAnswer(body, Message::text(QStringLiteral("request_failed")));
    if (answer.malformed) {
        Log::e(QStringLiteral("About: malformed answer from ") + address);
    }

    if (answer.code != 0) {
        // The HTTP layer's own codes (cancelled, transport failure) raise no toast here.
        if (args.showToast && status >= -9998) {
            Q_EMIT noticeRaised(answer.message, kToastSeconds);
        }
    } else if (const std::optional<Record> record = readRecord(body.value(QStringLiteral("data")))) {
        // The key is taken now: the language may have changed while the request ran.
        m_preferences.setString(getKey(m_preferences), record->cacheText);
        setAboutData(record->object);
    } else {
        // Without a record this is no success: reporting one would hand the
        // caller whatever record is held, possibly another broker's.
        Log::e(QStringLiteral("About: answer without a record, code ") + NumberFormat::integer(answer.code));
        answer.code = -1;
        answer.message = Message::text(QStringLiteral("request_error_data"));
        if (args.showToast) {
            Q_EMIT noticeRaised(answer.message, kToastSeconds);
        }
    }
    if (args.callBack) {
        args.callBack();
    }
    co_return AboutDataResult{answer.code == 0, answer.message, m_aboutEntity};
}
