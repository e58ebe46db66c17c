/*
 * Turns the bytes of one sfnt font into a copy that carries another family name. The table
 * directory is parsed first, then the records of the naming table; renaming filters and extends
 * those records, serialises them, and lays out a new file around them with fresh offsets and
 * checksums. Reading the family names back uses the same two parsers, so both directions accept
 * the same input. No state is kept between calls, and data that fails a bounds check ends in an
 * empty result rather than a partly converted font.
 */
#include "res/font_family_renamer.h"

#include <QList>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <tuple>

namespace {

// sfnt layout: an offset table (12 bytes) and one 16-byte record per table.
constexpr int kOffsetTableSize = 12;
constexpr int kTableRecordSize = 16;
constexpr quint32 kTagName = 0x6E616D65; // 'name'
constexpr quint32 kTagHead = 0x68656164; // 'head'
constexpr int kHeadChecksumAdjustment = 8;
// The 32-bit sum of a finished font equals this constant: the adjustment in 'head' is the constant
// minus the sum taken while that field is 0.
constexpr quint32 kChecksumMagic = 0xB1B0AFBA;

// Name ids replaced by the new naming: family, unique id, full name,
// PostScript name, typographic family and subfamily, compatible full name, WWS
// family and subfamily, variations PostScript prefix. The subfamily (2, the
// style such as "Bold") stays as shipped.
constexpr std::array<quint16, 10> kReplacedNameIds{1, 3, 4, 6, 16, 17, 18, 21, 22, 25};

// One directory entry. The stored checksum is left out because renaming computes every table's sum
// again.
struct TableRecord
{
    quint32 tag = 0;
    quint32 offset = 0;
    quint32 length = 0;
};

// One naming record with its text cut out of the storage area. The bytes stay in the encoding of
// their platform, so kept records are written back unchanged.
struct NameRecord
{
    quint16 platformId = 0;
    quint16 encodingId = 0;
    quint16 languageId = 0;
    quint16 nameId = 0;
    QByteArray text;
};

// Does no bounds check: the caller must have made sure that offset + 2 bytes lie inside the data.
// The same holds for read32 with 4 bytes.
quint16 read16(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint16>(data.constData() + offset);
}

quint32 read32(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Adds the data up as big-endian 32-bit words, wrapping modulo 2^32 as the format defines. Zero
// bytes fill the last word of a copy, so 5 bytes are summed as two words and the argument keeps
// its length.
quint32 checksum(const QByteArray &data)
{
    QByteArray padded = data;
    while (padded.size() % 4 != 0) {
        padded.append('\0');
    }
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        sum += read32(padded, i);
    }
    return sum;
}

// Fills the list in directory order. On false the list may already hold the entries read before
// the bad one, so callers drop it.
bool readTables(const QByteArray &font, QList<TableRecord> &tables)
{
    if (font.size() < kOffsetTableSize) {
        return false;
    }
    const quint32 version = read32(font, 0);
    // TrueType outlines, CFF outlines ('OTTO') or the old Apple 'true'; a
    // collection ('ttcf') holds several fonts and is not handled here.
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) {
        return false;
    }
    const int count = read16(font, 4);
    // The whole directory must be present before the loop reads it: 10 tables need 12 + 10 * 16 =
    // 172 bytes.
    if (font.size() < kOffsetTableSize + qsizetype(count) * kTableRecordSize) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const qsizetype at = kOffsetTableSize + qsizetype(i) * kTableRecordSize;
        TableRecord record{read32(font, at), read32(font, at + 8), read32(font, at + 12)};
        // Checked here once, so later cuts by offset and length get the full table. Both values
        // are widened before the addition; in 64-bit arithmetic an offset of 0xFFFFFFFF plus a
        // length of 2 does not wrap round to 1.
        if (qsizetype(record.offset) + qsizetype(record.length) > font.size()) {
            return false;
        }
        tables.append(record);
    }
    return true;
}

// Expects the naming table alone, since its offsets count from the table's own start. After a
// 6-byte header come 12-byte records, then the texts they point to. As in readTables, false can
// leave a partly filled list.
bool readNames(const QByteArray &table, QList<NameRecord> &names)
{
    if (table.size() < 6) {
        return false;
    }
    const int count = read16(table, 2);
    const int storage = read16(table, 4);
    if (table.size() < 6 + qsizetype(count) * 12) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + qsizetype(i) * 12;
        NameRecord record{
            read16(table, at), read16(table, at + 2), read16(table, at + 4), read16(table, at + 6), {}};
        const qsizetype length = read16(table, at + 8);
        // A record's text offset counts from the storage area, not from the table: with storage at
        // 66 and a record offset of 10 the text starts at byte 76.
        const qsizetype offset = storage + read16(table, at + 10);
        if (offset + length > table.size()) {
            return false;
        }
        record.text = table.mid(offset, length);
        names.append(record);
    }
    return true;
}

// QString already holds UTF-16, so each code unit becomes two bytes, high byte first: "A" gives 00
// 41. A character outside the BMP goes out as its surrogate pair.
QByteArray utf16BigEndian(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        append16(out, c.unicode());
    }
    return out;
}

// Works on its own copy of the list, because the format wants records ordered by platform,
// encoding, language and name id, and new ones arrive at the end.
QByteArray buildNameTable(QList<NameRecord> names)
{
    std::sort(names.begin(), names.end(), [](const NameRecord &a, const NameRecord &b) {
        return std::tie(a.platformId, a.encodingId, a.languageId, a.nameId) <
               std::tie(b.platformId, b.encodingId, b.languageId, b.nameId);
    });
    QByteArray header;
    QByteArray storage;
    append16(header, 0);
    append16(header, quint16(names.size()));
    // Start of the storage area, right behind the records: 5 records give 6 + 5 * 12 = 66.
    append16(header, quint16(6 + names.size() * 12));
    for (const NameRecord &record : names) {
        append16(header, record.platformId);
        append16(header, record.encodingId);
        append16(header, record.languageId);
        append16(header, record.nameId);
        append16(header, quint16(record.text.size()));
        // Must be read before the text is appended, while the size is still this text's start.
        append16(header, quint16(storage.size()));
        storage.append(record.text);
    }
    return header + storage;
}

} // namespace

QByteArray FontFamilyRenamer::rename(const QByteArray &font, const QString &family)
{
    QList<TableRecord> tables;
    if (family.isEmpty() || !readTables(font, tables)) {
        return {};
    }
    const auto nameTable = std::find_if(tables.cbegin(), tables.cend(),
                                        [](const TableRecord &table) { return table.tag == kTagName; });
    if (nameTable == tables.cend()) {
        return {};
    }
    QList<NameRecord> names;
    if (!readNames(font.mid(nameTable->offset, nameTable->length), names)) {
        return {};
    }
    // Goes by name id alone, so old names disappear for every platform and language and none can
    // compete with the new family.
    names.removeIf([](const NameRecord &record) {
        return std::find(kReplacedNameIds.cbegin(), kReplacedNameIds.cend(), record.nameId) !=
               kReplacedNameIds.cend();
    });
    // Windows platform, Unicode BMP, US English: what FreeType and fontconfig read first.
    const QString postScriptName = QString(family).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QList<std::pair<quint16, QString>> ours{
        {1, family}, {2, QStringLiteral("Regular")}, {3, postScriptName}, {4, family}, {6, postScriptName}};
    for (const auto &[nameId, text] : ours) {
        names.append({3, 1, 0x0409, nameId, utf16BigEndian(text)});
    }

    // Lay the tables out again in their original order, each on a 4-byte
    // boundary, with the new naming table in place of the old one.
    QList<QByteArray> contents;
    for (const TableRecord &table : tables) {
        contents.append(table.tag == kTagName ? buildNameTable(names) : font.mid(table.offset, table.length));
    }
    const qsizetype headerSize = kOffsetTableSize + tables.size() * kTableRecordSize;
    // The first 12 bytes can be reused as they are: version, table count and the search fields
    // derived from the count do not change.
    QByteArray out = font.left(kOffsetTableSize);
    QByteArray body;
    qsizetype headOffset = -1;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        QByteArray content = contents.at(i);
        if (tables.at(i).tag == kTagHead && content.size() >= kHeadChecksumAdjustment + 4) {
            // The whole-font checksum is written last; the table's own sum counts it as 0.
            qToBigEndian<quint32>(0, content.data() + kHeadChecksumAdjustment);
            // Position of 'head' in the finished file, taken before its content joins the body. It
            // stays -1 without a usable 'head', and the final adjustment is then skipped.
            headOffset = headerSize + body.size();
        }
        append32(out, tables.at(i).tag);
        append32(out, checksum(content));
        append32(out, quint32(headerSize + body.size()));
        // The length without padding. The header size, 12 + 16 * n, is itself a multiple of 4, so
        // padding the body alone aligns every table in the file.
        append32(out, quint32(content.size()));
        body.append(content);
        while (body.size() % 4 != 0) {
            body.append('\0');
        }
    }
    out.append(body);
    // Has to come last, since the sum covers the directory and all tables. A sum of 0xB1B0AFB0
    // would store 0x0000000A.
    if (headOffset >= 0) {
        qToBigEndian<quint32>(kChecksumMagic - checksum(out),
                              out.data() + headOffset + kHeadChecksumAdjustment);
    }
    return out;
}

QStringList FontFamilyRenamer::familyNames(const QByteArray &font)
{
    QList<TableRecord> tables;
    if (!readTables(font, tables)) {
        return {};
    }
    QStringList result;
    for (const TableRecord &table : tables) {
        if (table.tag != kTagName) {
            continue;
        }
        QList<NameRecord> names;
        if (!readNames(font.mid(table.offset, table.length), names)) {
            return {};
        }
        for (const NameRecord &record : names) {
            // Only Windows-platform records are decoded, as their text is read as UTF-16; other
            // platforms may use single-byte encodings.
            if (record.nameId != 1 || record.platformId != 3) {
                continue;
            }
            QString text;
            // An odd last byte is ignored: 5 bytes give two characters.
            for (qsizetype i = 0; i + 1 < record.text.size(); i += 2) {
                text.append(QChar(read16(record.text, i)));
            }
            // The same family is often recorded once per language; it is listed once, in the order
            // of first appearance.
            if (!result.contains(text)) {
                result.append(text);
            }
        }
    }
    return result;
}
