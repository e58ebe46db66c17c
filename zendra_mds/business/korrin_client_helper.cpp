/*
 * Passes connection events on to the application's handler and counts re-logins in the shared
 * statistics; either pointer may be null, and the calls made through it are then skipped.
 */
#include "zendra_mds/business/korrin_client_helper.h"

#include "core/utils/log_utils.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/communication/statistics.h"

KorrinClientHelper::KorrinClientHelper(std::shared_ptr<BizMsgHandler> bizMsgHandler,
                                       std::shared_ptr<Statistics> statistics, QObject *parent)
    : QObject(parent)
    , m_bizMsgHandler(std::move(bizMsgHandler))
    , m_statistics(std::move(statistics))
{}

KorrinClientHelper::~KorrinClientHelper() = default;

void KorrinClientHelper::onCheckWebServer(const QString &reason, bool isOptional)
{
    // The handler takes the flag first, the reverse of this method's parameter order.
    if (m_bizMsgHandler) {
        m_bizMsgHandler->onCheckWebServer(isOptional, reason);
    }
}

void KorrinClientHelper::onReconnectingWebsocket()
{
    if (m_bizMsgHandler) {
        m_bizMsgHandler->onReconnectingWebsocket();
    }
}

void KorrinClientHelper::onCommDebug(const QString &text)
{
    // The subclass supplies loginInfo(), which is pure virtual here.
    if (m_bizMsgHandler) {
        m_bizMsgHandler->onPrintDbgMsg(text, true, loginInfo());
    }
}

void KorrinClientHelper::onReLoginToREST(const QString &token)
{
    // Counted before logging, so infoOf is handed statistics that already include this reconnect;
    // without statistics it gets a null pointer.
    if (m_statistics) {
        ++m_statistics->reconnects;
    }
    Log::d(QStringLiteral("Disconnected from the korrin. WebSocket reconnect ") +
           Statistics::infoOf(m_statistics.get()));
    if (m_bizMsgHandler) {
        m_bizMsgHandler->onReLoginToREST(token);
    }
}

QString KorrinClientHelper::description() const
{
    // metaObject() is virtual, so a subclass declaring Q_OBJECT reports its own name.
    return QString::fromLatin1(metaObject()->className());
}
