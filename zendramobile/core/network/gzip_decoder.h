#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Response decoding of the HTTP layer: gzip bodies (those beginning with
// 0x1F 0x8B) are inflated, then the bytes are read as UTF-8 with malformed
// sequences replaced. Inflating stops at a size limit, so a small compressed
// body cannot expand without bound.
class GzipDecoder
{
public:
    static constexpr qsizetype kDefaultLimit = 64 * 1024 * 1024;

    static bool isGzip(const QByteArray &bytes);
    // The inflated bytes of every gzip member; none (with the reason) for a
    // damaged stream or one that grows beyond limit.
    static std::optional<QByteArray> gunzip(const QByteArray &bytes, qsizetype limit = kDefaultLimit,
                                            QString *error = nullptr);
    // The body as text: inflated first when it is gzip; none when inflating fails.
    static std::optional<QString> decode(const QByteArray &bytes, qsizetype limit = kDefaultLimit,
                                         QString *error = nullptr);
};
