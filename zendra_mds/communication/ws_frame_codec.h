#pragma once

// The WebSocket protocol (version 13) as a client speaks it, without any I/O:
// the opening handshake's request and the check of its answer, the framing of
// outgoing (masked) frames, and a reader that takes the server's frames one
// at a time out of a byte buffer and puts fragmented messages together.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace WsProtocol {

enum Opcode : quint8 {
    kContinuation = 0x0,
    kText = 0x1,
    kBinary = 0x2,
    kClose = 0x8,
    kPing = 0x9,
    kPong = 0xA,
};

// Close codes this client sends.
enum CloseCode : int {
    kCloseNormal = 1000,
    kCloseGoingAway = 1001,
    kCloseProtocolError = 1002,
    kCloseNoStatus = 1005,
    kCloseAbnormal = 1006,
    kCloseWrongDatatype = 1007,
    kClosePolicyViolation = 1008,
    kCloseTooMuchData = 1009,
};

// A close code a peer may send: the protocol's own codes in use (1004 is
// reserved; 1005, 1006 and 1015 only stand locally for a missing code), and
// those of libraries and applications (3000 to 4999).
bool isAllowedCloseCode(int code);

// The longest handshake answer (status line and headers) that is read.
constexpr qsizetype kMaxHandshakeAnswer = 16 * 1024;

// Sec-WebSocket-Accept for a Sec-WebSocket-Key.
QByteArray acceptFor(QByteArrayView key);

// The GET request that opens a WebSocket at `url` (ws or wss) with `key`.
QByteArray handshakeRequest(const QUrl &url, QByteArrayView key);

struct HandshakeAnswer
{
    enum State { Incomplete, Accepted, Refused };
    State state = Incomplete;
    // Accepted: the length of the answer's head; the bytes after it are frames.
    qsizetype length = 0;
    // Refused: why.
    QString error;
};

// Reads the server's answer to a handshake sent with `key`.
HandshakeAnswer readHandshakeAnswer(QByteArrayView bytes, QByteArrayView key);

// Appends one complete client frame of `payload`, masked with `maskKey`.
void appendFrame(QByteArray &out, Opcode opcode, QByteArrayView payload, quint32 maskKey);

// The payload of a close frame: the code, then the reason in UTF-8 (cut to fit a control frame).
QByteArray closePayload(int code, const QString &reason);

// Takes the server's frames out of a buffer one at a time. A text or binary
// message made of one frame is answered as a view into the caller's buffer; a
// fragmented one is put together here. Control frames may come between the
// fragments of a message. Every violation of the protocol fails the reader
// with the close code to send; so does a close frame with a code the protocol
// does not allow or a reason that is not UTF-8.
class FrameReader
{
public:
    struct Step
    {
        enum Kind {
            NeedMore, // no complete frame yet: read more bytes, nothing consumed
            Fragment, // a fragment was kept; no message yet
            Message,  // `payload` is a whole text or binary message
            Ping,     // `payload` is the ping's data
            Pong,     // `payload` is the pong's data
            Close,    // `closeCode` (kCloseNoStatus when none) and `payload` the reason
            Failed,   // `closeCode` and `error` say why; the reader reads no more
        };
        Kind kind = NeedMore;
        // Bytes of the buffer this step used up.
        qsizetype consumed = 0;
        bool binary = false;
        // Valid until the next step or until the caller's buffer changes.
        QByteArrayView payload;
        int closeCode = 0;
        QString error;
    };

    // `maxMessage` bounds a whole message, all its fragments together.
    explicit FrameReader(qint64 maxMessage)
        : m_maxMessage(maxMessage)
    {}

    // Reads the next frame from the start of `bytes`.
    Step next(QByteArrayView bytes);
    bool failed() const { return m_failed; }
    // A fragmented message is being put together.
    bool inMessage() const { return m_inMessage; }
    // Gives back the memory of the last message put together from fragments
    // (its payload must not be used any more).
    void releaseMessage() { m_done = QByteArray(); }
    // Memory held between messages.
    qsizetype heldCapacity() const { return m_message.capacity() + m_done.capacity(); }

private:
    Step fail(int code, QString error);

    qint64 m_maxMessage;
    bool m_failed = false;
    bool m_inMessage = false;
    bool m_messageBinary = false;
    QByteArray m_message;
    // The last message put together from fragments, which a step's payload views.
    QByteArray m_done;
};

} // namespace WsProtocol
