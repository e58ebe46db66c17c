#pragma once

#include "common/storage/access_server.h"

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

    AccessServerModel(QString name, QString ip, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &ip() const { return m_ip; }
    // Half the round trip of the last echo in milliseconds; 0 before the first
    // answer and after a failed echo.
    int ms() const { return m_ms; }
    void setMs(int ms);

    // The trading connection is signed in to this host (UserInfo.hostUrl).
    bool isSelected() const;

    // Bars shown for a latency: 0 none, 5 under 300 ms, 3 under 500 ms, else 1.
    static int signalLevel(int ms);
    // "n/a", "1,234 ms", or "> 2,000 ms" above two seconds.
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
    int m_ms = 0;
};
