#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

struct z_stream_s;

// A gzip reader that keeps one zlib stream for its whole life and resets it
// between bodies, so a connection does not set up and tear down zlib's state
// for every compressed frame. Several gzip members may follow each other;
// padding after the last is ignored. A body that does not begin with the gzip
// magic is refused before anything is inflated.
class GzipInflater
{
public:
    GzipInflater();
    ~GzipInflater();
    GzipInflater(const GzipInflater &) = delete;
    GzipInflater &operator=(const GzipInflater &) = delete;

    static bool isGzip(QByteArrayView bytes)
    {
        return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
    }

    // The inflated bytes; none (with the reason in `error`) for a body that is
    // not gzip, is damaged or truncated, or inflates beyond `limit` bytes.
    std::optional<QByteArray> inflate(QByteArrayView bytes, qsizetype limit, QString *error = nullptr);
    // The bytes the last inflate() produced, whether it succeeded or not: the
    // work it cost.
    qsizetype lastProduced() const { return m_lastProduced; }

private:
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ready = false;
    qsizetype m_lastProduced = 0;
    QByteArray m_out;
};
