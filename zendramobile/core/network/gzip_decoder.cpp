/*
 * Turns a response body into text, inflating it first when it starts with the gzip signature. The
 * inflating runs through a fixed buffer block by block, so the size limit is checked as the output
 * grows and not after the fact. Failures come back as an empty optional, with the reason in the
 * error string if the caller passed one.
 */
#include "core/network/gzip_decoder.h"

#include "core/utils/number_format.h"

#include <zlib.h>

bool GzipDecoder::isGzip(const QByteArray &bytes)
{
    // Where char is signed, 0x8B would read as a negative number and not match without the cast.
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

std::optional<QByteArray> GzipDecoder::gunzip(const QByteArray &bytes, qsizetype limit, QString *error)
{
    const auto failWith = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };

    // Zeroed, so zlib uses its default allocators. Once the init has succeeded, each return below
    // calls inflateEnd first, or the stream's state would leak.
    z_stream stream{};
    // 16 + MAX_WBITS: read the gzip header and trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return failWith(QStringLiteral("cannot start inflating"));
    }
    QByteArray out;
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    int status = Z_OK;
    while (true) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // A call that can make no progress, as on empty input, also ends here; zlib may then set
        // no message, hence the substitute text.
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            return failWith(QStringLiteral("damaged gzip body (") +
                            QString::fromLatin1(stream.msg ? stream.msg : "no data") + QLatin1Char(')'));
        }
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // Checked before appending, and out keeps growing across members, so the limit holds for
        // their sum. With a limit of 100000, a second full block makes 131072 and fails.
        if (out.size() + produced > limit) {
            inflateEnd(&stream);
            return failWith(QStringLiteral("gzip body larger than ") + NumberFormat::integer(limit) +
                            QStringLiteral(" bytes"));
        }
        out.append(buffer, produced);
        if (status == Z_STREAM_END) {
            // Several gzip members may follow each other; padding after the last is ignored.
            if (stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B) {
                // Keeps the input position, so the next member is read from where this one ended
                // and is appended to the same output.
                inflateReset(&stream);
                continue;
            }
            break;
        }
        // The input ran out before the end of the stream and this round gave no bytes, as when the
        // body stops right after its header.
        if (stream.avail_in == 0 && produced == 0) {
            inflateEnd(&stream);
            return failWith(QStringLiteral("truncated gzip body"));
        }
    }
    inflateEnd(&stream);
    return out;
}

std::optional<QString> GzipDecoder::decode(const QByteArray &bytes, qsizetype limit, QString *error)
{
    // Plain bytes pass through without a look at the limit, which applies to inflated output.
    if (!isGzip(bytes)) {
        return QString::fromUtf8(bytes);
    }
    const auto inflated = gunzip(bytes, limit, error);
    if (!inflated) {
        return std::nullopt;
    }
    return QString::fromUtf8(*inflated);
}
