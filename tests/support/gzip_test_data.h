#pragma once

#include <QByteArray>

#include <zlib.h>

// A gzip member of the data, as a server would send it; a bomb wants
// Z_BEST_COMPRESSION and memLevel 9 for its ratio.
inline QByteArray gzipForTest(const QByteArray &data, int level = Z_BEST_SPEED, int memLevel = 8)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
