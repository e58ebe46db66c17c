/*
 * Holds the latency of one probed host and turns latencies into bars and text, and server replies
 * into host records. A change of latency is announced through msChanged, which lets a row repaint
 * without its list being rebuilt.
 */
#include "business/common/connection/access_server_model.h"

#include "core/utils/string_utils.h"

namespace {

constexpr int kLatencyShownUpTo = 2000;

// A member as text: texts as they are, numbers and flags in their text form;
// null, objects and lists give "".
QString memberText(const QVariantMap &item, QLatin1String key)
{
    // A missing key gives an invalid QVariant, which ends in the default branch as "", the same as
    // null.
    const QVariant value = item.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString();
    case QMetaType::Double:
        return StringUtils::parseToString(value).value_or(QString());
    default:
        return {};
    }
}

} // namespace

AccessServerModel::AccessServerModel(QString name, QString ip, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_ip(std::move(ip))
{}

void AccessServerModel::setMs(int ms)
{
    // An unchanged latency emits nothing, so repeated sweeps with equal results cause no repaints.
    if (m_ms == ms) {
        return;
    }
    m_ms = ms;
    Q_EMIT msChanged(ms);
}

int AccessServerModel::signalLevel(int ms)
{
    if (ms < 0) {
        return 0;
    }
    // The bounds are tested from the slowest down and belong to the slower group: 500 gives 1 bar,
    // 499 and 300 give 3, 299 gives 5.
    if (ms >= 500) {
        return 1;
    }
    if (ms >= 300) {
        return 3;
    }
    return 5;
}

QString AccessServerModel::displayMS(int ms)
{
    if (ms < 0) {
        return QStringLiteral("n/a");
    }
    // Half the round trip rounds down to 0 on a fast local link: measured,
    // not missing.
    if (ms == 0) {
        return QStringLiteral("<1 ms");
    }
    // The limit itself is still shown exactly: 2000 reads "2,000 ms" and 2001 reads "> 2,000 ms".
    if (ms > kLatencyShownUpTo) {
        return QStringLiteral("> ") + StringUtils::getThousandthStyle(qint64(kLatencyShownUpTo)) +
               QStringLiteral(" ms");
    }
    return StringUtils::getThousandthStyle(qint64(ms)) + QStringLiteral(" ms");
}

QList<AccessServer> AccessServerModel::listFromJson(const QVariantMap &reply)
{
    QList<AccessServer> list;
    const QVariant member = reply.value(QStringLiteral("AccessServerList"));
    // A member of another type, or none at all, yields an empty list and not an error, so callers
    // cannot tell it from a reply that lists no servers.
    if (member.typeId() != QMetaType::QVariantList) {
        return list;
    }
    const QVariantList items = member.toList();
    for (const QVariant &item : items) {
        if (item.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap object = item.toMap();
        list.append({memberText(object, QLatin1String("name")), memberText(object, QLatin1String("ip"))});
    }
    return list;
}
