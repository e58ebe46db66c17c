/*
 * Compresses a buffer into one complete gzip member in memory with a single zlib call, for tests
 * that need a compressed body.
 */
#pragma once

#include <QByteArray>

#include <zlib.h>

// A gzip member of the data, as a server would send it.
inline QByteArray gzipForTest(const QByteArray &data)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of the zlib
    // ones.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size for these settings, so one Z_FINISH call can finish;
    // the resize below then cuts the buffer to the bytes written.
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
