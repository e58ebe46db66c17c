#pragma once

#include "core/storage/access_server.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// One row of the access-server prober: a host with its last measured
// latency. The name "default" marks the white-label host itself.
class AccessServerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int ms READ ms NOTIFY msChanged)
public:
    static inline const QString kDefaultName = QStringLiteral("default");
    // The latency of a host not measured yet, whose last echo failed, or
    // that could not be probed (no signed-in trading connection).
    static constexpr int kNotMeasured = -1;

    AccessServerModel(QString name, QString ip, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &ip() const { return m_ip; }
    // Half the round trip of the last echo in milliseconds (0 on a fast
    // loopback); kNotMeasured before the first answer, after a failed echo
    // and while no echo can be sent.
    int ms() const { return m_ms; }
    bool isMeasured() const { return m_ms >= 0; }
    void setMs(int ms);

    // Bars shown for a latency: 0 none (not measured), 5 under 300 ms, 3
    // under 500 ms, else 1.
    static int signalLevel(int ms);
    // "n/a" when not measured, "<1 ms" for a measured 0, "1,234 ms", or
    // "> 2,000 ms" above two seconds.
    static QString displayMS(int ms);

    // The "AccessServerList" member of a login reply or of a
    // "GetAccessServerInfo" answer: one record per object item ("ip", "name";
    // a missing or null member is ""), other items skipped, no list when the
    // member is missing or not a list.
    static QList<AccessServer> listFromJson(const QVariantMap &reply);

Q_SIGNALS:
    void msChanged(int ms);

private:
    QString m_name;
    QString m_ip;
    int m_ms = kNotMeasured;
};
