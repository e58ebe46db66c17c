/*
 * Builds the object graph of one login in dependency order: facade, dispatcher, transport, request
 * side, subscriptions. Since the dispatcher and the request side refer to each other, setters
 * close the circle once both exist. A server version below 1 selects the native classes, a higher
 * one the MT classes. To end a session, stop() silences the graph first and then has clear() empty
 * it.
 */
#include "zendra_ams/zendra_client_biz.h"

#include "zendra_ams/zendra_ams.h"
#include "zendra_mds/business/basic_biz_handler.h"
#include "zendra_mds/business/biz_msg_handler.h"
#include "zendra_mds/business/encryption.h"
#include "zendra_mds/business/essential_symbol_subscribe.h"
#include "zendra_mds/business/korrin_client_api.h"
#include "zendra_mds/business/mt_basic_biz_handler.h"
#include "zendra_mds/business/mt_client_api.h"
#include "zendra_mds/communication/korrin_client_comm.h"
#include "zendra_mds/communication/statistics.h"

ZendraClientBiz::AmsFactory ZendraClientBiz::defaultAmsFactory()
{
    return [](int mtVer) -> std::unique_ptr<AmsFeed> {
        return std::make_unique<ZendraAMS>(mtVer);
    };
}

ZendraClientBiz::ZendraClientBiz(Options options, QObject *parent)
    : QObject(parent)
{
    const int version = options.serverVersion;
    if (options.amsFactory) {
        m_ams = options.amsFactory(version);
    }

    if (version < 1) {
        m_basicBiz = new BasicBizHandler(m_ams.get(), options.bizMsgHandler, options.execModeKnown, &m_mds,
                                         options.ackDelayMs, options.statistics, &m_symDict, this);
    } else {
        m_basicBiz = new MTBasicBizHandler(m_ams.get(), options.bizMsgHandler, options.execModeKnown, &m_mds,
                                           options.ackDelayMs, options.statistics, &m_symDict, version, this);
    }
    m_basicBiz->currentAccount = options.account;
    m_basicBiz->clientAppType = options.clientAppType;
    m_basicBiz->enableL2 = options.enableL2;

    m_comm = new KorrinClientComm(
        options.httpPoster, QStringLiteral("https://") + options.host + QStringLiteral("/rest"),
        options.clientAppType != ClientAppType::zendra7Web,
        QStringLiteral("wss://") + options.host + QStringLiteral("/ws"), m_basicBiz, this);

    if (version < 1) {
        m_api = new KorrinClientAPI(m_ams.get(), m_basicBiz, m_comm, options.devMode, &m_mds,
                                    options.encryptor, this);
    } else {
        m_api = new MtClientApi(m_ams.get(), m_basicBiz, m_comm, options.devMode, &m_mds, options.encryptor,
                                this);
    }
    m_basicBiz->setApi(m_api);

    m_symbolSubscribe = new EssentialSymbolSubscribe(m_api, &m_essentialSymbolDict, this);
    m_basicBiz->setSymbolSubscribe(m_symbolSubscribe);

    if (m_ams) {
        // Comes last because the facade is given the request side, which does not exist yet when
        // the dispatcher receives the facade's pointer.
        m_ams->attach(&m_symDict, m_api, &m_mds);
    }
}

ZendraClientBiz::~ZendraClientBiz()
{
    // The dispatcher must stop before the objects it points at go.
    if (m_basicBiz) {
        // The QObject children are deleted by the base destructor, after m_ams, m_symDict and
        // m_mds are gone, so for a moment the dispatcher outlives what its raw pointers refer to.
        // The flag makes its inbound entry points return at once.
        m_basicBiz->loggedOut = true;
    }
}

void ZendraClientBiz::stop()
{
    // Set before the transport is cleared, so that a frame delivered during the shutdown is
    // dropped on arrival.
    m_basicBiz->loggedOut = true;
    m_comm->clear();
    clear();
}

void ZendraClientBiz::clear()
{
    m_symbolSubscribe->clear();
    m_symDict.clear();
    if (m_ams) {
        m_ams->reset(true);
    }
    m_mds.clear();
    m_basicBiz->clear();
}
