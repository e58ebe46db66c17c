/*
 * Converts between enum members, server codes and texts through one constant table per server
 * family. A member's numeric value is the index of its row, so errCode and errText are plain array
 * reads and the rows must stay in member order. In the other direction the native table is scanned
 * and the MT table is searched by halves; a code with no row becomes the family's unknown member.
 */
#include "zendra_mds/business/korrin_err_code.h"

#include <array>

namespace {

struct ErrCodeEntry
{
    int code;
    const char *text;
};

// Korrin6ErrCode by member order. certificateExpired is 123.
constexpr std::array<ErrCodeEntry, 37> kKorrin6 = {{
    {0, "everything is OK"},
    {1, "unknown error"},
    {2, "internal error"},
    {3, "server is not ready"},
    {4, "exception occurred"},
    {5, "unsupported message"},
    {6, "broken message"},
    {7, "wrong value in the message"},
    {8, "permission violation"},
    {9, "operation timeout"},
    {10, "the user is temporary blocked"},
    {11, "the user is permanently blocked"},
    {12, "disconnected"},
    {13, "Password has been changed."},
    {14, "the user is deleted"},
    {15, "the account is disabled"},
    {16, "invalid password"},
    {17, "invalid session token"},
    {18, "invalid verification code"},
    {19, "invalid password"},
    {33, "password expired"},
    {106001, "Failed to get the account's setting info."},
    {106002, "Failed to get the account's value info."},
    {106003, "Failed to get the symbol info."},
    {109001, "Invalid trade command."},
    {109002, "Invalid symbol."},
    {109003, "Invalid price."},
    {109004, "Invalid volume."},
    {114001, "New order"},
    {114002, "Not enough margin."},
    {118003, "Rejected."},
    {120, "Signature is required"},
    {121, "Certificate is missing"},
    {122, "Certificate is invalid"},
    {123, "Certificate is expired"},
    {124, "Signature is invalid"},
    {125, "Signature is not supported"},
}};

#define ZENDRA_MT_ERR_ENTRY(member, code, text) {code, text},
// Expands the same list that builds the enum, so row and member cannot drift apart:
// MT_INVALIDNTSPWD is member 16, and row 16 holds code 19.
constexpr ErrCodeEntry kKorrinMT[] = {ZENDRA_KORRIN_MT_ERR_CODES(ZENDRA_MT_ERR_ENTRY)};
#undef ZENDRA_MT_ERR_ENTRY

constexpr int kKorrinMTCount = int(sizeof kKorrinMT / sizeof kKorrinMT[0]);

} // namespace

int errCode(Korrin6ErrCode member)
{
    return kKorrin6[size_t(member)].code;
}

QString errText(Korrin6ErrCode member)
{
    return QString::fromLatin1(kKorrin6[size_t(member)].text);
}

Korrin6ErrCode korrin6ErrCodeFrom(qint64 code)
{
    // A full scan, because codes do not rise throughout this table: 118003 is followed by 120.
    for (size_t i = 0; i < kKorrin6.size(); ++i) {
        if (kKorrin6[i].code == code) {
            return Korrin6ErrCode(int(i));
        }
    }
    return Korrin6ErrCode::unknown;
}

int errCode(KorrinMTErrCode member)
{
    return kKorrinMT[int(member)].code;
}

QString errText(KorrinMTErrCode member)
{
    return QString::fromLatin1(kKorrinMT[int(member)].text);
}

KorrinMTErrCode korrinMTErrCodeFrom(qint64 code)
{
    // The table is in ascending code order.
    int low = 0;
    // Must be signed: for a code below 0 it ends at -1, which stops the loop.
    int high = kKorrinMTCount - 1;
    while (low <= high) {
        // With 215 rows the first mid is 107 (code 5007); looking for 2001 lowers high to 106, and
        // the next mid, 53, is the match.
        const int mid = (low + high) / 2;
        if (kKorrinMT[mid].code == code) {
            return KorrinMTErrCode(mid);
        }
        if (kKorrinMT[mid].code < code) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return KorrinMTErrCode::UNKNOWN_ERR;
}

int korrinMTErrCodeCount()
{
    return kKorrinMTCount;
}
