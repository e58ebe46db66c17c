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
    // work it cost. For a body inflated a slice at a time: all its slices so far.
    qsizetype lastProduced() const { return m_lastProduced; }

    // The same a slice at a time, so a large body need not be inflated in one
    // go: start() a body, then resume() with the same bytes until it answers
    // Done (take() the text) or Failed (the reason in `error`). Each call
    // inflates at most `budget` bytes more.
    enum class Progress { More, Done, Failed };
    void start(qsizetype limit);
    Progress resume(QByteArrayView bytes, qsizetype budget, QString *error = nullptr);
    QByteArray take();
    // A body was started and is not done yet.
    bool inProgress() const { return m_active; }
    // Drops the body under way.
    void cancel();

private:
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ready = false;
    bool m_active = false;
    qsizetype m_lastProduced = 0;
    qsizetype m_limit = 0;
    // Input used and bytes produced so far of the body under way.
    qsizetype m_inUsed = 0;
    qsizetype m_produced = 0;
    QByteArray m_out;
};
