#pragma once

#include <QByteArray>

#include <optional>

// gzip framing as the trading-server protocol uses it: binary WebSocket
// frames, the Base64 "GZip" member and optionally compressed request bodies.
class SimGzip
{
public:
    static bool isGzip(const QByteArray &data);
    static QByteArray compress(const QByteArray &data);
    // None when the data is not valid gzip or inflates beyond `maxSize`
    // (the simulator never trusts a peer's size claims).
    static std::optional<QByteArray> decompress(const QByteArray &data, qsizetype maxSize = 16 * 1024 * 1024);
};
