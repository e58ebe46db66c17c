#pragma once

#include "zendra_mds/communication/comm_listener.h"

#include <QObject>
#include <QString>

#include <memory>

class BizMsgHandler;
class LoginInfo;
class Statistics;

// What the transport needs of its dispatcher besides the frames: the
// application's callback object, the traffic counters and the two reports
// that pass straight through to the application.
class KorrinClientHelper : public QObject, public CommListener
{
    Q_OBJECT
public:
    KorrinClientHelper(std::shared_ptr<BizMsgHandler> bizMsgHandler, std::shared_ptr<Statistics> statistics,
                       QObject *parent = nullptr);
    ~KorrinClientHelper() override;

    BizMsgHandler *bizMsgHandler() const { return m_bizMsgHandler.get(); }
    Statistics *statistics() const override { return m_statistics.get(); }

    // The session's credentials, for masking log lines.
    virtual const LoginInfo *loginInfo() const = 0;

    // Asks the application to check its local chart web server.
    void onCheckWebServer(const QString &reason, bool isOptional = true) override;
    void onReconnectingWebsocket() override;
    // Masked with the session's credentials.
    void onCommDebug(const QString &text) override;
    // A REST re-login succeeded with this token.
    void onReLoginToREST(const QString &token);

    // The class name, as log lines name the dispatcher.
    QString description() const;

protected:
    std::shared_ptr<BizMsgHandler> m_bizMsgHandler;
    std::shared_ptr<Statistics> m_statistics;
};
