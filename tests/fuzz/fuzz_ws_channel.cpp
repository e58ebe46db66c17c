// The client's WebSocket channel itself (not only its frame reader): a
// channel reads what a server writes at the other end of a socket pair, fed
// in chunks of every size, while its message sink answers, closes, aborts or
// deletes the channel at a chosen message, and a listener may delete it
// later when it ends. Checked on the way: no message after the channel left
// the connected state, no text that is not UTF-8, no message over the limit,
// the outgoing backlog within its limit, a consistent state after the end.
//
// Input: two bytes of options, then the server's bytes.
//   byte 0, bits 0-3: chunk size 2^n (15: all at once), at least 1/64 of the bytes
//           bits 4-5: at the k-th message the sink 0 does nothing more,
//                     1 closes, 2 aborts, 3 deletes the channel
//           bit 6:    the bytes begin with the server's own handshake answer
//                     (otherwise the harness answers the opening correctly)
//           bit 7:    the sink sends an acknowledgement for every message
//   byte 1, bits 0-3: k - 1
//           bit 4:    a message limit of 4096 bytes (otherwise 1 MiB)
//           bit 5:    the channel is deleted later when it reports its end
//           bit 6:    the client closes the channel halfway through
#include "channel_pair.h"
#include "fuzz_support.h"
#include "ws_wire.h"

#include "zendra_mds/communication/ws_channel.h"

#include <QPointer>

#include <simdjson.h>

namespace {

constexpr qint64 kBacklog = 16 * 1024;

[[noreturn]] void broken()
{
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint8_t options = data[0];
    const uint8_t more = data[1];
    const int exponent = options & 0x0F;
    const int action = (options >> 4) & 0x03;
    const bool rawHandshake = options & 0x40;
    const bool replies = options & 0x80;
    const int actionAt = (more & 0x0F) + 1;
    const qint64 limit = (more & 0x10) ? 4096 : 1024 * 1024;
    const bool deleteOnEnd = more & 0x20;
    const bool closeHalfway = more & 0x40;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    // At most 64 reads per input: small pieces cut headers and payloads, and
    // the channel's reads of the socket are where the time goes.
    const qsizetype wanted = exponent == 15 ? input.size() : qsizetype(1) << exponent;
    const qsizetype chunk = qMax(qMax<qsizetype>(1, wanted), (input.size() + 63) / 64);

    ChannelPair pair;
    if (!pair.ok()) {
        return 0;
    }
    auto *channel = new WsChannel;
    QPointer<WsChannel> alive(channel);
    channel->setMaxIncomingMessageSize(limit);
    channel->setMaxOutgoingBacklog(kBacklog);
    int messages = 0;
    bool ended = false;
    channel->setMessageSink([&, channel](QByteArrayView message, bool binary) {
        if (ended || channel->state() != QAbstractSocket::ConnectedState || message.size() > limit) {
            broken();
        }
        if (!binary && !simdjson::validate_utf8(message.data(), size_t(message.size()))) {
            broken();
        }
        ++messages;
        if (replies) {
            channel->sendTextMessage("{\"MT\":\"Ack\"}");
        }
        if (messages != actionAt) {
            return;
        }
        switch (action) {
        case 1:
            channel->close();
            break;
        case 2:
            channel->abort();
            break;
        case 3:
            delete channel;
            break;
        default:
            break;
        }
    });
    QObject::connect(channel, &WsChannel::disconnected, channel, [&ended, channel, deleteOnEnd] {
        ended = true;
        if (channel->state() != QAbstractSocket::UnconnectedState) {
            broken();
        }
        if (deleteOnEnd) {
            channel->deleteLater();
        }
    });

    channel->openOn(pair.takeClientEnd(), QUrl(QStringLiteral("ws://fuzz.example/ws")));
    ChannelPair::pump();
    QByteArray request = pair.drain();
    if (!rawHandshake) {
        const QByteArray answer = WsWire::acceptRequest(request);
        if (answer.isEmpty()) {
            broken();
        }
        pair.send(answer);
    }
    for (qsizetype fed = 0; fed < input.size() && alive;) {
        const qsizetype take = qMin(chunk, input.size() - fed);
        if (!pair.send(input.sliced(fed, take))) {
            break;
        }
        fed += take;
        ChannelPair::pump();
        pair.drain();
        // A control frame (pong, close) may pass the limit by its own size.
        if (alive && alive->outgoingBacklog() > kBacklog + 256) {
            broken();
        }
        if (closeHalfway && alive && fed >= input.size() / 2 && fed - take < input.size() / 2) {
            alive->close();
        }
    }
    ChannelPair::pump();
    if (alive) {
        if (alive->state() == QAbstractSocket::ConnectedState && alive->sendTextMessage("{}") != 2 &&
            alive->state() == QAbstractSocket::ConnectedState) {
            broken();
        }
        if (alive->state() == QAbstractSocket::UnconnectedState && alive->sendTextMessage("{}") != -1) {
            broken();
        }
        delete alive.data();
    }
    FuzzSupport::settle();
    return 0;
}
