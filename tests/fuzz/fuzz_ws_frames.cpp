// The client's WebSocket reading of what a server sends: the answer to the
// opening handshake, and the frames after it read in chunks of every size, so
// that headers and payloads are cut at every point.
//
// Input: one byte of options, then the bytes.
//   bits 0-5: the chunk size less one (1 to 64 bytes per read)
//   bit 6: the bytes begin with the handshake's answer
#include "fuzz_support.h"

#include "zendra_mds/communication/ws_frame_codec.h"

using namespace WsProtocol;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint8_t options = data[0];
    const qsizetype chunk = (options & 0x3F) + 1;
    QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (options & 0x40) {
        const HandshakeAnswer answer = readHandshakeAnswer(input, "dGhlIHNhbXBsZSBub25jZQ==");
        if (answer.state != HandshakeAnswer::Accepted) {
            return 0;
        }
        if (answer.length <= 0 || answer.length > input.size()) {
            __builtin_trap();
        }
        input = input.sliced(answer.length);
    }
    // A small limit reaches the size refusals with small inputs.
    FrameReader reader(4096);
    QByteArray buffer;
    qsizetype fed = 0;
    while (fed < input.size() && !reader.failed()) {
        const qsizetype take = qMin(chunk, input.size() - fed);
        buffer.append(input.sliced(fed, take));
        fed += take;
        for (;;) {
            const FrameReader::Step step = reader.next(buffer);
            if (step.kind == FrameReader::Step::NeedMore || step.kind == FrameReader::Step::Failed) {
                break;
            }
            if (step.consumed <= 0 || step.consumed > buffer.size() || step.payload.size() > 4096) {
                __builtin_trap();
            }
            // Touch every byte of the payload so a bad view shows.
            volatile char sink = 0;
            for (const char ch : step.payload) {
                sink = char(sink ^ ch);
            }
            buffer.remove(0, step.consumed);
        }
    }
    return 0;
}
