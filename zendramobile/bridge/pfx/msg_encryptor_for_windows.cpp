/*
 * Signs a request text by handing the certificate and password given at construction to
 * PFXFileUtilsForWindows and turning the answer into a result; an empty signature becomes a
 * failure with a fixed text, as the detailed reason has already been logged there.
 */
#include "bridge/pfx/msg_encryptor_for_windows.h"

#include "bridge/pfx/pfx_file_utils_for_windows.h"

MsgEncryptorForWindows::MsgEncryptorForWindows(QString signerId, QByteArray pfxData, QString pfxPassword)
    : m_signerId(std::move(signerId))
    , m_pfxData(std::move(pfxData))
    , m_pfxPassword(std::move(pfxPassword))
{}

QCoro::Task<MsgSignResult> MsgEncryptorForWindows::sign(QString message)
{
    if (m_pfxData.isEmpty()) {
        co_return MsgSignResult{false, QStringLiteral("pfx file is empty"), QString()};
    }
    // Copies, so that nothing after the await depends on this signer.
    const QByteArray pfxData = m_pfxData;
    const QString password = m_pfxPassword;
    const QString signature = co_await PFXFileUtilsForWindows::signWithData(message, password, pfxData);
    if (signature.isEmpty()) {
        co_return MsgSignResult{false, QStringLiteral("Signature failed"), QString()};
    }
    co_return MsgSignResult{true, QString(), signature};
}
