// The certificate functions of the sign-in: a PKCS#12 file of unknown bytes
// is checked against a password, used to sign a message and to decrypt a
// value, as the certificate import and the signed sign-in do with a file the
// trader picked or the server sent.
//
// Input: one byte splitting the rest into the password and the file (the
// byte's value is the password's length), then the password and the file.
// The file's bytes also serve as the value to decrypt (as text), so inputs
// made from a real file reach the decryption with its own key.
#include "fuzz_support.h"

#include "bridge/pfx/cert_lib.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const size_t passwordLength = std::min<size_t>(data[0], size - 1);
    const QString password =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(passwordLength));
    const QByteArray pfx = FuzzSupport::bytes(data + 1 + passwordLength, size - 1 - passwordLength);
    QString error;
    const QString verdict = CertLib::verifyPassword(pfx, password, &error);
    if (verdict != QLatin1String("0") && verdict != QLatin1String("1") && verdict != QLatin1String("2")) {
        __builtin_trap();
    }
    if (verdict == QLatin1String("0")) {
        CertLib::signWithPfx(QStringLiteral("{\"uid\":\"10001\",\"pwd\":\"x\"}"), pfx, password, &error);
        CertLib::decrypt(QString::fromLatin1(pfx.toBase64()), pfx, password, &error);
    }
    CertLib::decrypt(QString::fromLatin1(pfx.left(512)), pfx, password, &error);
    return 0;
}
