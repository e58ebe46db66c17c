/*
 * Turns a PFXModel into nine stream values and back, encrypting four of them on the way. write
 * passes the plain texts through nullable and the protected ones through seal or sealBytes; read
 * takes the nine in the same order and undoes each step with optionalText, open or openBytes. The
 * order and the field name used for each slot must match on both sides, or stored records no
 * longer read back.
 */
#include "bridge/pfx/pfx_model_adapter.h"

#include "core/storage/database_manager.h"
#include "core/utils/aes_utils.h"
#include "core/utils/log_utils.h"

namespace {

// Keeps absent and empty apart in the stream: absent gives a null string, while a present but null
// text is made empty and non-null, so optionalText later returns it as present.
QString nullable(const std::optional<QString> &text)
{
    return text ? (text->isNull() ? QString(QLatin1String("")) : *text) : QString();
}

std::optional<QString> optionalText(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// ok is only ever set to false, so one flag can collect the outcome of several calls in a row.
QString seal(const QString &plain, QLatin1String field, bool *ok)
{
    if (plain.isEmpty()) {
        return QString(QLatin1String(""));
    }
    const QString sealed = AESUtils::encryptAes(field, plain);
    if (sealed.isEmpty()) {
        *ok = false;
    }
    return sealed;
}

QString sealBytes(const QByteArray &plain, QLatin1String field, bool *ok)
{
    return seal(QString::fromLatin1(plain.toBase64()), field, ok);
}

QString open(const QString &sealed, QLatin1String field)
{
    return sealed.isEmpty() ? QString() : AESUtils::decryptAes(sealed, field);
}

QByteArray openBytes(const QString &sealed, QLatin1String field)
{
    const QString base64 = open(sealed, field);
    // Decoding is strict, so one bad character gives an empty array, not a partly decoded
    // certificate.
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

} // namespace

bool PFXModelAdapter::registerWithStore()
{
    return DatabaseManager::registerAdapter(std::make_shared<PFXModelAdapter>());
}

void PFXModelAdapter::write(QDataStream &out, const PFXModel &model) const
{
    bool sealed = true;
    out << nullable(model.host) << nullable(model.account) << seal(model.password, kPasswordField, &sealed)
        << seal(model.oldPassword, kOldPasswordField, &sealed)
        << sealBytes(model.privateKey.value_or(QByteArray()), kPrivateKeyField, &sealed)
        << sealBytes(model.pfxData, kPfxDataField, &sealed) << nullable(model.reserved1)
        << nullable(model.reserved2) << nullable(model.fileName);
    if (!sealed) {
        Log::e(QStringLiteral(
            "PFXModelAdapter: a certificate field cannot be sealed; the record is not written"));
        // write returns nothing, so the stream status carries the failure to the caller.
        out.setStatus(QDataStream::WriteFailed);
    }
}

PFXModel PFXModelAdapter::read(QDataStream &in) const
{
    QString host, account, password, oldPassword, privateKey, pfxData, reserved1, reserved2, fileName;
    in >> host >> account >> password >> oldPassword >> privateKey >> pfxData >> reserved1 >> reserved2 >>
        fileName;
    PFXModel model;
    model.host = optionalText(host);
    model.account = optionalText(account);
    model.password = open(password, kPasswordField);
    model.oldPassword = open(oldPassword, kOldPasswordField);
    model.privateKey = openBytes(privateKey, kPrivateKeyField);
    model.pfxData = openBytes(pfxData, kPfxDataField);
    model.reserved1 = optionalText(reserved1);
    model.reserved2 = optionalText(reserved2);
    model.fileName = optionalText(fileName);
    return model;
}
