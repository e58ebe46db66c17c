// The client's TLS under the WebSocket channel: every input makes one whole
// handshake with an OpenSSL server of its own (over memory buffers, carried
// through a socket pair to the channel), the WebSocket opening on top, and
// then plays a script of server moves: encrypted frames and bytes, raw bytes
// between the records, records with a byte changed or cut short,
// close_notify, a key update (TLS 1.3) or a renegotiation (TLS 1.2), pings
// and close frames. Checked on the way: the client never renegotiates, a
// close_notify on an intact stream ends the channel, no message after the
// end, sends refused once the channel is not connected.
//
// Input: one byte of options, then the script.
//   options bit 0: TLS 1.2 (otherwise 1.3)
//           bit 1: the sink acknowledges every message
//   script, at most 32 moves, one per opcode byte (low 3 bits), most with a
//   length byte and that many bytes after it:
//     0 frame bytes, encrypted        4 key update or renegotiation
//     1 a text message, encrypted     5 a text message whose record has the
//     2 raw bytes on the wire           byte at the next byte's place changed
//     3 close_notify                  6 a text message cut after n bytes
//                                     7 a ping (even) or close frame (odd)
//
// Cost: the handshake is most of an input (the client parses and verifies
// the server's P-256 certificate every time; the contexts and the trust are
// made once). Under AddressSanitizer an input frees about 0.4 MB, so the
// default 256 MB quarantine of freed memory cycles through fresh pages every
// few hundred inputs and the page faults cost more than the handshake:
// fuzz_tls_channel.asan_options keeps 16 MB, still the frees of the last few
// dozen inputs, so a use after free within an input is caught as before.
// That makes it about four times faster.
#include "channel_pair.h"
#include "fuzz_support.h"
#include "scripted_tls.h"
#include "throw_away_pki.h"
#include "ws_wire.h"

#include "zendra_mds/communication/ws_channel.h"

#include <QPointer>
#include <QSslConfiguration>

#include <optional>

namespace {

constexpr int kMaxMoves = 32;

[[noreturn]] void broken()
{
    __builtin_trap();
}

// Made once: the authority, the server's certificate and its two contexts.
struct Pki
{
    ThrowAwayPki::Authority authority;
    ThrowAwayPki::Leaf leaf = authority.issue({});
    QSslConfiguration client = [this] {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates({authority.qtCertificate()});
        return config;
    }();
    std::shared_ptr<ssl_ctx_st> tls13 = server(0x0304);
    std::shared_ptr<ssl_ctx_st> tls12 = server(0x0303);

    std::shared_ptr<ssl_ctx_st> server(int maxVersion) const
    {
        ScriptedTls::Settings settings;
        settings.leaf = leaf;
        settings.maxVersion = maxVersion;
        return ScriptedTls::makeContext(settings);
    }
};

Pki &pki()
{
    static Pki made;
    return made;
}

// Carries the bytes both ways until nothing moves any more.
void exchange(ChannelPair &pair, ScriptedTls &server)
{
    for (int round = 0; round < 8; ++round) {
        ChannelPair::pump();
        const QByteArray fromClient = pair.drain();
        server.receive(fromClient);
        const QByteArray toClient = server.takeOutput();
        if (fromClient.isEmpty() && toClient.isEmpty()) {
            return;
        }
        if (!toClient.isEmpty() && !pair.send(toClient)) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    pki();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool tls12 = data[0] & 0x01;
    const bool replies = data[0] & 0x02;
    ChannelPair pair;
    if (!pair.ok()) {
        return 0;
    }
    ScriptedTls server(tls12 ? pki().tls12 : pki().tls13);

    WsChannel channel;
    channel.setSslConfiguration(pki().client);
    channel.setMaxIncomingMessageSize(4096);
    bool ended = false;
    channel.setMessageSink([&](QByteArrayView, bool) {
        if (ended || channel.state() != QAbstractSocket::ConnectedState) {
            broken();
        }
        if (replies) {
            channel.sendTextMessage("{\"MT\":\"Ack\"}");
        }
    });
    QObject::connect(&channel, &WsChannel::disconnected, &channel, [&] {
        ended = true;
        if (channel.state() != QAbstractSocket::UnconnectedState) {
            broken();
        }
    });
    channel.openOn(pair.takeClientEnd(), QUrl(QStringLiteral("wss://localhost/ws")));
    QByteArray plaintext;
    for (int round = 0; round < 16 && channel.state() == QAbstractSocket::ConnectingState; ++round) {
        exchange(pair, server);
        plaintext += server.takePlaintext();
        const QByteArray answer = WsWire::acceptRequest(plaintext);
        if (!answer.isEmpty()) {
            server.write(answer);
        }
    }
    exchange(pair, server);
    // The handshake with a well-behaved server must always succeed.
    if (channel.state() != QAbstractSocket::ConnectedState) {
        broken();
    }

    bool intact = true;
    bool notified = false;
    const auto *at = data + 1;
    const auto *end = data + size;
    const auto bytes = [&](qsizetype want) {
        const qsizetype take = qMin<qsizetype>(want, end - at);
        const QByteArray out(reinterpret_cast<const char *>(at), take);
        at += take;
        return out;
    };
    const auto length = [&] {
        return at < end ? qsizetype(*at++) : qsizetype(0);
    };
    // A bounded script: every input costs a handshake already.
    for (int moves = 0; at < end && !ended && moves < kMaxMoves; ++moves) {
        const int move = *at++ & 0x07;
        switch (move) {
        case 0:
            server.write(bytes(length()));
            break;
        case 1:
            server.write(WsWire::text(bytes(length())));
            break;
        case 2:
            pair.send(bytes(length()));
            intact = false;
            break;
        case 3:
            server.closeNotify();
            notified = true;
            break;
        case 4:
            if (tls12) {
                server.renegotiate();
            } else {
                server.keyUpdate();
            }
            break;
        case 5: {
            const qsizetype place = length();
            pair.send(server.takeOutput());
            server.write(WsWire::text("{\"changed\":1}"));
            QByteArray record = server.takeOutput();
            if (!record.isEmpty()) {
                record[place % record.size()] = char(record[place % record.size()] ^ 0x5A);
            }
            pair.send(record);
            intact = false;
            break;
        }
        case 6: {
            const qsizetype keep = length();
            pair.send(server.takeOutput());
            server.write(WsWire::text("{\"cut\":1}"));
            pair.send(server.takeOutput().left(keep));
            intact = false;
            break;
        }
        default: {
            const QByteArray payload = bytes(length() % 126);
            server.write(WsWire::frame((at < end && (*at & 1)) ? 0x88 : 0x89, payload));
            break;
        }
        }
        pair.send(server.takeOutput());
        exchange(pair, server);
        // The client answers a renegotiation with a refusal, never a new hello.
        if (server.hellos != 1) {
            broken();
        }
        if (notified && intact && !server.failed() && !ended) {
            broken();
        }
        if (ended != (channel.state() == QAbstractSocket::UnconnectedState)) {
            broken();
        }
    }
    if (channel.state() != QAbstractSocket::ConnectedState && channel.sendTextMessage("{}") != -1) {
        broken();
    }
    channel.abort();
    FuzzSupport::settle();
    return 0;
}
