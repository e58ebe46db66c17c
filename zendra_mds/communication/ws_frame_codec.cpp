/*
 * Builds and checks the bytes of a WebSocket client connection without touching a socket. The key
 * given to handshakeRequest() must also be given to readHandshakeAnswer(), which is asked again as
 * the answer grows until it accepts or refuses. The bytes after the accepted head belong to
 * FrameReader::next(), which judges one frame per call and remembers between calls an unfinished
 * message and a failure. Frames therefore have to be passed in order, with each step's consumed
 * bytes skipped before the next call. The sending side keeps no state: closePayload() makes a
 * close frame's body and appendFrame() frames and masks it.
 */
#include "zendra_mds/communication/ws_frame_codec.h"

#include <QCryptographicHash>

#include <simdjson.h>

#include <cstring>

namespace WsProtocol {

namespace {

constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Bounds control frames in both directions: next() refuses longer ones and closePayload() cuts its
// reason to fit.
constexpr qsizetype kMaxControlPayload = 125;

bool isControl(quint8 opcode)
{
    // The high bit of the four-bit opcode marks control frames: 0x8, 0x9 and 0xA have it, 0x0 to
    // 0x2 do not.
    return opcode & 0x8;
}

// One header line's value, trimmed, when its name matches (any case).
bool headerValue(QByteArrayView line, QByteArrayView name, QByteArrayView *value)
{
    // Splits at the first colon, so a value may contain colons itself. A line without one matches
    // no name, and *value is written only on a match.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) != 0) {
        return false;
    }
    *value = line.sliced(colon + 1).trimmed();
    return true;
}

// A comma-separated header value holds `token` (any case).
bool hasToken(QByteArrayView value, QByteArrayView token)
{
    // For "keep-alive, Upgrade" the first round compares "keep-alive" and the second "Upgrade";
    // after the last item the view becomes empty, which ends the loop.
    while (!value.isEmpty()) {
        const qsizetype comma = value.indexOf(',');
        const QByteArrayView item = (comma < 0 ? value : value.first(comma)).trimmed();
        if (item.compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
        value = comma < 0 ? QByteArrayView() : value.sliced(comma + 1);
    }
    return false;
}

HandshakeAnswer refused(QString error)
{
    HandshakeAnswer answer;
    answer.state = HandshakeAnswer::Refused;
    answer.error = QStringLiteral("the WebSocket handshake failed: ") + error;
    return answer;
}

quint64 readBigEndian(const uchar *bytes, int count)
{
    // Each byte moves the earlier ones up by eight bits: 0x01 0x2C gives 1 * 256 + 44 = 300. A
    // count above 8 would push the first bytes out of the result.
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

} // namespace

bool isAllowedCloseCode(int code)
{
    // 1005 falls between the ranges, so next() must not run this check on a close frame without a
    // payload, which it reports as 1005.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

QByteArray acceptFor(QByteArrayView key)
{
    // The key is hashed as the base64 text that was sent, not decoded first; the digest is encoded
    // as raw bytes, not as hex.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key);
    hash.addData(QByteArrayView(kAcceptGuid));
    return hash.result().toBase64();
}

QByteArray handshakeRequest(const QUrl &url, QByteArrayView key)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 host without brackets; without them its colons could not be told from the
    // one before the port.
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const bool secure = url.scheme().compare(QLatin1String("wss"), Qt::CaseInsensitive) == 0;
    // The port is named only when it differs from the scheme's default: wss on 443 leaves it out,
    // wss on 80 sends ":80".
    if (url.port() != -1 && url.port() != (secure ? 443 : 80)) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray request;
    request.reserve(256);
    request += "GET " + target + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "Upgrade: websocket\r\n";
    request += "Connection: Upgrade\r\n";
    request += "Sec-WebSocket-Key: " + key.toByteArray() + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n\r\n";
    return request;
}

HandshakeAnswer readHandshakeAnswer(QByteArrayView bytes, QByteArrayView key)
{
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    // Without the blank line the answer is incomplete, not wrong, and the caller may come back
    // with more bytes. The size check ends that waiting for a server that never finishes its
    // headers.
    if (end < 0) {
        if (bytes.size() > kMaxHandshakeAnswer) {
            return refused(QStringLiteral("the answer's headers are too long"));
        }
        return {};
    }
    // Frames may already follow the head in the same bytes, so the limit is held against the head
    // alone, its blank line included.
    if (end + 4 > kMaxHandshakeAnswer) {
        return refused(QStringLiteral("the answer's headers are too long"));
    }
    QByteArrayView head = bytes.first(end);
    const qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView statusLine = lineEnd < 0 ? head : head.first(lineEnd);
    const QList<QByteArray> status = statusLine.toByteArray().split(' ');
    // "HTTP/1.1 101 Switching Protocols" splits into version, code and words; the words are not
    // looked at, and a line with fewer than two parts is refused before status[1] is read.
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "101") {
        return refused(QStringLiteral("the server answered \"") +
                       QString::fromUtf8(statusLine.first(qMin<qsizetype>(statusLine.size(), 200))) +
                       QLatin1Char('"'));
    }
    bool upgrade = false;
    bool connection = false;
    bool accepted = false;
    head = lineEnd < 0 ? QByteArrayView() : head.sliced(lineEnd + 2);
    while (!head.isEmpty()) {
        const qsizetype next = head.indexOf(QByteArrayView("\r\n"));
        const QByteArrayView line = next < 0 ? head : head.first(next);
        head = next < 0 ? QByteArrayView() : head.sliced(next + 2);
        QByteArrayView value;
        if (headerValue(line, "Upgrade", &value)) {
            upgrade = value.compare(QByteArrayView("websocket"), Qt::CaseInsensitive) == 0;
        } else if (headerValue(line, "Connection", &value)) {
            // Connection may come in several lines, so one line with the token is enough and a
            // later one without it does not undo that.
            connection = connection || hasToken(value, "Upgrade");
        } else if (headerValue(line, "Sec-WebSocket-Accept", &value)) {
            // Compared byte for byte, unlike the tokens above, because case carries meaning in
            // base64.
            accepted = value == acceptFor(key);
        } else if (headerValue(line, "Sec-WebSocket-Extensions", &value) && !value.isEmpty()) {
            // The request offers no extension, and next() could not read frames changed by one. An
            // empty header chooses nothing and passes.
            return refused(QStringLiteral("the server chose an extension that was not offered"));
        } else if (headerValue(line, "Sec-WebSocket-Protocol", &value) && !value.isEmpty()) {
            return refused(QStringLiteral("the server chose a subprotocol that was not offered"));
        }
    }
    if (!upgrade || !connection) {
        return refused(QStringLiteral("the answer does not upgrade the connection to a WebSocket"));
    }
    if (!accepted) {
        return refused(QStringLiteral("the answer's Sec-WebSocket-Accept does not match the key"));
    }
    HandshakeAnswer answer;
    answer.state = HandshakeAnswer::Accepted;
    answer.length = end + 4;
    return answer;
}

void appendFrame(QByteArray &out, Opcode opcode, QByteArrayView payload, quint32 maskKey)
{
    // The header is 2 bytes, the extended length and 4 bytes of mask: 6 in all for 125 bytes of
    // payload, 8 for 126 and 14 for 65536. The payload must not view `out`, since the resize may
    // move that buffer.
    const qsizetype size = payload.size();
    const qsizetype start = out.size();
    const qsizetype header = 2 + (size > 0xFFFF ? 8 : size > 125 ? 2 : 0) + 4;
    out.resize(start + header + size);
    auto *p = reinterpret_cast<uchar *>(out.data()) + start;
    *p++ = uchar(0x80 | opcode);
    if (size > 0xFFFF) {
        *p++ = 0x80 | 127;
        // Eight bytes, highest first, as the protocol wants lengths whatever the machine's own
        // byte order.
        for (int shift = 56; shift >= 0; shift -= 8) {
            *p++ = uchar(quint64(size) >> shift);
        }
    } else if (size > 125) {
        *p++ = 0x80 | 126;
        *p++ = uchar(size >> 8);
        *p++ = uchar(size);
    } else {
        *p++ = uchar(0x80 | size);
    }
    // The mask goes out highest byte first and is applied in that same order, so payload byte 5
    // uses mask byte 1 (5 & 3).
    const uchar mask[4] = {uchar(maskKey >> 24), uchar(maskKey >> 16), uchar(maskKey >> 8), uchar(maskKey)};
    std::memcpy(p, mask, 4);
    p += 4;
    const auto *in = reinterpret_cast<const uchar *>(payload.data());
    for (qsizetype i = 0; i < size; ++i) {
        p[i] = in[i] ^ mask[i & 3];
    }
}

QByteArray closePayload(int code, const QString &reason)
{
    QByteArray payload;
    // The code goes highest byte first: 1000 is 0x03E8 and becomes 0x03 0xE8.
    payload += char(uchar(code >> 8));
    payload += char(uchar(code));
    QByteArray text = reason.toUtf8();
    // Cut on a character boundary so the reason stays valid UTF-8.
    qsizetype room = kMaxControlPayload - 2;
    if (text.size() > room) {
        // text[room] is the first byte to be cut off. If a two-byte character fills bytes 122 and
        // 123, byte 123 is a continuation byte, so room steps from 123 to 122 and the whole
        // character goes.
        while (room > 0 && (uchar(text[room]) & 0xC0) == 0x80) {
            --room;
        }
        text.truncate(room);
    }
    return payload + text;
}

FrameReader::Step FrameReader::fail(int code, QString error)
{
    // Failure is final: next() answers NeedMore from here on, so the caller has to act on this one
    // step. The gathered fragments are dropped with it.
    m_failed = true;
    m_inMessage = false;
    m_message = QByteArray();
    Step step;
    step.kind = Step::Failed;
    step.closeCode = code;
    step.error = std::move(error);
    return step;
}

FrameReader::Step FrameReader::next(QByteArrayView bytes)
{
    Step step;
    if (m_failed || bytes.size() < 2) {
        return step;
    }
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const bool fin = p[0] & 0x80;
    const quint8 opcode = p[0] & 0x0F;
    // These bits have a meaning only under an extension, and the handshake refuses those.
    if (p[0] & 0x70) {
        return fail(kCloseProtocolError, QStringLiteral("a frame sets reserved bits"));
    }
    if (p[1] & 0x80) {
        return fail(kCloseProtocolError, QStringLiteral("the server sent a masked frame"));
    }
    if (opcode != kContinuation && opcode != kText && opcode != kBinary && opcode != kClose &&
        opcode != kPing && opcode != kPong) {
        return fail(kCloseProtocolError,
                    QStringLiteral("a frame has the unknown opcode ") + QString::number(opcode));
    }
    qsizetype header = 2;
    quint64 length = p[1] & 0x7F;
    if (length == 126) {
        header = 4;
    } else if (length == 127) {
        header = 10;
    }
    // The extended length may not have arrived whole. Nothing is kept from this look at the frame,
    // so the next call starts again from its first byte.
    if (bytes.size() < header) {
        return step;
    }
    if (header > 2) {
        length = readBigEndian(p + 2, int(header - 2));
    }
    // Judged from the header alone, before the payload is waited for, so a frame announced as too
    // large fails without being buffered. Control frames skip the fragment checks, which lets a
    // ping come inside a fragmented message.
    if (isControl(opcode)) {
        if (!fin || length > kMaxControlPayload) {
            return fail(kCloseProtocolError, QStringLiteral("a control frame is fragmented or too long"));
        }
    } else if (opcode == kContinuation ? !m_inMessage : m_inMessage) {
        return fail(kCloseProtocolError, m_inMessage
                                             ? QStringLiteral("a new message began inside a fragmented one")
                                             : QStringLiteral("a continuation frame without a message"));
    } else if (length > quint64(m_maxMessage) ||
               (opcode == kContinuation && quint64(m_message.size()) + length > quint64(m_maxMessage))) {
        // The limit covers the message, not the frame: with a limit of 100 and 60 bytes gathered,
        // a continuation of 50 fails. Testing the length alone first keeps the sum from wrapping
        // round.
        return fail(kCloseTooMuchData, QStringLiteral("the message is larger than ") +
                                           QString::number(m_maxMessage) + QStringLiteral(" bytes"));
    }
    // The subtraction cannot go below zero, as the header is known to be there; adding a 64-bit
    // length to the header instead could overflow.
    if (quint64(bytes.size() - header) < length) {
        return step;
    }
    const QByteArrayView payload = bytes.sliced(header, qsizetype(length));
    step.consumed = header + qsizetype(length);
    switch (opcode) {
    case kPing:
        step.kind = Step::Ping;
        step.payload = payload;
        return step;
    case kPong:
        step.kind = Step::Pong;
        step.payload = payload;
        return step;
    case kClose:
        if (payload.size() == 1) {
            return fail(kCloseProtocolError, QStringLiteral("a close frame with a one-byte payload"));
        }
        step.kind = Step::Close;
        // A payload here is empty or at least two bytes long, so both bytes of the code can be
        // read.
        step.closeCode = payload.isEmpty() ? kCloseNoStatus : int(readBigEndian(p + header, 2));
        step.payload = payload.isEmpty() ? payload : payload.sliced(2);
        if (!payload.isEmpty() && !isAllowedCloseCode(step.closeCode)) {
            return fail(kCloseProtocolError, QStringLiteral("a close frame with the code ") +
                                                 QString::number(step.closeCode) +
                                                 QStringLiteral(", which the protocol does not allow"));
        }
        if (!simdjson::validate_utf8(step.payload.data(), size_t(step.payload.size()))) {
            return fail(kCloseWrongDatatype, QStringLiteral("a close reason that is not UTF-8"));
        }
        return step;
    default:
        break;
    }
    if (opcode != kContinuation) {
        // Remembered because continuation frames carry no type of their own; the finished message
        // takes it from here. Text is handed on without a UTF-8 check, which is left to the
        // caller.
        m_messageBinary = opcode == kBinary;
        if (fin) {
            // The common case: a whole message in one frame, read in place.
            step.kind = Step::Message;
            step.binary = m_messageBinary;
            step.payload = payload;
            return step;
        }
        m_inMessage = true;
        // Copied, because the caller may discard the consumed bytes before the next fragment
        // arrives.
        m_message = payload.toByteArray();
        step.kind = Step::Fragment;
        return step;
    }
    m_message.append(payload);
    if (!fin) {
        step.kind = Step::Fragment;
        return step;
    }
    m_inMessage = false;
    step.kind = Step::Message;
    step.binary = m_messageBinary;
    // Kept until the next message is put together.
    m_done = std::move(m_message);
    // A moved-from array has no promised content; emptying it keeps heldCapacity() from counting
    // leftovers.
    m_message = QByteArray();
    step.payload = m_done;
    return step;
}

} // namespace WsProtocol
