#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// A member of a back-office answer that holds a whole number ("code",
// "status"); integral reals count, anything else is none.
std::optional<qint64> backOfficeWholeMember(const QVariantMap &body, const QString &key);
