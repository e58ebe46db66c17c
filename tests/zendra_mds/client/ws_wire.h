#pragma once

// The server's side of the WebSocket wire, written by hand for scripted
// servers: frames as a server sends them, the client's masked frames taken
// apart, and the answer to the opening handshake.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>

namespace WsWire {

// A server frame (never masked) with the FIN bit and opcode in `first`.
inline QByteArray frame(quint8 first, const QByteArray &payload)
{
    QByteArray out;
    out += char(first);
    const qsizetype size = payload.size();
    if (size < 126) {
        out += char(size);
    } else if (size < 65536) {
        out += char(126);
        out += char(size >> 8);
        out += char(size & 0xFF);
    } else {
        out += char(127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            out += char((quint64(size) >> shift) & 0xFF);
        }
    }
    return out + payload;
}

inline QByteArray text(const QByteArray &payload)
{
    return frame(0x81, payload);
}

inline QByteArray close(int code, const QByteArray &reason = {})
{
    QByteArray payload;
    payload += char((code >> 8) & 0xFF);
    payload += char(code & 0xFF);
    return frame(0x88, payload + reason);
}

struct ClientFrame
{
    quint8 opcode = 0;
    bool fin = false;
    bool masked = false;
    QByteArray payload;

    int closeCode() const { return payload.size() < 2 ? 0 : (uchar(payload[0]) << 8) | uchar(payload[1]); }
};

// Takes the client's (masked) frames out of `bytes`; an incomplete one stays.
inline QList<ClientFrame> clientFrames(QByteArray &bytes)
{
    QList<ClientFrame> frames;
    while (bytes.size() >= 2) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        qsizetype length = p[1] & 0x7F;
        qsizetype header = 2;
        if (length == 126) {
            if (bytes.size() < 4) {
                break;
            }
            length = (p[2] << 8) | p[3];
            header = 4;
        } else if (length == 127) {
            if (bytes.size() < 10) {
                break;
            }
            length = 0;
            for (int i = 2; i < 10; ++i) {
                length = (length << 8) | p[i];
            }
            header = 10;
        }
        const bool masked = p[1] & 0x80;
        const qsizetype maskAt = header;
        header += masked ? 4 : 0;
        if (bytes.size() < header + length) {
            break;
        }
        ClientFrame f;
        f.opcode = p[0] & 0x0F;
        f.fin = p[0] & 0x80;
        f.masked = masked;
        f.payload = bytes.mid(header, length);
        for (qsizetype i = 0; masked && i < length; ++i) {
            f.payload[i] = char(uchar(f.payload[i]) ^ p[maskAt + (i & 3)]);
        }
        frames << f;
        bytes.remove(0, header + length);
    }
    return frames;
}

// The answer that accepts the opening request held at the start of
// `received` (taken out of it); empty while the request is incomplete.
inline QByteArray acceptRequest(QByteArray &received)
{
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0) {
        return {};
    }
    const QByteArray request = received.left(end + 4);
    received.remove(0, end + 4);
    QByteArray key;
    for (const QByteArray &line : request.split('\n')) {
        if (line.toLower().startsWith("sec-websocket-key:")) {
            key = line.mid(18).trimmed();
        }
    }
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           accept + "\r\n\r\n";
}

} // namespace WsWire
