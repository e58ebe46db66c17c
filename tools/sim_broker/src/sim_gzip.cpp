/*
 * Packs byte arrays into gzip and unpacks them again through zlib. Unpacking first looks for the
 * two-byte gzip mark, so plain or empty data is turned away before zlib sees it, and the output is
 * capped while it grows. The methods keep no state between calls.
 */
#include "sim_gzip.h"

#include <zlib.h>

bool SimGzip::isGzip(const QByteArray &data)
{
    return data.size() >= 2 && quint8(data[0]) == 0x1F && quint8(data[1]) == 0x8B;
}

QByteArray SimGzip::compress(const QByteArray &data)
{
    z_stream zs{};
    // 15 + 16: zlib writes a gzip header and trailer instead of the zlib ones.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    QByteArray out;
    // deflateBound is the worst case for this input, so the single Z_FINISH call below has room to
    // end the stream; the surplus is cut off once total_out is known.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))) + 32);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        return {};
    }
    out.resize(written);
    return out;
}

std::optional<QByteArray> SimGzip::decompress(const QByteArray &data, qsizetype maxSize)
{
    if (!isGzip(data)) {
        return std::nullopt;
    }
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) {
        return std::nullopt;
    }
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
        // Checked after each chunk of at most 16384 bytes, so a small input that inflates hugely
        // is stopped no more than one chunk past `maxSize`.
        if (out.size() > maxSize) {
            inflateEnd(&zs);
            return std::nullopt;
        }
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            // Truncated stream: no more input and inflate wants more.
            inflateEnd(&zs);
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    return out;
}
