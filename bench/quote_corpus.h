/*
 * Builds JSON messages by joining byte strings, with no shared state between the functions. Names
 * from symbolNames feed symbolList and quoteFrames; the frames can then go through batched, and a
 * frame or a batch through gzip. The price walk uses a fixed seed, so equal arguments give equal
 * frames from run to run.
 */
#pragma once

// Recorded-looking quote frames for the benchmark programs: symbol lists and
// level-1 and level-2 quotes of both dialects, single, in "MsgAry" batches and
// gzip-compressed.
#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>

#include <zlib.h>

#include <algorithm>

namespace QuoteCorpus {

// `count` symbol names of a dialect: native "S0001/USD", MT "S0001USD".
inline QStringList symbolNames(bool mt, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Padding is a minimum width: index 0 gives "0001", index 9999 gives "10000" uncut.
        const QString number = QString::number(i + 1).rightJustified(4, QLatin1Char('0'));
        names << QStringLiteral("S") + number + (mt ? QStringLiteral("USD") : QStringLiteral("/USD"));
    }
    return names;
}

inline QByteArray symbolList(bool mt, const QStringList &names)
{
    QByteArray list =
        mt ? "{\"MT\":\"SymList\",\"ConSymbolAry\":[" : "{\"MT\":\"SymListReq\",\"CfgSymAry\":[";
    for (qsizetype i = 0; i < names.size(); ++i) {
        list += i ? "," : "";
        // Names go in without JSON escaping, so they must not contain quotes or backslashes.
        list += mt ? "{\"sym\":\"" + names[i].toUtf8() +
                         "\",\"digits\":5,\"contract_size\":100000,\"lot_min\":1,\"lot_max\":100,\"type\":0}"
                   : "{\"sym\":\"" + names[i].toUtf8() + "\",\"secType\":3,\"dec\":5,\"pip\":4}";
    }
    return list + "]}";
}

// Prices walk, times move, "lastMsg" on every tenth; symbols in turn.
inline QList<QByteArray> quoteFrames(bool mt, bool depth, int count, const QStringList &names)
{
    // A fixed seed keeps the walk, and so the measured input, the same between runs.
    QRandomGenerator random(20240501);
    QList<QByteArray> frames;
    double price = 1.1;
    for (int i = 0; i < count; ++i) {
        // bounded(21) yields 0 to 20, so a step is -0.00010 to +0.00010. One walk serves all
        // symbols.
        price += (random.bounded(21) - 10) * 0.00001;
        const QByteArray bid = QByteArray::number(price, 'f', 5);
        const QByteArray ask = QByteArray::number(price + 0.00012, 'f', 5);
        // The names list must not be empty when count is above zero, as this takes a remainder by
        // its size.
        const QByteArray sym = names[i % names.size()].toUtf8();
        // MT level-1 frames carry a number that grows by one per frame. The others carry a quoted
        // time whose seconds run from 10 to 59 and start over: frame 49 has 59, frame 50 has 10
        // again.
        const QByteArray time = mt && !depth
                                    ? QByteArray::number(1704164645 + i)
                                    : "\"20240102-03:04:" + QByteArray::number(10 + i % 50) + ".123\"";
        const QByteArray last = i % 10 == 9 ? ",\"lastMsg\":true" : "";
        if (!depth) {
            const QByteArray day = mt ? ",\"day\":{\"h\":1.2,\"l\":1.0,\"o\":1.1,\"c\":1.15}"
                                      : ",\"high\":1.2,\"low\":1.0,\"open\":1.1,\"close\":1.15";
            frames << "{\"MT\":\"Q\"" + last + ",\"Q\":{\"s\":\"" + sym + "\",\"b\":" + bid +
                          ",\"a\":" + ask + ",\"t\":" + time + day + "}}";
        } else {
            QByteArray bids;
            QByteArray asks;
            // Level 0 is the best price; deeper levels move away by 0.0001 and grow in size. Level
            // 4 bids 0.0004 lower for 500000.
            for (int level = 0; level < 5; ++level) {
                const double step = level * 0.0001;
                bids += QByteArray(level ? "," : "") + "{\"p\":" + QByteArray::number(price - step, 'f', 5) +
                        ",\"s\":" + QByteArray::number(100000 * (level + 1)) + ",\"m\":\"LP1\"}";
                asks += QByteArray(level ? "," : "") +
                        "{\"p\":" + QByteArray::number(price + 0.00012 + step, 'f', 5) +
                        ",\"s\":" + QByteArray::number(100000 * (level + 1)) + ",\"m\":\"LP1\"}";
            }
            frames << "{\"MT\":\"MD\"" + last + ",\"MD\":{\"s\":\"" + sym + "\",\"b\":[" + bids +
                          "],\"a\":[" + asks + "],\"t\":" + time + "}}";
        }
    }
    return frames;
}

// Joins frames in order, with a shorter last batch: 25 frames at size 10 give 10, 10 and 5. The
// size must be positive, or the loop would not advance.
inline QList<QByteArray> batched(const QList<QByteArray> &frames, int size)
{
    QList<QByteArray> result;
    for (qsizetype i = 0; i < frames.size(); i += size) {
        QByteArray batch = "{\"MT\":\"MsgAry\",\"MsgAry\":[";
        for (qsizetype j = i; j < std::min(frames.size(), i + size); ++j) {
            batch += (j > i ? "," : "") + frames[j];
        }
        result << batch + "]}";
    }
    return result;
}

inline QByteArray gzip(const QByteArray &data)
{
    z_stream stream{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room for
    // the whole output.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer from the worst case to the bytes written.
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace QuoteCorpus
