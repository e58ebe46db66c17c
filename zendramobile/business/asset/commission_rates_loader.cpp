/*
 * Loads the commission rates from the back office and keeps them as rows for the views. start()
 * ties the load to the end of the back-office sign-in; requestData() then runs two requests side
 * by side, turns each answer into rows and emits changed(). An answer that cannot be used leaves
 * its earlier rows in place. Requests can outlast the loader, so the coroutine checks a QPointer
 * before it touches a member again.
 */
#include "business/asset/commission_rates_loader.h"

#include "business/common/back_office/af_url.h"
#include "business/common/back_office/sign_in_helper.h"
#include "core/languages/message_utils.h"
#include "core/network/af.h"
#include "core/network/json_variant.h"
#include "core/storage/session.h"
#include "core/utils/app_error_hooks.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/string_utils.h"

#include <QPointer>

namespace {

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &value)
{
    // A bool or a number in quotes is not accepted, although QVariant could convert both: a fee
    // mode sent as the text "1" makes its answer or element malformed.
    return isInteger(value) || value.typeId() == QMetaType::Double;
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A member read as a number: missing counts as 0, anything but a number is none.
std::optional<double> numberMember(const QVariantMap &object, const QString &key)
{
    const QVariant value = object.value(key);
    if (isAbsent(value)) {
        return 0.0;
    }
    if (!isNumber(value)) {
        return std::nullopt;
    }
    return value.toDouble();
}

// The answer's "data" object; none when the answer changes nothing or is
// malformed (logged).
std::optional<QVariantMap> dataObject(const HttpResponse &response, const QString &what)
{
    QVariant body = response.data;
    // The body may arrive decoded or still as text. Blank text counts as no answer and is passed
    // over without a log entry.
    if (body.typeId() == QMetaType::QString || body.typeId() == QMetaType::QByteArray) {
        const QString text = body.toString();
        if (text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        const std::optional<QVariant> parsed = JsonVariant::parse(text);
        if (!parsed) {
            Log::e(what + QStringLiteral(": the answer is no JSON object"));
            return std::nullopt;
        }
        body = *parsed;
    }
    if (isAbsent(body)) {
        return std::nullopt;
    }
    if (body.typeId() != QMetaType::QVariantMap) {
        Log::e(what + QStringLiteral(": the answer is no JSON object"));
        return std::nullopt;
    }
    const QVariantMap object = body.toMap();
    // An object without "data" is passed over in silence, but one whose "data" is null has the key
    // and is logged as malformed below.
    if (!object.contains(QStringLiteral("data"))) {
        return std::nullopt;
    }
    const QVariant data = object.value(QStringLiteral("data"));
    if (data.typeId() != QMetaType::QVariantMap) {
        Log::e(what + QStringLiteral(": \"data\" is no object"));
        return std::nullopt;
    }
    return data.toMap();
}

} // namespace

CommissionRatesLoader::CommissionRatesLoader(HttpUtils &http, SignInHelper *backOffice,
                                             const Session &session, QObject *parent)
    : QObject(parent)
    , m_http(http)
    , m_backOffice(backOffice)
    , m_session(session)
{}

CommissionRatesLoader::~CommissionRatesLoader()
{
    // Without start(), or without a helper, no listener was added.
    if (m_started && m_backOffice) {
        m_backOffice->removeEventListener(listenerKey());
    }
}

QString CommissionRatesLoader::listenerKey() const
{
    return QStringLiteral("CommissionRates@") + QString::number(quintptr(this), 16);
}

void CommissionRatesLoader::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    // The callbacks hold a QPointer, which turns null when the loader is destroyed, instead of a
    // bare this.
    const QPointer<CommissionRatesLoader> self(this);
    const auto loadIfEnded = [self] {
        // A back-office sign-in that finished either way: load now. While
        // it runs, the listener below loads once it succeeded.
        if (self && self->m_session.userInfo().boSignedIn.has_value()) {
            // boSignedIn has no value while the sign-in is open; false is a value too and passes
            // the test.
            self->requestLogged();
        }
    };
    if (!m_backOffice) {
        loadIfEnded();
        return;
    }
    m_backOffice->addEventListener(
        [self] {
            if (self && self->m_session.userInfo().boSignedIn.value_or(false)) {
                self->requestLogged();
            }
        },
        loadIfEnded, listenerKey());
}

QCoro::Task<> CommissionRatesLoader::requestLogged()
{
    try {
        // start() does not await the task it gets from requestLogged(), so an exception let out
        // here would reach no handler. After the await no member is used, since the loader may be
        // gone.
        co_await requestData();
    } catch (const std::exception &error) {
        Log::e(QStringLiteral("commission rates: the load failed"), QString::fromUtf8(error.what()));
    } catch (...) {
        Log::e(QStringLiteral("commission rates: the load failed"));
    }
}

QCoro::Task<> CommissionRatesLoader::requestData()
{
    const QPointer<CommissionRatesLoader> self(this);
    const QString login = m_session.userInfo().account;
    // Both at once: each task starts running when it is made.
    QCoro::Task<HttpResponse> commissions = AF::get(m_http, AFUrl::symbolCommissionSetting(m_session),
                                                    {.params = {{QStringLiteral("account"), login}}});
    QCoro::Task<HttpResponse> user = AF::get(m_http, AFUrl::getCurrentUserInfo(m_session));
    // The tasks are awaited one after the other, but the wait is only as long as the slower
    // request. If either throws, the rest is skipped: the rows stay and changed() is not emitted.
    const HttpResponse commissionAnswer = co_await std::move(commissions);
    const HttpResponse userAnswer = co_await std::move(user);
    // The loader may have been destroyed during either wait; one check after both covers them.
    if (!self) {
        co_return;
    }
    // Rows are replaced only here, right before the views are made again
    // from them: views hold the rows they show.
    if (std::optional<SymbolRows> rows = symbolRowsFrom(commissionAnswer)) {
        self->m_fxRows = std::move(rows->fx);
        self->m_otherRows = std::move(rows->other);
    }
    if (std::optional<QList<AccountRateSymbolModel>> rows = accountRowsFrom(userAnswer)) {
        self->m_accountRows = std::move(*rows);
    }
    // Set even when neither answer was usable, so it tells that a load finished, not that there
    // are rows.
    self->m_loaded = true;
    Q_EMIT self->changed();
}

QString CommissionRatesLoader::convertToString(const QVariant &value)
{
    if (isAbsent(value)) {
        return {};
    }
    // Whether the server sends the number 3 or the text "3", the result is the same text, so later
    // comparisons need one spelling only.
    if (isInteger(value)) {
        return NumberFormat::integer(value.toLongLong());
    }
    switch (value.typeId()) {
    case QMetaType::Double:
        return NumberFormat::shortest(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        // toString() would give an empty text for a map or a list, so these are written as JSON.
        return QString::fromUtf8(JsonVariant::write(value));
    default:
        return value.toString();
    }
}

QString CommissionRatesLoader::formatValue(const QVariant &value)
{
    // The detour over text lets numbers and numeric texts take the same path. What gives no finite
    // number counts as 0, and 100000 comes out as 100,000.
    const std::optional<double> number = NumberFormat::parseDouble(convertToString(value));
    return StringUtils::getThousandthStyle(number && std::isfinite(*number) ? *number : 0.0);
}

std::optional<QList<AccountRateSymbolModel>>
CommissionRatesLoader::accountRowsFrom(const HttpResponse &response)
{
    const QString what = QStringLiteral("commission rates, user record");
    const std::optional<QVariantMap> data = dataObject(response, what);
    if (!data) {
        return std::nullopt;
    }
    const std::optional<double> cfdByShare = numberMember(*data, QStringLiteral("cfdfeebyshare"));
    const std::optional<double> fxByShare = numberMember(*data, QStringLiteral("fxfeebyshare"));
    // Checked before a row is made, so a malformed mode keeps both old rows. A missing mode reads
    // as 0, which is by value.
    if (!cfdByShare || !fxByShare) {
        Log::e(what + QStringLiteral(": a fee mode is no number"));
        return std::nullopt;
    }
    const auto member = [&data](const char *key) {
        return formatValue(data->value(QString::fromLatin1(key)));
    };

    // The account-wide rows carry the mode's label in symbol and leave mode, assettype and subType
    // unset.
    AccountRateSymbolModel fx;
    fx.symbol = Message::text(*fxByShare == 0 ? QStringLiteral("calculate_by_value")
                                              : QStringLiteral("calculate_by_lot"));
    fx.perUnitFee = member("fxperunitfee");
    fx.baseUsdAmount = member("fxbaseusdamount");

    AccountRateSymbolModel other;
    other.perUnitFee = member("cfdperunitfee");
    other.baseUsdAmount = member("cfdbaseusdamount");
    other.minCommission = member("cfdfeeminpershare");
    if (*cfdByShare == 0) {
        other.symbol = Message::text(QStringLiteral("by_value"));
    } else {
        other.symbol = Message::text(QStringLiteral("by_share"));
        // The number 1 and the text "1" both mean yes. In the by-value mode the field stays unset.
        other.useDealtCcy = convertToString(data->value(QStringLiteral("cfdfeeinccy"))) == QLatin1String("1");
    }
    return QList<AccountRateSymbolModel>{fx, other};
}

std::optional<CommissionRatesLoader::SymbolRows>
CommissionRatesLoader::symbolRowsFrom(const HttpResponse &response)
{
    // An answer with another status, or none, is dropped before its body is read, so an error page
    // is not logged as malformed.
    if (response.statusCode.value_or(0) != 200) {
        return std::nullopt;
    }
    const QString what = QStringLiteral("commission rates, symbol list");
    const std::optional<QVariantMap> data = dataObject(response, what);
    if (!data) {
        return std::nullopt;
    }
    const QVariant list = data->value(QStringLiteral("list"));
    // A missing list passes and gives empty rows, which replace the old ones; a "list" of another
    // type keeps the old ones.
    if (!isAbsent(list) && list.typeId() != QMetaType::QVariantList) {
        Log::e(what + QStringLiteral(": \"list\" is no list"));
        return std::nullopt;
    }
    SymbolRows rows;
    for (const QVariant &entry : list.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            Log::e(what + QStringLiteral(": an element is no object"));
            // Ends the loop but not the function: with a bad third element the first two rows are
            // returned and everything after them is dropped.
            break;
        }
        const QVariantMap element = entry.toMap();
        const QVariant symbol = element.value(QStringLiteral("symbol"));
        const std::optional<double> byShare = numberMember(element, QStringLiteral("cfdfeebyshare"));
        if ((!isAbsent(symbol) && symbol.typeId() != QMetaType::QString) || !byShare) {
            // The rows made so far stay.
            Log::e(what + QStringLiteral(": an element's symbol or fee mode is malformed"));
            break;
        }
        AccountRateSymbolModel row;
        row.symbol = symbol.toString();
        row.perUnitFee = formatValue(element.value(QStringLiteral("commissionperunitfee")));
        row.baseUsdAmount = formatValue(element.value(QStringLiteral("commissionbaseusdamount")));
        row.assettype = convertToString(element.value(QStringLiteral("assettype")));
        // assettype was set just above, with an empty text if the member is missing, so it can be
        // dereferenced. With assettype 3, cfdfeebyshare 1 and metals 0 the row goes to fx with the
        // by-lot label and isMetals false.
        if (*row.assettype == QLatin1String("3")) {
            row.mode = Message::text(*byShare == 0 ? QStringLiteral("by_value") : QStringLiteral("by_lot"));
            row.isMetals = convertToString(element.value(QStringLiteral("metals"))) != QLatin1String("0");
            rows.fx << row;
        } else {
            // The fee mode 1 that means by lot for FX means by share here.
            row.mode = Message::text(*byShare == 0 ? QStringLiteral("by_value") : QStringLiteral("by_share"));
            row.subType = convertToString(element.value(QStringLiteral("subType")));
            row.minCommission = formatValue(element.value(QStringLiteral("cfdfeeminpershare")));
            row.useDealtCcy =
                convertToString(element.value(QStringLiteral("cfdfeeinccy"))) == QLatin1String("1");
            rows.other << row;
        }
    }
    return rows;
}
