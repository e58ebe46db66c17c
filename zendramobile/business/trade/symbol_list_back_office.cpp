/*
 * Reads and stores the account's symbol list over HTTP. Both requests build their address from the
 * session at the time of the call and read the body's code through codeOf(). Reading passes code
 * and data on for the caller to judge, while storing boils the answer down to success or failure.
 */
#include "business/trade/symbol_list_back_office.h"

#include "business/common/back_office/af_url.h"
#include "core/network/af.h"
#include "core/storage/session.h"
#include "core/utils/log_utils.h"
#include "core/utils/number_format.h"
#include "ui_kit/helpers/net_work_utils.h"

namespace {

class HttpSymbolListBackOffice final : public SymbolListBackOffice
{
public:
    HttpSymbolListBackOffice(HttpUtils &http, const Session &session, NetWorkUtils *network)
        : m_http(http)
        , m_session(session)
        , m_network(network)
    {}

    QCoro::Task<std::pair<int, std::optional<QVariantMap>>> get() override
    {
        const HttpResponse response = co_await AF::get(m_http, AFUrl::getSymbolList(m_session));
        // Without a JSON object there is no code to read; -1 keeps this apart from the back
        // office's success code 0.
        if (response.data.typeId() != QMetaType::QVariantMap) {
            co_return std::pair<int, std::optional<QVariantMap>>{-1, std::nullopt};
        }
        const QVariantMap body = response.data.toMap();
        const std::optional<qint64> code = codeOf(body);
        std::optional<QVariantMap> data;
        const QVariant rawData = body.value(QStringLiteral("data"));
        // An empty object still counts as data and gives an empty map; only another type or a
        // missing entry leaves it absent.
        if (rawData.typeId() == QMetaType::QVariantMap) {
            data = rawData.toMap();
        }
        co_return std::pair<int, std::optional<QVariantMap>>{int(code.value_or(-1)), data};
    }

    QCoro::Task<bool> put(QVariantMap json) override
    {
        // The list's own failures are reported by the market watch, not by a network toast.
        // Kept in a local: the back office may be gone when the answer comes.
        NetWorkUtils *const network = m_network;
        if (network) {
            network->showRequestErrors = false;
        }
        // `json` is the coroutine's own copy, so it stays valid through the wait.
        const HttpResponse response =
            co_await AF::put(m_http, AFUrl::getSymbolList(m_session), {.data = json});
        if (network) {
            network->showRequestErrors = true;
        }
        // A body that is no object becomes an empty map, whose absent code does not equal 0, so
        // status 200 alone is not enough.
        const bool ok = response.statusCode == 200 && codeOf(response.data.toMap()) == 0;
        if (!ok) {
            Log::e(QStringLiteral("symbol list not stored by the back office, status ") +
                   NumberFormat::integer(response.statusCode.value_or(0)));
        }
        co_return ok;
    }

private:
    // Borrowed, not owned: the client and the session must outlive this object, and the network
    // helper may be null.
    HttpUtils &m_http;
    const Session &m_session;
    NetWorkUtils *m_network;

    static std::optional<qint64> codeOf(const QVariantMap &body)
    {
        const QVariant code = body.value(QStringLiteral("code"));
        bool ok = false;
        const qint64 value = code.toLongLong(&ok);
        // A failed conversion yields 0, which would pass for success, hence the check of `ok`.
        // Numeric text such as "0" converts and is accepted.
        if (!code.isValid() || !ok) {
            return std::nullopt;
        }
        return value;
    }
};

} // namespace

std::shared_ptr<SymbolListBackOffice> SymbolListBackOffice::http(HttpUtils &http, const Session &session,
                                                                 NetWorkUtils *network)
{
    return std::make_shared<HttpSymbolListBackOffice>(http, session, network);
}
