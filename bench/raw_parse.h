#pragma once

// The references the benchmark programs set beside their paths: a bare
// simdjson parse of the frames' JSON texts, and for gzip frames an inflate
// (one reused stream) followed by the parse.
#include <QByteArray>
#include <QList>

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace RawParse {

inline void parseTexts(benchmark::State &state, const QList<QByteArray> &texts, qint64 itemsPerRound)
{
    simdjson::dom::parser parser;
    std::vector<std::string> padded;
    for (const QByteArray &text : texts) {
        padded.emplace_back(text.constData(), size_t(text.size()));
    }
    for (auto _ : state) {
        for (const std::string &text : padded) {
            simdjson::dom::element element;
            if (parser.parse(text).get(element)) {
                state.SkipWithError("parse failed");
            }
            benchmark::DoNotOptimize(element);
        }
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRound);
}

// Inflating alone costs more than parsing the inflated text.
inline void inflateAndParse(benchmark::State &state, const QList<QByteArray> &frames, qint64 itemsPerRound)
{
    simdjson::dom::parser parser;
    z_stream stream{};
    inflateInit2(&stream, 15 + 16);
    std::string text;
    for (auto _ : state) {
        for (const QByteArray &frame : frames) {
            inflateReset(&stream);
            text.resize(size_t(frame.size()) * 20 + simdjson::SIMDJSON_PADDING);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(frame.constData()));
            stream.avail_in = uInt(frame.size());
            stream.next_out = reinterpret_cast<Bytef *>(text.data());
            stream.avail_out = uInt(text.size() - simdjson::SIMDJSON_PADDING);
            if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
                state.SkipWithError("inflate failed");
                break;
            }
            simdjson::dom::element element;
            if (parser.parse(text.data(), size_t(stream.total_out), false).get(element)) {
                state.SkipWithError("parse failed");
            }
            benchmark::DoNotOptimize(element);
        }
    }
    inflateEnd(&stream);
    state.SetItemsProcessed(state.iterations() * itemsPerRound);
}

// One round of the reference at a time, for a benchmark that alternates it
// with the path it measures: a bare parse of every text, or for compressed
// frames an inflate (one reused stream) and a parse.
class Round
{
public:
    Round(const QList<QByteArray> &frames, bool inflate)
        : m_frames(frames)
        , m_inflate(inflate)
    {
        inflateInit2(&m_stream, 15 + 16);
    }
    ~Round() { inflateEnd(&m_stream); }
    Round(const Round &) = delete;
    Round &operator=(const Round &) = delete;

    // False when a frame does not inflate or parse.
    bool run()
    {
        for (const QByteArray &frame : m_frames) {
            const char *text = frame.constData();
            size_t length = size_t(frame.size());
            if (m_inflate) {
                inflateReset(&m_stream);
                m_text.resize(size_t(frame.size()) * 20 + simdjson::SIMDJSON_PADDING);
                m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(frame.constData()));
                m_stream.avail_in = uInt(frame.size());
                m_stream.next_out = reinterpret_cast<Bytef *>(m_text.data());
                m_stream.avail_out = uInt(m_text.size() - simdjson::SIMDJSON_PADDING);
                if (inflate(&m_stream, Z_FINISH) != Z_STREAM_END) {
                    return false;
                }
                text = m_text.data();
                length = size_t(m_stream.total_out);
            }
            simdjson::dom::element element;
            // Copied into the parser's padded buffer, as the client's reader does.
            if (m_parser.parse(text, length, true).get(element)) {
                return false;
            }
            benchmark::DoNotOptimize(element);
        }
        return true;
    }

private:
    QList<QByteArray> m_frames;
    bool m_inflate;
    simdjson::dom::parser m_parser;
    z_stream m_stream{};
    std::string m_text;
};

} // namespace RawParse
