/*
 * Holds the one registry of entity readers and the plain value rules behind the templates in the
 * header. Most rules first bring the value to a text through valueText and then parse that text,
 * so a number and the same number in quotes convert alike. A rule reports a failure by filling the
 * error text, which convert() logs to the console and answers with none.
 */
#include "generated/json/json_convert.h"

#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "core/utils/number_util.h"
#include "core/utils/time_utils.h"

#include <QDebug>
#include <QJsonDocument>

#include <cmath>

namespace {

std::unique_ptr<JsonConvert> &holder()
{
    static std::unique_ptr<JsonConvert> convert;
    return convert;
}

} // namespace

JsonConvert &JsonConvert::instance()
{
    if (!holder()) {
        holder() = std::make_unique<JsonConvert>();
    }
    return *holder();
}

void JsonConvert::resetForTest()
{
    // Destroys the registry itself; references taken from instance() earlier are dead afterwards,
    // and the next call starts with no readers.
    holder().reset();
}

const QStringList &JsonConvert::registryOrder()
{
    // The position in this list is the rank by which insertEntry sorts, so moving a name changes
    // the order of convertFuncMap().
    static const QStringList order = {
        QStringLiteral("KycBankInfoSaveEntity"),     QStringLiteral("KycContactInfoSaveEntity"),
        QStringLiteral("KycAddressEntity"),          QStringLiteral("KycImageHistoryDataEntity"),
        QStringLiteral("KycImageHistoryEntity"),     QStringLiteral("KycPersonalCertTypeEntity"),
        QStringLiteral("KycPersonalCertTypePhotos"), QStringLiteral("KycPersonalInfoSaveEntity"),
        QStringLiteral("RiskQuestionEntity"),        QStringLiteral("RiskQuestionAnswers"),
        QStringLiteral("UploadImgEntity"),           QStringLiteral("Security2faCheckEntity"),
        QStringLiteral("Security2faEnableEntity"),   QStringLiteral("SettingsPreEntity"),
        QStringLiteral("CountryAndRegionsEntity"),   QStringLiteral("SignInPinCodeEntity"),
        QStringLiteral("SignUpReqEntity"),           QStringLiteral("BoUsersEntity"),
        QStringLiteral("BoUsersStockAccountInfos"),  QStringLiteral("SettingsPreEntityDesktop"),
    };
    return order;
}

// Keeps the entries sorted by rank whatever the order of registration: KycAddressEntity registered
// after RiskQuestionEntity still goes in front of it.
bool JsonConvert::insertEntry(Entry entry)
{
    const qsizetype rank = registryOrder().indexOf(entry.typeName);
    if (rank < 0) {
        Log::e(QStringLiteral("JsonConvert: ") + entry.typeName + QStringLiteral(" is not a registry type"));
        return false;
    }
    auto position = m_entries.begin();
    // Stops at the first entry that does not rank lower. Ranks are unique, so that entry either
    // has the same name and is replaced, or marks the place to insert.
    while (position != m_entries.end() && registryOrder().indexOf(position->typeName) < rank) {
        ++position;
    }
    if (position != m_entries.end() && position->typeName == entry.typeName) {
        *position = std::move(entry);
    } else {
        m_entries.insert(position, std::move(entry));
    }
    return true;
}

// The pointer leads into the entry vector, so it must not be kept across a registration, which may
// move the entries.
const JsonConvert::Entry *JsonConvert::findEntry(std::type_index type) const
{
    for (const Entry &entry : m_entries) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

bool JsonConvert::isObject(const QVariant &value)
{
    const int typeId = value.metaType().id();
    return typeId == QMetaType::QVariantMap || typeId == QMetaType::QVariantHash;
}

void JsonConvert::debugLine(const QString &text)
{
    // A development aid only: conversion failures of optional members are normal
    // and must not fill the trader's log file.
    qDebug().noquote() << text;
}

QString JsonConvert::valueText(const QVariant &value)
{
    const int typeId = value.metaType().id();
    if (typeId == QMetaType::QString) {
        return value.toString();
    }
    // Reals are handled before the integer branch, whose toLongLong would lose their fraction.
    if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        return NumberFormat::shortest(value.toDouble());
    }
    if (NumberUtil::isNumber(value)) {
        return NumberFormat::integer(value.toLongLong());
    }
    if (typeId == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (typeId == QMetaType::QVariantMap || typeId == QMetaType::QVariantHash ||
        typeId == QMetaType::QVariantList) {
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    }
    return value.toString();
}

std::optional<qint64> JsonConvert::asInteger(const QVariant &value, QString &error)
{
    const QString text = valueText(value);
    // Trying the integer first keeps large values exact: 9007199254740993 read as a double would
    // become 9007199254740992.
    if (const std::optional<qint64> integer = NumberFormat::parseInteger(text)) {
        return integer;
    }
    const std::optional<double> real = NumberFormat::parseDouble(text);
    if (!real) {
        // A text that is no number leaves the error empty, so it gives none without a debug line,
        // unlike a number out of range.
        return std::nullopt;
    }
    // 2^63 itself is out of range, so the bound is exclusive on both sides.
    if (!std::isfinite(*real) || std::abs(*real) >= 9223372036854775808.0) {
        error = text + QStringLiteral(" has no integer value");
        return std::nullopt;
    }
    // The bound above makes this cast well defined; 12.7 gives 12 and -12.7 gives -12.
    return qint64(std::trunc(*real));
}

std::optional<double> JsonConvert::asDouble(const QVariant &value, QString &error)
{
    const QString text = valueText(value);
    const std::optional<double> real = NumberFormat::parseDouble(text);
    if (!real) {
        error = text + QStringLiteral(" is not a number");
    }
    return real;
}

std::optional<QDateTime> JsonConvert::asDateTime(const QVariant &value, QString &error)
{
    const QString text = valueText(value);
    const std::optional<QDateTime> dateTime = TimeUtils::parseDateTime(text);
    if (!dateTime) {
        error = text + QStringLiteral(" is not a date and time");
    }
    return dateTime;
}

// Has no failure result: a text such as "yes", "TRUE" or "2" gives false, not none. Only null
// values, which convert() sorts out beforehand, end as none.
bool JsonConvert::asBool(const QVariant &value)
{
    const QString text = valueText(value);
    if (text == QLatin1String("0") || text == QLatin1String("1")) {
        return text == QLatin1String("1");
    }
    return text == QLatin1String("true");
}
