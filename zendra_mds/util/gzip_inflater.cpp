#include "zendra_mds/util/gzip_inflater.h"

#include "core/utils/number_format.h"

#include <zlib.h>

namespace {

// 16 + MAX_WBITS: read the gzip header and trailer.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr qsizetype kFirstChunk = 4 * 1024;

} // namespace

GzipInflater::GzipInflater()
    : m_stream(std::make_unique<z_stream_s>())
{
    *m_stream = z_stream_s{};
    m_ready = inflateInit2(m_stream.get(), kGzipWindowBits) == Z_OK;
}

GzipInflater::~GzipInflater()
{
    if (m_ready) {
        inflateEnd(m_stream.get());
    }
}

std::optional<QByteArray> GzipInflater::inflate(QByteArrayView bytes, qsizetype limit, QString *error)
{
    m_lastProduced = 0;
    const auto failWith = [error](const QString &reason) -> std::optional<QByteArray> {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    if (!isGzip(bytes)) {
        return failWith(QStringLiteral("no gzip header"));
    }
    if (!m_ready) {
        return failWith(QStringLiteral("cannot start inflating"));
    }
    z_stream_s &stream = *m_stream;
    inflateReset(&stream);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());

    // The output grows in place: a few times the input first, doubled when
    // full, up to one byte beyond the limit, which tells a body of exactly
    // `limit` bytes from a larger one.
    const qsizetype ceiling = limit + 1;
    qsizetype capacity = qMin(ceiling, qMax(kFirstChunk, bytes.size() * 4));
    QByteArray out(capacity, Qt::Uninitialized);
    qsizetype produced = 0;
    while (true) {
        if (produced == capacity) {
            if (capacity >= ceiling) {
                return failWith(QStringLiteral("gzip body larger than ") + NumberFormat::integer(limit) +
                                QStringLiteral(" bytes"));
            }
            capacity = qMin(ceiling, capacity * 2);
            out.resize(capacity);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream.avail_out = uInt(capacity - produced);
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype before = produced;
        produced = capacity - qsizetype(stream.avail_out);
        m_lastProduced = produced;
        if (produced > limit) {
            return failWith(QStringLiteral("gzip body larger than ") + NumberFormat::integer(limit) +
                            QStringLiteral(" bytes"));
        }
        if (status == Z_STREAM_END) {
            // Several gzip members may follow each other; padding after the last is ignored.
            if (stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B) {
                inflateReset(&stream);
                continue;
            }
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return failWith(QStringLiteral("damaged gzip body (") +
                            QString::fromLatin1(stream.msg ? stream.msg : "no data") + QLatin1Char(')'));
        }
        if (stream.avail_in == 0 && produced == before) {
            return failWith(QStringLiteral("truncated gzip body"));
        }
    }
    out.truncate(produced);
    return out;
}
