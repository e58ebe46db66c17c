/*
 * Inflates gzip bodies into one growing array, either in a single call or in slices bounded by an
 * output budget. start() sets the limit and clears the counters, resume() is repeated while it
 * answers More, and take() hands over the result after Done. Between slices the zlib stream keeps
 * its decoding state while m_inUsed and m_produced mark the places in input and output, so each
 * resume() needs the same whole body again.
 */
#include "zendra_mds/util/gzip_inflater.h"

#include "core/utils/number_format.h"

#include <zlib.h>

#include <utility>

namespace {

// 16 + MAX_WBITS: read the gzip header and trailer.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
constexpr qsizetype kFirstChunk = 4 * 1024;

} // namespace

GzipInflater::GzipInflater()
    : m_stream(std::make_unique<z_stream_s>())
{
    *m_stream = z_stream_s{};
    // The outcome is kept, not reported: resume() fails a body when it is false, and the
    // destructor ends only a stream that was set up.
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
    start(limit);
    // A budget of limit + 1 reaches the ceiling, where the body counts as too large, so More
    // cannot come back here.
    if (resume(bytes, limit + 1, error) != Progress::Done) {
        cancel();
        return std::nullopt;
    }
    return take();
}

void GzipInflater::start(qsizetype limit)
{
    m_active = true;
    m_limit = limit;
    m_inUsed = 0;
    m_produced = 0;
    m_lastProduced = 0;
    m_out = QByteArray();
}

void GzipInflater::cancel()
{
    m_active = false;
    m_out = QByteArray();
}

QByteArray GzipInflater::take()
{
    return std::exchange(m_out, QByteArray());
}

GzipInflater::Progress GzipInflater::resume(QByteArrayView bytes, qsizetype budget, QString *error)
{
    const auto failWith = [this, error](const QString &reason) {
        if (error) {
            *error = reason;
        }
        m_active = false;
        m_out = QByteArray();
        return Progress::Failed;
    };
    if (!m_active) {
        return failWith(QStringLiteral("no body under way"));
    }
    z_stream_s &stream = *m_stream;
    // Nothing read or written yet marks the first slice; start() leaves the zlib stream alone, so
    // it is reset here, which reuses its memory from one body to the next.
    if (m_inUsed == 0 && m_produced == 0) {
        if (!isGzip(bytes)) {
            return failWith(QStringLiteral("no gzip header"));
        }
        if (!m_ready) {
            return failWith(QStringLiteral("cannot start inflating"));
        }
        inflateReset(&stream);
        // The output grows in place: a few times the input first, doubled
        // when full, up to one byte beyond the limit, which tells a body of
        // exactly `limit` bytes from a larger one.
        m_out.resize(qMin(m_limit + 1, qMax(kFirstChunk, bytes.size() * 4)));
    }
    const auto tooLarge = [this, &failWith] {
        return failWith(QStringLiteral("gzip body larger than ") + NumberFormat::integer(m_limit) +
                        QStringLiteral(" bytes"));
    };
    const qsizetype ceiling = m_limit + 1;
    // With a limit of 100 and 40 bytes produced, a budget of 30 stops at 70 and one of 61 or more
    // at the ceiling, 101. Comparing before adding keeps a huge budget from overflowing.
    const qsizetype stopAt =
        budget >= ceiling - m_produced ? ceiling : m_produced + qMax<qsizetype>(0, budget);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data() + m_inUsed));
    stream.avail_in = uInt(bytes.size() - m_inUsed);
    const auto progress = [this, &stream, bytes] {
        m_inUsed = bytes.size() - qsizetype(stream.avail_in);
    };
    while (true) {
        if (m_produced == m_out.size()) {
            if (m_out.size() >= ceiling) {
                return tooLarge();
            }
            // Growing may move the array, so next_out is set afresh in each round.
            m_out.resize(qMin(ceiling, m_out.size() * 2));
        }
        if (m_produced >= stopAt) {
            progress();
            return Progress::More;
        }
        const qsizetype room = qMin(m_out.size(), stopAt) - m_produced;
        stream.next_out = reinterpret_cast<Bytef *>(m_out.data() + m_produced);
        stream.avail_out = uInt(room);
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype before = m_produced;
        m_produced += room - qsizetype(stream.avail_out);
        m_lastProduced = m_produced;
        if (m_produced > m_limit) {
            return tooLarge();
        }
        if (status == Z_STREAM_END) {
            // Several gzip members may follow each other; padding after the last is ignored.
            if (stream.avail_in >= 2 && stream.next_in[0] == 0x1F && stream.next_in[1] == 0x8B) {
                // The next member is appended to the same output, so the limit holds for all
                // members together.
                inflateReset(&stream);
                continue;
            }
            break;
        }
        // Z_BUF_ERROR means that no progress was possible, not damage; the check below decides
        // whether the input has run out.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            return failWith(QStringLiteral("damaged gzip body (") +
                            QString::fromLatin1(stream.msg ? stream.msg : "no data") + QLatin1Char(')'));
        }
        // The whole body was given, so used-up input without new output or an end mark means the
        // rest is missing.
        if (stream.avail_in == 0 && m_produced == before) {
            return failWith(QStringLiteral("truncated gzip body"));
        }
    }
    progress();
    m_out.truncate(m_produced);
    m_active = false;
    return Progress::Done;
}
