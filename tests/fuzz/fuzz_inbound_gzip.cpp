// Gzip decoding of inbound bytes: the inflater under its size limit, the
// HTTP layer's body decoding and the WebSocket frame decoding of the
// trading-server client (binary frames, gzip when compression was agreed).
#include "fuzz_support.h"

#include "core/network/gzip_decoder.h"
#include "zendra_mds/communication/korrin_client_comm.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QString error;
    // A small limit reaches the limit's own path with small inputs.
    const std::optional<QByteArray> small = GzipDecoder::gunzip(input, 4096, &error);
    if (small && small->size() > 4096) {
        __builtin_trap();
    }
    GzipDecoder::decode(input, 1024 * 1024, &error);
    for (const bool binary : {false, true}) {
        KorrinClientComm::decodeFrame(input, binary, true, &error);
    }
    return 0;
}
