// The inbound frame path of the trading-server client: a WebSocket frame is
// decoded (binary frames gunzipped), read as an envelope ("MT", "MsgAry",
// nested "GZip" messages) and dispatched to the account-management facade and
// the application's callbacks, in the own server's dialect or the MT
// gateway's. A fresh client per input, so every input runs alone.
//
// Input: one byte of options, then the frame.
//   bit 0: the MT gateway's dialect (server version 5), else the own server's
//   bit 1: a binary frame
//   bit 2: the session's symbol list is loaded first
//   bit 3: the frame is fed twice (updates of what the first one made)
#include "fuzz_support.h"
#include "recording_biz_msg_handler.h"

#include "core/network/http_utils.h"
#include "core/network/http_utils_mds.h"
#include "zendra_ams/zendra_client_biz.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/statistics.h"

#include <QFile>

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(ZENDRA_MDS_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray &symbolList(bool mt)
{
    static const QByteArray native = fixture("symbol_list_native.json");
    static const QByteArray gateway = fixture("symbol_list_mt.json");
    return mt ? gateway : native;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::start();
    symbolList(false);
    symbolList(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint8_t options = data[0];
    const bool mt = options & 1;
    const QByteArray frame = FuzzSupport::bytes(data + 1, size - 1);
    {
        // The client's REST posts go through it; it outlives the client.
        HttpUtils http;
        ZendraClientBiz::Options clientOptions;
        clientOptions.bizMsgHandler = std::make_shared<RecordingBizMsgHandler>();
        clientOptions.statistics = std::make_shared<Statistics>();
        clientOptions.serverVersion = mt ? 5 : 0;
        // Nowhere: a request the dispatcher starts fails at once.
        clientOptions.host = QStringLiteral("127.0.0.1:9");
        clientOptions.account = QStringLiteral("70012");
        clientOptions.httpPoster = std::make_shared<HttpUtilsMds>(http);
        ZendraClientBiz client(std::move(clientOptions));
        BasicBizHandler *dispatcher = client.basicBiz();
        if (options & 4) {
            dispatcher->onWebsocketData(symbolList(mt));
        }
        const std::optional<QByteArray> text = KorrinClientComm::decodeFrame(frame, options & 2, true);
        if (text) {
            dispatcher->onWebsocketData(*text);
            if (options & 8) {
                dispatcher->onWebsocketData(*text);
            }
        }
        client.stop();
    }
    FuzzSupport::settle();
    return 0;
}
