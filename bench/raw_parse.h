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

} // namespace RawParse
