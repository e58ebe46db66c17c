#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One stored client certificate, per white-label host and account login. The
// members are in record order (see PFXModelAdapter). This program never fills
// the password, old-password and private-key slots: the certificate password
// is never stored, and the key stays inside the PKCS#12 bytes.
struct PFXModel
{
    std::optional<QString> host;
    std::optional<QString> account;
    QString password;
    QString oldPassword;
    std::optional<QByteArray> privateKey;
    QByteArray pfxData;
    std::optional<QString> reserved1;
    std::optional<QString> reserved2;
    std::optional<QString> fileName;

    bool operator==(const PFXModel &) const = default;
};
